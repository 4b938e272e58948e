// Runs the replay test classes in one executable.

#include "ReplayTests.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failures = 0;
    failures += runReplayMathTests(argc, argv);
    failures += runReplayControllerTests(argc, argv);
    failures += runReplayKeysTests(argc, argv);
    failures += runArchiveRulesTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
