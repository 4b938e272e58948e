// The forecast arithmetic: evaluation steps and the candles that close them on time frames
// shorter and longer than the indicator's own, origins, hits (a forecast at its origin, a final
// value that did not move, a missing origin), then-and-now rows, lead statistics and turns.

#include "ForecastTests.h"
#include "ui/chart/forecast/ForecastMath.h"

#include <QTest>

#include <cmath>

using namespace talvo;
using namespace talvo::forecast;

Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(std::vector<talvo::forecast::Turn>)

namespace {

constexpr qint64 kHourSec = 3600;
constexpr qint64 kBase = 1'765'152'000; // 2025-12-08 00:00 UTC, a multiple of every step

market::Series series(qint64 from, qint64 step, const std::vector<double>& values)
{
    market::Series out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (!std::isnan(values[i]))
            out.push_back(market::SeriesPoint{from + qint64(i) * step, values[i]});
    }
    return out;
}

ForwardSpec forwardOf(const char* code)
{
    return *indicators::forwardSpec(QString::fromLatin1(code));
}

} // namespace

class ForecastMathTest final : public QObject {
    Q_OBJECT

private slots:
    void stepsAndPeriodEnds_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<qint64>("tfSec");
        QTest::addColumn<qint64>("time");
        QTest::addColumn<qint64>("step");
        QTest::addColumn<bool>("closes");
        // FREQ-60min on 15m: a step is an hour; only the candle ending on the hour closes one.
        QTest::newRow("60min on 15m, ends on the hour")
            << "FREQ-60min" << qint64(900) << kBase + 2700 << kHourSec << true;
        QTest::newRow("60min on 15m, inside the hour")
            << "FREQ-60min" << qint64(900) << kBase + 900 << kHourSec << false;
        QTest::newRow("60min on 15m, hour start") << "FREQ-60min" << qint64(900) << kBase << kHourSec << false;
        // FREQ-5min on 15m: the time frame is longer, every candle closes a step.
        QTest::newRow("5min on 15m") << "FREQ-5min" << qint64(900) << kBase + 900 << qint64(900) << true;
        QTest::newRow("5min on 1h") << "FREQ-5min" << kHourSec << kBase + 7 * kHourSec << kHourSec << true;
        // Equal periods: every candle.
        QTest::newRow("15min on 15m") << "DEMA-1a" << qint64(900) << kBase + 600 * 3 << qint64(900) << true;
        // DEMA-4a (4 h) on 1h: the candle from 03:00 ends at 04:00.
        QTest::newRow("4h on 1h, ends at 4:00")
            << "DEMA-4a" << kHourSec << kBase + 3 * kHourSec << 4 * kHourSec << true;
        QTest::newRow("4h on 1h, ends at 3:00")
            << "DEMA-4a" << kHourSec << kBase + 2 * kHourSec << 4 * kHourSec << false;
        QTest::newRow("4h on 1d") << "DEMA-4a" << 24 * kHourSec << kBase << 24 * kHourSec << true;
    }

    void stepsAndPeriodEnds()
    {
        QFETCH(QString, code);
        QFETCH(qint64, tfSec);
        QFETCH(qint64, time);
        QFETCH(qint64, step);
        QFETCH(bool, closes);
        const ForwardSpec forward = *indicators::forwardSpec(code);
        QCOMPARE(evaluationStepSec(forward, tfSec), step);
        QCOMPARE(closesStep(time, step, tfSec), closes);
    }

    void originOffsets_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("k");
        QTest::addColumn<int>("offset");
        QTest::newRow("FREQ lead 0: one period back") << "FREQ-15min" << 0 << 1;
        QTest::newRow("FREQ lead 3") << "FREQ-15min" << 3 << 4;
        QTest::newRow("HULL lead 0") << "HULL-15min" << 0 << 1;
        QTest::newRow("DEMA lead 1: one period back") << "DEMA-1a" << 1 << 1;
        QTest::newRow("DEMA lead 5") << "DEMA-1a" << 5 << 5;
    }

    void originOffsets()
    {
        QFETCH(QString, code);
        QFETCH(int, k);
        QFETCH(int, offset);
        QCOMPARE(originOffset(k, *indicators::forwardSpec(code)), offset);
    }

    void hits_data()
    {
        QTest::addColumn<std::optional<double>>("origin");
        QTest::addColumn<double>("final");
        QTest::addColumn<std::optional<double>>("forecast");
        QTest::addColumn<std::optional<bool>>("hit");
        QTest::newRow("up, said up") << std::optional<double>(10) << 12.0 << std::optional<double>(11)
                                     << std::optional(true);
        QTest::newRow("up, said down") << std::optional<double>(10) << 12.0 << std::optional<double>(9)
                                       << std::optional(false);
        QTest::newRow("down, said down") << std::optional<double>(10) << 8.0 << std::optional<double>(9.5)
                                         << std::optional(true);
        QTest::newRow("forecast at the origin misses")
            << std::optional<double>(10) << 12.0 << std::optional<double>(10) << std::optional(false);
        QTest::newRow("final at the origin: unknown")
            << std::optional<double>(10) << 10.0 << std::optional<double>(11) << std::optional<bool>();
        QTest::newRow("no origin: unknown")
            << std::optional<double>() << 12.0 << std::optional<double>(11) << std::optional<bool>();
        QTest::newRow("no forecast: unknown")
            << std::optional<double>(10) << 12.0 << std::optional<double>() << std::optional<bool>();
    }

    void hits()
    {
        QFETCH(std::optional<double>, origin);
        QFETCH(double, final);
        QFETCH(std::optional<double>, forecast);
        QFETCH(std::optional<bool>, hit);
        QCOMPARE(directionHit(origin, final, forecast), hit);
    }

    // FREQ lead 0 and DEMA lead 1 both compare against the final value one own period back; the
    // value read at the forecast time lies k own periods before the target.
    void recordsReadTheirOriginAndDrawAt()
    {
        const market::Series finalLine = series(kBase, 900, {50, 52, 55, 53});
        std::map<int, market::Series> lines;
        lines[0] = series(kBase, 900, {NAN, NAN, 54, NAN}); // target drawn
        lines[2] = series(kBase, 900, {51, NAN, NAN, NAN}); // forecast drawn: for kBase + 1800
        ForecastLines input;
        input.finalLine = &finalLine;
        input.lines = &lines;
        input.leads = {0, 2};
        input.forward = forwardOf("FREQ-15min");
        input.tfSec = 900;
        input.finalTo = kBase + 2700;

        const ForecastRecord lead0 = forecastRecord(input, 0, kBase + 1800, 55);
        QCOMPARE(lead0.value, std::optional<double>(54));
        QCOMPARE(lead0.error, std::optional<double>(-1));
        QCOMPARE(lead0.hit, std::optional(true)); // from 52 up to 55, said 54

        input.at = DrawAt::Forecast;
        const ForecastRecord lead2 = forecastRecord(input, 2, kBase + 1800, 55);
        QCOMPARE(lead2.value, std::optional<double>(51));
        QVERIFY(!lead2.hit); // its origin, three periods back, is before the line

        input.at = DrawAt::Target;
        input.forward = forwardOf("DEMA-1a");
        lines[1] = series(kBase, 900, {NAN, NAN, NAN, 55});
        const ForecastRecord dema = forecastRecord(input, 1, kBase + 2700, 53);
        QCOMPARE(dema.hit, std::optional(false)); // from 55 down to 53, said 55: stayed at the origin
        QCOMPARE(dema.error, std::optional<double>(2));
    }

    // A final value equal to its origin gives no direction but its error counts in the mean.
    void statisticsCountErrorsWithoutDirection()
    {
        const market::Series finalLine = series(kBase, 900, {10, 10, 12, 11, 99});
        std::map<int, market::Series> lines;
        lines[1] = series(kBase, 900, {NAN, 11, 13, 13, 50});
        ForecastLines input;
        input.finalLine = &finalLine;
        input.lines = &lines;
        input.leads = {1, 2};
        input.forward = forwardOf("DEMA-1a");
        input.tfSec = 900;
        input.finalTo = kBase + 3 * 900; // the last point is not final yet

        const std::vector<LeadStats> stats = leadStatistics(input);
        QCOMPARE(stats.size(), size_t(2));
        const LeadStats& one = stats[0];
        QCOMPARE(one.k, 1);
        QCOMPARE(one.n, 3); // errors 1, 1, 2
        QVERIFY(std::abs(*one.mae - 4.0 / 3) < 1e-12);
        QCOMPARE(one.dir, 2);  // 10 → 10 has no direction
        QCOMPARE(one.hits, 1); // 10 → 12 said 13 (hit); 12 → 11 said 13 (miss)
        QCOMPARE(one.rate, std::optional<double>(0.5));
        const LeadStats& two = stats[1];
        QCOMPARE(two.n, 0);
        QVERIFY(!two.mae && !two.rate);
    }

    void thenNowRowsNewestFirst()
    {
        // 15m candles of a FREQ-60min: only the candles ending on the hour are rows.
        const market::Series finalLine = series(kBase, 900, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        std::map<int, market::Series> lines;
        ForecastLines input;
        input.finalLine = &finalLine;
        input.lines = &lines;
        input.leads = {0, 1};
        input.forward = forwardOf("FREQ-60min");
        input.tfSec = 900;
        input.finalTo = kBase + 10 * 900;
        const std::vector<ThenNowRow> rows = thenNowRows(input, 5);
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows[0].time, kBase + 7 * 900);
        QCOMPARE(rows[0].finalValue, 8.0);
        QCOMPARE(rows[1].time, kBase + 3 * 900);
        QCOMPARE(rows[0].records.size(), size_t(2));
        QVERIFY(!rows[0].records[0].value);
        QCOMPARE(thenNowRows(input, 1).size(), size_t(1));
        input.finalTo.reset();
        QVERIFY(thenNowRows(input, 5).empty());
    }

    void turns_data()
    {
        QTest::addColumn<std::vector<double>>("values");
        QTest::addColumn<std::vector<Turn>>("turns");
        QTest::newRow("top and bottom") << std::vector<double>{1, 2, 2, 3, 2, 1, 2}
                                        << std::vector<Turn>{{3, 3, -1}, {5, 1, 1}};
        QTest::newRow("plateau before the rise is no turn") << std::vector<double>{1, 2, 2, 3} << std::vector<Turn>{};
        QTest::newRow("plateau at the top") << std::vector<double>{1, 2, 2, 1} << std::vector<Turn>{{1, 2, -1}};
        QTest::newRow("at most two") << std::vector<double>{1, 2, 1, 2, 1, 2}
                                     << std::vector<Turn>{{1, 2, -1}, {2, 1, 1}};
        QTest::newRow("flat") << std::vector<double>{4, 4, 4} << std::vector<Turn>{};
        QTest::newRow("one point") << std::vector<double>{4} << std::vector<Turn>{};
    }

    void turns()
    {
        QFETCH(std::vector<double>, values);
        QFETCH(std::vector<Turn>, turns);
        QCOMPARE(turnsOf(series(0, 1, values)), turns);
    }
};

int runForecastMathTests(int argc, char** argv)
{
    ForecastMathTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_forecast_math.moc"
