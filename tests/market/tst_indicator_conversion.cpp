/*
 * Passes `/indicators` bodies to indicatorBatchFromBody and checks the IndicatorBatch it builds.
 * Times are converted from ms to seconds, and n_real fixes the now time. Each code gets its own
 * lines, fans, signals, marks and forward lines. Values are tied to time points by index: any
 * value with no time point, or that is not a number, is left out.
 */
#include "tst_indicator_conversion.h"

#include "ui/market/IndicatorConversion.h"

#include <QTest>

using namespace talvo::market;

namespace {

// An unreadable body becomes a default-constructed batch, so tests can read fields directly. Tests
// that need to see a rejection call indicatorBatchFromBody itself.
IndicatorBatch convert(const char* text)
{
    const auto batch = indicatorBatchFromBody(text);
    return batch.value_or(IndicatorBatch{});
}

} // namespace

void IndicatorConversionTest::nRealZeroHasNoNowTime()
{
    const IndicatorBatch zero = convert(R"({"t": [60000, 120000], "n_real": 0, "as_of": 5, "mode": "current",
                                           "ind": {}})");
    QCOMPARE(zero.times, (std::vector<qint64>{60, 120}));
    QCOMPARE(zero.nReal, 0);
    QVERIFY(!zero.nowTime);
    QCOMPARE(zero.asOf, qint64(5));
    QCOMPARE(zero.mode, QStringLiteral("current"));

    // nowTime is the time of the last real point: with n_real 2 that is index 1, or 120 s. An
    // n_real larger than the number of points is clamped to that number (9 → 1).
    const IndicatorBatch two = convert(R"({"t": [60000, 120000, 180000], "n_real": 2})");
    QCOMPARE(two.nowTime, std::optional<qint64>(120));
    const IndicatorBatch tooMany = convert(R"({"t": [60000], "n_real": 9})");
    QCOMPARE(tooMany.nReal, 1);
    QVERIFY(!indicatorBatchFromBody("[]"));
}

void IndicatorConversionTest::valuesWithoutTimeOrNumberAreDropped()
{
    // For NWE, 1 sits at 1 s, the null and the text "2" are skipped, 4 sits at 4 s, and 5 has no
    // point. last and lastTime follow the last kept value, which lies past n_real 3. BROKEN is not
    // an object, so only two codes remain.
    const IndicatorBatch batch = convert(R"({"t": [1000, 2000, 3000, 4000], "n_real": 3, "ind": {
        "NWE-15min": {"v": [1, null, "2", 4, 5], "u": [2, 3], "l": []},
        "DEMA-1a": {"v": [null, null, null]},
        "BROKEN": 7}})");
    QCOMPARE(batch.codes.size(), size_t(2));
    const IndicatorSeries& nwe = batch.codes.at(QStringLiteral("NWE-15min"));
    QCOMPARE(nwe.line, (Series{{1, 1}, {4, 4}})); // 5 has no time point
    QCOMPARE(nwe.upper, (Series{{1, 2}, {2, 3}}));
    QVERIFY(nwe.lower.empty());
    QCOMPARE(nwe.last, std::optional<double>(4));
    QCOMPARE(nwe.lastTime, std::optional<qint64>(4));
    const IndicatorSeries& dema = batch.codes.at(QStringLiteral("DEMA-1a"));
    QVERIFY(dema.line.empty());
    QVERIFY(!dema.last && !dema.lastTime);
    QVERIFY(!dema.current && !dema.fwd);
}

void IndicatorConversionTest::fansKeepTheirOffsetAndOrder()
{
    // Age 0 is the current fan, and i0 is its offset into t: i0 2 puts v[0] at t[2] = 3 s. Older
    // fans come out ordered -1 before -2, whatever order they arrive in. The positive age and the
    // negative i0 are both dropped.
    const IndicatorBatch batch = convert(R"({"t": [1000, 2000, 3000, 4000, 5000], "n_real": 3, "ind": {
        "FCHAN-15min": {"fan": [
            {"age": -2, "i0": 0, "v": [1, 2]},
            {"age": 0, "i0": 2, "v": [3, 4, 5, 6], "u": [4, 5], "l": [2, null]},
            {"age": -1, "i0": 1, "v": [2, 3]},
            {"age": 1, "i0": 0, "v": [9]},
            {"age": -3, "i0": -1, "v": [9]}
        ]}}})");
    const IndicatorSeries& fc = batch.codes.at(QStringLiteral("FCHAN-15min"));
    QVERIFY(fc.current);
    QCOMPARE(fc.current->middle, (Series{{3, 3}, {4, 4}, {5, 5}})); // the fourth value has no time point
    QCOMPARE(fc.current->upper, (Series{{3, 4}, {4, 5}}));
    QCOMPARE(fc.current->lower, (Series{{3, 2}}));
    QCOMPARE(fc.older.size(), size_t(2)); // positive ages and negative offsets are not fans
    QCOMPARE(fc.older[0].age, -1);
    QCOMPARE(fc.older[0].middle.front(), (SeriesPoint{2, 2}));
    QCOMPARE(fc.older[1].age, -2);
}

