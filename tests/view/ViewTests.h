#pragma once
// Runners of the chart view test classes, so that one executable runs them all.

int runPaneFittingTest(int argc, char** argv);
int runChartViewTest(int argc, char** argv);
int runTimeAxisTest(int argc, char** argv);
