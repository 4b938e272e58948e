// Runs the market data test classes in one executable.

#include "tst_candle_conversion.h"
#include "tst_coverage.h"
#include "tst_indicator_conversion.h"
#include "tst_market_api.h"
#include "tst_records.h"

#include <QCoreApplication>
#include <QTest>

// Runs the five test classes in turn on the same arguments and adds up what each qExec returns.
// Any nonzero total ends the process with 1, so the exit code only says pass or fail.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int failures = 0;
    RecordsTest records;
    failures += QTest::qExec(&records, argc, argv);
    CandleConversionTest candles;
    failures += QTest::qExec(&candles, argc, argv);
    IndicatorConversionTest indicators;
    failures += QTest::qExec(&indicators, argc, argv);
    CoverageTest coverage;
    failures += QTest::qExec(&coverage, argc, argv);
    MarketApiTest api;
    failures += QTest::qExec(&api, argc, argv);
    return failures == 0 ? 0 : 1;
}
