// Runs the forecast test classes in one executable.

#include "ForecastTests.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int failures = 0;
    failures += runForecastMathTests(argc, argv);
    failures += runEvaluationLoadsTests(argc, argv);
    failures += runSmallChartTests(argc, argv);
    failures += runForecastViewsTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
