#pragma once
// `/candles` to CandleBatch, the live minute to the forming bar, closures and the heatmap grid.

#include <QObject>

class CandleConversionTest final : public QObject {
    Q_OBJECT

private slots:
    void syntheticOnlyOnExplicitFalse_data();
    void syntheticOnlyOnExplicitFalse();
    void badRowsAreDroppedOneByOne();
    void unreadableAnswerIsRejected();
    void numbersBeyondSixtyFourBitsReadAsDoubles_data();
    void numbersBeyondSixtyFourBitsReadAsDoubles();
    void formingBar_data();
    void formingBar();
    void liveMinuteNeedsTimeAndPrices();
    void closuresInSeconds();
    void heatmapWithoutUsableGridHasNoData();
};