void IndicatorConversionTest::signalsNeedTimeAndDirection()
{
    // Each signal is [index, direction]. Only [0, 1] → (1 s, up) and [2, -1] → (3 s, down)
    // survive, and they come out in time order. An index past t, a direction other than ±1, a text
    // index and a one-element pair are all rejected.
    const IndicatorBatch batch = convert(R"({"t": [1000, 2000, 3000], "n_real": 3, "ind": {
        "ZIVIZ-60min": {"sig": [[2, -1], [0, 1], [3, 1], [1, 2], [1, 0], ["1", 1], [1]]}}})");
    QCOMPARE(batch.codes.at(QStringLiteral("ZIVIZ-60min")).signalPoints, (std::vector<SignalPoint>{{1, 1}, {3, -1}}));
}

void IndicatorConversionTest::marksSortDownUpConfirmed()
{
    // Marks carry a time in ms, not an index. The sign of the second value gives the direction, a
    // magnitude of 2 sets the fourth flag, and a magnitude of 3 is dropped. The third value,
    // whether 0, 1 or true, gives the third flag. The output sorts by time, then down before up,
    // then unset before set.
    const IndicatorBatch batch = convert(R"({"t": [], "n_real": 0, "ind": {
        "MFRACTAL-1": {"marks": [[60000, 1, 1], [60000, -1, 0], [60000, 2, 1], [1000, -2, 1], [5000, 3, 1],
                                 [null, 1, 1], [120000, 1, true]]}}})");
    const std::vector<SignalMark> expected{
        {1, -1, true, true}, {60, -1, false, false}, {60, 1, true, false}, {60, 1, true, true}, {120, 1, true, false},
    };
    QCOMPARE(batch.codes.at(QStringLiteral("MFRACTAL-1")).marks, expected);
}

void IndicatorConversionTest::forwardLinesAndFinalTo_data()
{
    QTest::addColumn<QString>("finalTo");
    QTest::addColumn<qint64>("expected"); // -1: null
    // final_to is an index into t, so 1 → t[1] = 2000 ms → 2 s. An index past t, a negative index,
    // null and text all give none.
    QTest::newRow("index") << "1" << qint64(2);
    QTest::newRow("past t") << "3" << qint64(-1);
    QTest::newRow("negative") << "-1" << qint64(-1);
    QTest::newRow("null") << "null" << qint64(-1);
    QTest::newRow("text") << "\"1\"" << qint64(-1);
}

void IndicatorConversionTest::forwardLinesAndFinalTo()
{
    QFETCH(QString, finalTo);
    QFETCH(qint64, expected);
    // The "x" lead is dropped from k. Each line's values are tied to t by index: [10, null, 12]
    // gives points at 1 s and 3 s, and [null, 21] gives one point at 2 s.
    const QByteArray text = R"({"t": [1000, 2000, 3000], "n_real": 2, "ind": {"FREQ-5min": {"fwd": {
        "k": [0, 2, "x"], "v": [[10, null, 12], [null, 21]], "final_to": )" +
                            finalTo.toUtf8() + "}}}}";
    const IndicatorBatch batch = convert(text.constData());
    const auto& fwd = batch.codes.at(QStringLiteral("FREQ-5min")).fwd;
    QVERIFY(fwd);
    QCOMPARE(fwd->k, (std::vector<int>{0, 2}));
    QCOMPARE(fwd->lines.size(), size_t(2));
    QCOMPARE(fwd->lines[0], (Series{{1, 10}, {3, 12}}));
    QCOMPARE(fwd->lines[1], (Series{{2, 21}}));
    QCOMPARE(fwd->finalTo, expected < 0 ? std::nullopt : std::optional<qint64>(expected));
}
