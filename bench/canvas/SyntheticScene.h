#pragma once
// A deterministic chart scene for the canvas benchmark and viewer: a random-walk of candles with
// volume, indicator lines over three panes (dashes, alpha, a fan of predictions), a band, markers.

#include "ui/drawing/canvas/ChartCanvas.h"

namespace talvo::canvas::bench {

struct SceneOptions {
    int bars = 5000;
    int lines = 20;
    int panes = 3;
    TimeSec barSeconds = 60;
    TimeSec firstTime = 1767225600; // 2026-01-01 00:00 UTC
    unsigned seed = 7;
};

struct Scene {
    CandleSeries* candles = nullptr;
    HistogramSeries* volume = nullptr;
    std::vector<LineSeries*> lines;
};

Scene buildScene(ChartCanvas& canvas, const SceneOptions& options);

// Candles older than the scene's first bar, for prepending a page.
std::vector<CandleRecord> olderCandles(TimeSec before, int count, TimeSec barSeconds, unsigned seed);

} // namespace talvo::canvas::bench
