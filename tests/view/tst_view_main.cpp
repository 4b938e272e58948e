// Runs the chart view test classes in one executable.

#include "ViewTests.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failures = 0;
    failures += runPaneFittingTest(argc, argv);
    failures += runChartViewTest(argc, argv);
    failures += runTimeAxisTest(argc, argv);
    return failures == 0 ? 0 : 1;
}
