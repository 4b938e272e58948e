// Runs the chart status test classes in one executable.

#include "tst_derivation.h"
#include "tst_tracker.h"

#include <QApplication>
#include <QTest>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failures = 0;
    DerivationTest derivation;
    failures += QTest::qExec(&derivation, argc, argv);
    TrackerTest tracker;
    failures += QTest::qExec(&tracker, argc, argv);
    return failures == 0 ? 0 : 1;
}
