/*
 * Feeds hand-written JSON to the market conversion functions under Qt Test and checks the structs
 * they return. candleBatchFromBody turns a candle body into bars, volume points, an as-of time and
 * a last-open flag, or returns nothing if the body cannot be read. liveMinuteFromJson reads one
 * live minute, and formingBar merges it into the store's last bar for a time frame. Closures and
 * the heatmap grid each have their own reader. Every test stands alone; each data-driven slot has
 * a `_data` slot that Qt Test runs first to supply its rows.
 */
#include "tst_candle_conversion.h"

#include "JsonFixture.h"
#include "ui/market/CandleConversion.h"

#include <QJsonObject>
#include <QTest>

using namespace talvo::market;

void CandleConversionTest::syntheticOnlyOnExplicitFalse_data()
{
    // The text is spliced in right after the opening brace, so every non-empty row must end with a
    // comma to keep the object valid JSON.
    QTest::addColumn<QString>("hasData"); // JSON member text, or empty for none
    QTest::addColumn<bool>("synthetic");
    QTest::newRow("absent") << "" << false;
    QTest::newRow("null") << R"("has_data": [null],)" << false;
    QTest::newRow("true") << R"("has_data": [true],)" << false;
    QTest::newRow("zero is not false") << R"("has_data": [0],)" << false;
    // Only a literal JSON false marks the bar synthetic. Absence, null, true, the number 0 and an
    // empty list all leave it false.
    QTest::newRow("false") << R"("has_data": [false],)" << true;
    QTest::newRow("list too short") << R"("has_data": [],)" << false;
}

void CandleConversionTest::syntheticOnlyOnExplicitFalse()
{
    QFETCH(QString, hasData);
    QFETCH(bool, synthetic);
    // Times arrive in milliseconds. The bar time becomes 1700000000 seconds, while as_of is kept
    // in milliseconds unchanged.
    const QByteArray text = "{" + hasData.toUtf8() +
                            R"("t": [1700000000000], "o": [10], "h": [12], "l": [9], "c": [11], "v": [5],
                               "as_of": 1700000060000, "last_open": true})";
    const auto batch = candleBatchFromBody(text);
    QVERIFY(batch);
    QCOMPARE(batch->bars.size(), size_t(1));
    // The bar holds time, open, high, low, close and the synthetic flag. The volume of 5 is not
    // part of Bar.
    QCOMPARE(batch->bars[0], (Bar{1700000000, 10, 12, 9, 11, synthetic}));
    QCOMPARE(batch->asOf, qint64(1700000060000));
    QVERIFY(batch->lastOpen);
}

void CandleConversionTest::badRowsAreDroppedOneByOne()
{
    // The v column has only five entries, so rows after the fifth keep their bar and get volume 0
    // instead of being dropped.
    const auto batch = candleBatchFromBody(R"({
        "t": [1000, 61999, null, 180000, 240000, 300000, "360000"],
        "o": [1, 2, 3, 4, "5", 6, 7],
        "h": [1, 2, 3, 4, 5, 6, 7],
        "l": [1, 2, 3, 4, 5, 6, 7],
        "c": [1, 1, 3, 5, 5, 6, 7],
        "v": [7, null, 1, "x", 1],
        "as_of": 420000
    })");
    QVERIFY(batch);
    // Row 2 has no time, row 4 a text price, row 6 a text time; row 5 has no volume left.
    QCOMPARE(batch->bars.size(), size_t(4));
    QCOMPARE(batch->bars[1].time, qint64(61)); // floored seconds
    // The third field of a volume point is true when close is at or above open. Row 0 has open 1
    // and close 1, which gives true; row 1 has close 1 below open 2, which gives false.
    QCOMPARE(batch->volume[0], (VolumePoint{1, 7, true}));
    QCOMPARE(batch->volume[1], (VolumePoint{61, 0, false})); // v null: 0, close below open
    QCOMPARE(batch->volume[2], (VolumePoint{180, 0, true})); // v not a number: 0
    QCOMPARE(batch->volume[3], (VolumePoint{300, 0, true})); // v missing: 0
    // An absent last_open reads as false.
    QVERIFY(!batch->lastOpen);
}

