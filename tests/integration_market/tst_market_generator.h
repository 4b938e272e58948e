#pragma once
// The substitute service's synthetic market on its own: aligned periods, consistent prices,
// determinism, speed of a year of minutes, and the point budget.

#include <QObject>

class MarketGeneratorTest final : public QObject {
    Q_OBJECT

private slots:
    void periodsAreAlignedAndPricesConsistent_data();
    void periodsAreAlignedAndPricesConsistent();
    void sameMinuteSameBar();
    void yearOfMinutesIsQuick();
    void forwardParameterReads();
    void pointBudgetCountsLikeTheClient();
    void everyIndicatorTypeHasValuesOfItsKind();
};
