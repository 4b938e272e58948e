#pragma once
// `/indicators` to IndicatorBatch: time points, lines, fans, signals, marks and forward lines.

#include <QObject>

class IndicatorConversionTest final : public QObject {
    Q_OBJECT

private slots:
    void nRealZeroHasNoNowTime();
    void valuesWithoutTimeOrNumberAreDropped();
    void fansKeepTheirOffsetAndOrder();
    void signalsNeedTimeAndDirection();
    void marksSortDownUpConfirmed();
    void forwardLinesAndFinalTo_data();
    void forwardLinesAndFinalTo();
};
