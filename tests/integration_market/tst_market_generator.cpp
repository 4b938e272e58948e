/*
 * Tests the service's synthetic market and indicator code in-process, without any HTTP. Each test
 * builds its own MarketData from the fixed, day-aligned kStart and asks for candles as of kAsOf.
 * The checks cover period alignment, price consistency, determinism, speed, forward-parameter
 * parsing, the point budget, and the value ranges of each indicator type.
 */
#include "tst_market_generator.h"

#include "devservice/IndicatorAnswer.h"
#include "devservice/MarketData.h"
#include "devservice/MarketIndicators.h"

#include <QElapsedTimer>
#include <QTest>

#include <cmath>

using namespace talvo::devservice;

namespace {

// Truncated to a multiple of kDayMsDev, so kStart is a day boundary. kAsOf is 40 days and 17
// minutes later. For 5-minute and longer periods this falls inside a period rather than on a
// boundary.
constexpr qint64 kStart = 1'780'000'000'000 - 1'780'000'000'000 % kDayMsDev;
constexpr qint64 kAsOf = kStart + 40 * kDayMsDev + 17 * kMinuteMs;

} // namespace

void MarketGeneratorTest::periodsAreAlignedAndPricesConsistent_data()
{
    QTest::addColumn<int>("minutes");
    for (int minutes : {1, 5, 15, 30, 60, 240, 720, 1440})
        QTest::newRow(qPrintable(QString::number(minutes))) << minutes;
}

void MarketGeneratorTest::periodsAreAlignedAndPricesConsistent()
{
    QFETCH(int, minutes);
    MarketData data(kStart);
    const InstrumentSpec& spec = data.instruments().front();
    const std::vector<Candle> candles = data.candles(spec, minutes, kAsOf, kAsOf, 400);
    QVERIFY(!candles.empty());
    // For 15 minutes, period is 900000 ms. Every bar must start on a multiple of it and follow the
    // previous bar with no gap.
    const qint64 period = minutes * kMinuteMs;
    for (size_t i = 0; i < candles.size(); ++i) {
        const Candle& c = candles[i];
        QCOMPARE(c.tMs % period, qint64(0));
        if (i > 0)
            QCOMPARE(c.tMs, candles[i - 1].tMs + period);
        QVERIFY(c.low <= std::min(c.open, c.close) && c.high >= std::max(c.open, c.close));
        QVERIFY(c.low > 0 && c.volume >= 0);
    }
    // The last bar must contain kAsOf. For 60 minutes it opens at kStart + 40 days, 17 minutes
    // before kAsOf. For 1 minute it ends exactly at kAsOf.
    QVERIFY(candles.back().tMs < kAsOf);
    QVERIFY(candles.back().tMs + period >= kAsOf);
}

