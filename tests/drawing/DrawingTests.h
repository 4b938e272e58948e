#pragma once
// The chart drawing test classes, run from one executable.

int runChartRulesTest(int argc, char** argv);
int runChartControllerTest(int argc, char** argv);
int runScenePixelsTest(int argc, char** argv);