void CandleConversionTest::unreadableAnswerIsRejected()
{
    // Any body that is not a single JSON object gives no batch. This covers an array, a bare
    // string, empty text, a truncated object and two objects back to back.
    QVERIFY(!candleBatchFromBody("[1, 2]"));
    QVERIFY(!candleBatchFromBody(R"("oops")"));
    QVERIFY(!candleBatchFromBody(""));
    QVERIFY(!candleBatchFromBody(R"({"t": [1000], "o": [1])")); // cut off
    QVERIFY(!candleBatchFromBody(R"({"t": []} {"t": []})"));    // two documents
    // A readable object with unusable columns still gives a batch, just with no bars. The optional
    // separates "unreadable" from "empty".
    const auto empty = candleBatchFromBody(R"({"t": "nope"})");
    QVERIFY(empty);
    QVERIFY(empty->bars.empty());
}

void CandleConversionTest::numbersBeyondSixtyFourBitsReadAsDoubles_data()
{
    QTest::addColumn<QByteArray>("volume"); // the JSON text of the bar's volume
    QTest::addColumn<double>("read");
    QTest::newRow("plain") << QByteArray("5") << 5.0;
    // Each expected value is the double nearest to the integer text. 18446744073709551616 is 2^64,
    // the first integer past the unsigned 64-bit range, and it is exactly representable as a
    // double.
    QTest::newRow("beyond 64 bits") << QByteArray("123456789012345678901234567890") << 1.2345678901234568e29;
    QTest::newRow("just beyond 64 bits") << QByteArray("18446744073709551616") << 18446744073709551616.0;
    QTest::newRow("negative beyond 64 bits") << QByteArray("-98765432109876543210") << -98765432109876543210.0;
}

void CandleConversionTest::numbersBeyondSixtyFourBitsReadAsDoubles()
{
    QFETCH(QByteArray, volume);
    QFETCH(double, read);
    // Texts in the answer keep their digits: only numbers are read again as doubles.
    const auto batch = candleBatchFromBody(R"({"t": [60000], "o": [1], "h": [2], "l": [0.5], "c": [1.5], "v": [)" +
                                           volume + R"(], "as_of": 120000, "note": "-12 \"34\" 5e6"})");
    QVERIFY(batch);
    // Prices are doubles, so the low of 0.5 and the close of 1.5 survive. The t of 60000 ms
    // becomes 60 s.
    QCOMPARE(batch->bars, (std::vector<Bar>{Bar{60, 1, 2, 0.5, 1.5, false}}));
    QCOMPARE(batch->volume[0].value, read);
    QCOMPARE(batch->asOf, qint64(120000));
    // A number beyond a double's range makes the whole answer unreadable, as Qt's parser has it.
    QVERIFY(!candleBatchFromBody(R"({"t": [60000], "o": [1], "h": [2], "l": [0.5], "c": [1.5], "v": [1e400]})"));
}