void MarketGeneratorTest::sameMinuteSameBar()
{
    MarketData first(kStart);
    MarketData second(kStart);
    // The second generator first builds 1-minute history up to one day after kStart; the first
    // does not. Both must then give equal 15-minute times, closes and volumes.
    const InstrumentSpec& spec = first.instruments().at(1);
    // Growing the history in a different order gives the same bars.
    second.candles(spec, 1, kStart + kDayMsDev, kStart + kDayMsDev, 10);
    const auto a = first.candles(spec, 15, kAsOf, kAsOf, 50);
    const auto b = second.candles(spec, 15, kAsOf, kAsOf, 50);
    QCOMPARE(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        QVERIFY(a[i].tMs == b[i].tMs && a[i].close == b[i].close && a[i].volume == b[i].volume);
    bool sawGap = false;
    // Forty days of 1-minute bars must include at least one bar with hasData false.
    for (const Candle& c : first.candles(spec, 1, kAsOf, kAsOf, 40 * 1440))
        sawGap = sawGap || !c.hasData;
    QVERIFY(sawGap); // a few periods have no exchange data
}

void MarketGeneratorTest::yearOfMinutesIsQuick()
{
    MarketData data(kStart);
    QElapsedTimer timer;
    timer.start();
    // 1440 minutes gives day bars. 400 are asked, but 365 are expected, the number of days between
    // kStart and the as-of time.
    const auto candles =
        data.candles(data.instruments().front(), 1440, kStart + 365 * kDayMsDev, kStart + 365 * kDayMsDev, 400);
    QCOMPARE(candles.size(), size_t(365));
    // Generous: the point is "well under a second" even on a loaded machine.
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
}

void MarketGeneratorTest::forwardParameterReads()
{
    // The syntax is code:ranges, with ranges separated by '.' and a-b inclusive. "1-10.16" gives 1
    // to 10 plus 16, and "0-19" gives 20 values. An empty string gives an empty map, while a
    // missing colon or a non-number gives no result.
    const auto wants = parseForwardParameter(QStringLiteral("DEMA-3a:1-10.16,FREQ-5min:0-19"));
    QVERIFY(wants);
    QCOMPARE(wants->at(QStringLiteral("DEMA-3a")), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16}));
    QCOMPARE(wants->at(QStringLiteral("FREQ-5min")).size(), size_t(20));
    QVERIFY(parseForwardParameter(QString())->empty());
    QVERIFY(!parseForwardParameter(QStringLiteral("DEMA-3a")));
    QVERIFY(!parseForwardParameter(QStringLiteral("DEMA-3a:1-x")));
}

void MarketGeneratorTest::pointBudgetCountsLikeTheClient()
{
    IndicatorsParams params;
    params.viewMinutes = 1;
    params.count = 400;
    params.codes = {QStringLiteral("DEMA-1a")}; // 15-minute own period: q = 15
    // With no future and no fan, one line counts only its 400 bars.
    QCOMPARE(pointsAsked(params), qint64(400));
    params.future = 240;
    params.fan = 1;
    // 1 × (400 + 240) + (min(400, 16) + 240) + (min(400, 17) + 240) = 640 + 256 + 257
    QCOMPARE(pointsAsked(params), qint64(1153));
    params.codes = {QStringLiteral("NWE-15min")}; // three lines
    params.forward = {{QStringLiteral("NWE-15min"), {1, 2}}};
    // NWE has three lines at 1153 each. The two forward k values add 400 each.
    QCOMPARE(pointsAsked(params), qint64(3 * 1153 + 2 * 400));
    params.endMs = 1; // window mode: no future, no fans
    // Once endMs is set, each line counts only its 400 bars, and the forward lines still add 2 ×
    // 400.
    QCOMPARE(pointsAsked(params), qint64(3 * 400 + 2 * 400));
}

// Runs every catalog spec over 600 five-minute bars. The else-if chain means a signed spec is
// checked only against ±100. DEMA and channel values must stay within 20% of the last close. 11
// distinct types are expected, as in the end-to-end catalog check.
void MarketGeneratorTest::everyIndicatorTypeHasValuesOfItsKind()
{
    MarketData data(kStart);
    const std::vector<Candle> bars = data.candles(data.instruments().front(), 5, kAsOf, kAsOf, 600);
    QStringList types;
    for (const IndicatorSpec& spec : indicatorCatalog()) {
        types << spec.type;
        const IndicatorValues values = computeIndicator(spec, bars, 5);
        QCOMPARE(values.v.size(), bars.size());
        const double last = values.v.back();
        QVERIFY2(std::isfinite(last), qPrintable(spec.code));
        if (spec.isSigned())
            QVERIFY(last >= -100 && last <= 100);
        else if (spec.bounded())
            QVERIFY(last >= 0 && last <= 100);
        else if (spec.type == QLatin1String("DEMA") || spec.channel())
            QVERIFY2(std::abs(last / bars.back().close - 1) < 0.2, qPrintable(spec.code)); // on the price
        if (spec.channel())
            QVERIFY(values.u.back() >= values.v.back() && values.l.back() <= values.v.back());
        if (spec.hasMarks())
            QVERIFY2(!values.turns.empty() && !values.marks.empty(), qPrintable(spec.code));
    }
    types.removeDuplicates();
    QCOMPARE(types.size(), 11);
}
