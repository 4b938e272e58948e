// Runs the chart drawing test classes in one executable.

#include "DrawingTests.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failures = 0;
    failures += runChartRulesTest(argc, argv);
    failures += runChartControllerTest(argc, argv);
    failures += runScenePixelsTest(argc, argv);
    return failures == 0 ? 0 : 1;
}
