#pragma once
// Small helpers for the canvas tests: runners of the test classes and data builders.

#include "ui/drawing/canvas/CanvasTypes.h"

#include <vector>

int runScalesTest(int argc, char** argv);
int runViewTest(int argc, char** argv);
int runLiveEditTest(int argc, char** argv);
int runRasterTest(int argc, char** argv);

inline std::vector<talvo::canvas::CandleRecord> risingCandles(int count, talvo::canvas::TimeSec first = 1000,
                                                              talvo::canvas::TimeSec step = 60)
{
    std::vector<talvo::canvas::CandleRecord> candles;
    for (int i = 0; i < count; ++i) {
        const double open = 100 + i;
        candles.push_back({first + i * step, open, open + 2, open - 1, open + 1});
    }
    return candles;
}
