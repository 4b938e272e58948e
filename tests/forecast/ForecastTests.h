#pragma once
// The forecast test classes, each run by its function.

int runForecastMathTests(int argc, char** argv);
int runEvaluationLoadsTests(int argc, char** argv);
int runSmallChartTests(int argc, char** argv);
int runForecastViewsTests(int argc, char** argv);
