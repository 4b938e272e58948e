// Runs the chart canvas test classes in one executable.

#include "TestScenes.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failures = 0;
    failures += runScalesTest(argc, argv);
    failures += runViewTest(argc, argv);
    failures += runLiveEditTest(argc, argv);
    failures += runRasterTest(argc, argv);
    return failures == 0 ? 0 : 1;
}