void CandleConversionTest::formingBar_data()
{
    QTest::addColumn<bool>("hasLast");
    QTest::addColumn<qint64>("liveT");
    QTest::addColumn<qint64>("asOf");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<qint64>("time");
    QTest::addColumn<double>("open");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("volume");
    // The store's last 5m bar starts at 600 s: open 100, high 110, low 95, volume 40. Live minute: o 104,
    // h 112, l 101, c 105, v 3.
    QTest::newRow("t equals as-of: extends the last bar")
        << true << qint64(840'000) << qint64(840'000) << true << qint64(600) << 100.0 << 112.0 << 95.0 << 43.0;
    // Worked example for M5 (300 s periods): live t 840 s falls in the period starting at 600 s,
    // the stored bar's period. Open 100 is kept, high is max(110, 112) = 112, low is min(95, 101)
    // = 95, volume is 40 + 3 = 43, and close is the live 105. In this row as-of is one minute
    // after the live minute, and no forming bar is expected.
    QTest::newRow("a minute before as-of: none")
        << true << qint64(780'000) << qint64(840'000) << false << qint64(0) << 0.0 << 0.0 << 0.0 << 0.0;
    // 900 s lies exactly on a 5-minute boundary after 600, so the bar is built from the live
    // minute alone. Its volume is 3; none of the stored 40 carries over.
    QTest::newRow("new period after the last bar")
        << true << qint64(900'000) << qint64(900'000) << true << qint64(900) << 104.0 << 112.0 << 101.0 << 3.0;
    // 540 s floors to the period starting at 300, which is earlier than the stored bar at 600.
    QTest::newRow("period before the last bar")
        << true << qint64(540'000) << qint64(0) << false << qint64(0) << 0.0 << 0.0 << 0.0 << 0.0;
    // With no stored bar, 840 s floors to 600, and open, high, low and volume all come from the
    // live minute.
    QTest::newRow("empty store") << false << qint64(840'000) << qint64(0) << true << qint64(600) << 104.0 << 112.0
                                 << 101.0 << 3.0;
}

void CandleConversionTest::formingBar()
{
    QFETCH(bool, hasLast);
    QFETCH(qint64, liveT);
    QFETCH(qint64, asOf);
    QFETCH(bool, expected);
    // The stored close of 102 never shows up in any expectation, because the forming close is
    // always the live minute's 105.
    const std::optional<Bar> last = hasLast ? std::optional<Bar>(Bar{600, 100, 110, 95, 102, false}) : std::nullopt;
    const LiveMinute live{liveT, 104, 112, 101, 105, 3.0};
    // The stored bar's volume of 40 is passed separately because Bar carries no volume.
    const auto forming = talvo::market::formingBar(last, 40, live, TimeFrame::M5, asOf);
    QCOMPARE(forming.has_value(), expected);
    // Rows expecting no bar hold placeholder zeros in the remaining columns, and those are never
    // compared.
    if (!expected)
        return;
    QFETCH(qint64, time);
    QFETCH(double, open);
    QFETCH(double, high);
    QFETCH(double, low);
    QFETCH(double, volume);
    QCOMPARE(forming->bar, (Bar{time, open, high, low, 105, false}));
    QCOMPARE(forming->volume, volume);
}

void CandleConversionTest::liveMinuteNeedsTimeAndPrices()
{
    const auto live = liveMinuteFromJson(jsonValue(R"({"t": 60000, "o": 1, "h": 2, "l": 0.5, "c": 1.5, "v": null})"));
    QVERIFY(live);
    QVERIFY(!live->volume);
    // A null volume is accepted when the live minute is read. Building a forming bar from it with
    // no stored bar then yields volume 0.
    const auto forming = talvo::market::formingBar(std::nullopt, 0, *live, TimeFrame::M1, 0);
    QCOMPARE(forming->volume, 0.0); // a missing volume counts as none
    // A missing close, a missing time or a value that is not an object each make the live minute
    // unreadable.
    QVERIFY(!liveMinuteFromJson(jsonValue(R"({"t": 60000, "o": 1, "h": 2, "l": 0.5})")));
    QVERIFY(!liveMinuteFromJson(jsonValue(R"({"o": 1, "h": 2, "l": 0.5, "c": 1})")));
    QVERIFY(!liveMinuteFromJson(jsonValue("[]")));
}

void CandleConversionTest::closuresInSeconds()
{
    // Closure bounds are floored from ms to seconds, so 5999 becomes 5. The entry with a null
    // from_ms and the non-object "x" are skipped without failing the list.
    const auto closures = closuresFromJson(jsonValue(R"({"closures": [
        {"from_ms": 1000, "to_ms": 5999}, {"from_ms": null, "to_ms": 1}, "x", {"from_ms": 7000, "to_ms": 9000}]})"));
    QVERIFY(closures);
    QCOMPARE(*closures, (std::vector<Closure>{{1, 5}, {7, 9}}));
    // An object without closures gives an empty list. A value that is not an object gives nothing.
    QVERIFY(closuresFromJson(jsonValue(R"({})"))->empty());
    QVERIFY(!closuresFromJson(jsonValue("[]")));
}

void CandleConversionTest::heatmapWithoutUsableGridHasNoData()
{
    // Columns follow t. The bid cell "x" reads as 0, the missing second bid column becomes an
    // empty vector, and the short ask column [3] is kept as it is.
    const auto good = heatmapFromBody(
        R"({"t": [0, 300000], "price0": 100, "step": 0.5, "bid": [[1, "x", 2]], "ask": [[0, 0, 1], [3]]})");
    QVERIFY(good && good->hasData());
    QCOMPARE(good->bid[0], (std::vector<double>{1, 0, 2}));
    QVERIFY(good->bid[1].empty());
    QCOMPARE(good->ask[1], std::vector<double>{3});
    // A zero step, a null price0 or an empty t still returns a heatmap, but with hasData false;
    // these lines dereference it directly.
    QVERIFY(!heatmapFromBody(R"({"t": [0], "price0": 100, "step": 0})")->hasData());
    QVERIFY(!heatmapFromBody(R"({"t": [0], "price0": null, "step": 1})")->hasData());
    QVERIFY(!heatmapFromBody(R"({"t": [], "price0": 1, "step": 1})")->hasData());
}
