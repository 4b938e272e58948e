/*
 * Tests how the coverage answer is read and the stateless queries over a Coverage.
 * coverageFromJson takes a JSON value and the receipt time in ms and returns a Coverage or
 * nothing. usableSpans, archiveOnlyGaps, replayableAtOnce, olderThanDatabase, daysInRange,
 * olderLoadStart and candlesFittingArchiveLoad read either a Coverage or plain numbers. Because
 * those queries take a plain value, the tests build Coverage by hand through coverageWith. All
 * times are in ms.
 */
#include "tst_coverage.h"

#include "JsonFixture.h"
#include "ui/market/Coverage.h"

#include <QTest>

using namespace talvo::market;

namespace {

// One day in ms, so spans can be written as day multiples such as 10 * D.
constexpr qint64 D = kDayMs;

// Sets only the upper boundary, the loaded spans and the history start; every other field keeps
// its default.
Coverage coverageWith(std::optional<qint64> bMs, std::vector<LoadedSpan> loaded, qint64 historyFrom = 0)
{
    Coverage c;
    c.historyFrom = historyFrom;
    c.bMs = bMs;
    c.loaded = std::move(loaded);
    return c;
}

} // namespace

void CoverageTest::validity_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("hasBoundary");
    QTest::newRow("b_ms number") << R"({"history_from_ms": 0, "b_ms": 86400000})" << true << true;
    // b_ms must be present: null is valid and means no boundary, but an absent or text b_ms
    // invalidates the answer. history_from_ms must be a number.
    QTest::newRow("b_ms null") << R"({"history_from_ms": 0, "b_ms": null})" << true << false;
    QTest::newRow("without b_ms") << R"({"history_from_ms": 0})" << false << false;
    QTest::newRow("b_ms text") << R"({"history_from_ms": 0, "b_ms": "1"})" << false << false;
    QTest::newRow("history text") << R"({"history_from_ms": "0", "b_ms": null})" << false << false;
    QTest::newRow("not an object") << R"([])" << false << false;
}

void CoverageTest::validity()
{
    QFETCH(QString, answer);
    QFETCH(bool, valid);
    QFETCH(bool, hasBoundary);
    // 777 is the receipt time. Without as_of it also becomes asOf.
    const auto c = coverageFromJson(jsonValue(answer.toUtf8().constData()), 777);
    QCOMPARE(c.has_value(), valid);
    if (!c)
        return;
    QCOMPARE(c->bMs.has_value(), hasBoundary);
    QCOMPARE(c->asOf, qint64(777)); // as_of absent: the time of receipt
    QCOMPARE(c->receivedAt, qint64(777));
    QVERIFY(c->instrument.isEmpty());
}

void CoverageTest::loadLimits_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<int>("maxDays");
    QTest::addColumn<double>("idleHours");
    // The defaults are 31 days and 24 idle hours. Fractional days floor (7.9 → 7), a value below
    // one day falls back to 31, idle hours of zero or less fall back to 24, and a text value is
    // ignored.
    QTest::newRow("absent") << "" << 31 << 24.0;
    QTest::newRow("half a day") << R"(, "load_max_days": 0.5, "load_idle_hours": 0)" << 31 << 24.0;
    QTest::newRow("7.9 days") << R"(, "load_max_days": 7.9, "load_idle_hours": 1.5)" << 7 << 1.5;
    QTest::newRow("exactly 1") << R"(, "load_max_days": 1, "load_idle_hours": -2)" << 1 << 24.0;
    QTest::newRow("text") << R"(, "load_max_days": "9")" << 31 << 24.0;
}

void CoverageTest::loadLimits()
{
    QFETCH(QString, fields);
    QFETCH(int, maxDays);
    QFETCH(double, idleHours);
    // Each fields row starts with a comma because it is appended after as_of.
    const QByteArray text = R"({"history_from_ms": 0, "b_ms": null, "as_of": 5)" + fields.toUtf8() + "}";
    const auto c = coverageFromJson(jsonValue(text.constData()), 1);
    QVERIFY(c);
    QCOMPARE(c->asOf, qint64(5));
    QCOMPARE(c->maxDays, maxDays);
    QCOMPARE(c->idleHours, idleHours);
}

void CoverageTest::loadedSpansAndBookKeys()
{
    // The loaded spans come out sorted by start, so 100–200 comes before 300–400. A missing
    // expires_at becomes kNeverMs. The empty 250–250 span, the null start and the bare 5 are all
    // dropped. A text a_ms reads as none.
    const auto c = coverageFromJson(jsonValue(R"({"instrument": "BINANCE:BTCUSDT", "history_from_ms": 0,
        "a_ms": "x", "b_ms": 500, "book_from_ms": null,
        "loaded": [{"from_ms": 300, "to_ms": 400, "expires_at": 900}, {"from_ms": 100, "to_ms": 200},
                   {"from_ms": 250, "to_ms": 250}, {"from_ms": null, "to_ms": 1}, 5]})"),
                                    0);
    QVERIFY(c);
    QCOMPARE(c->instrument, QStringLiteral("BINANCE:BTCUSDT"));
    QVERIFY(!c->aMs);
    QCOMPARE(c->loaded, (std::vector<LoadedSpan>{{100, 200, kNeverMs}, {300, 400, 900}}));
    // book_from_ms present but null; book_1m_from_ms absent: both read as none.
    QVERIFY(!c->bookFrom && !c->book1mFrom);
    // ... but only the null one is known: the instrument has no book stored.
    QVERIFY(c->bookFromKnown && !c->book1mFromKnown);
    // Only book_1m_from_ms is given here, so it is known with value 7, and book_from_ms is absent
    // and therefore not known.
    const auto withBook =
        coverageFromJson(jsonValue(R"({"history_from_ms": 0, "b_ms": null, "book_1m_from_ms": 7})"), 0);
    QCOMPARE(withBook->book1mFrom, std::optional<qint64>(7));
    QVERIFY(withBook->book1mFromKnown && !withBook->bookFromKnown);
}

void CoverageTest::usableSpansCutMergeAndExpire()
{
    const Coverage c = coverageWith(10 * D, {{1 * D, 2 * D, 100},
                                             {2 * D, 3 * D, kNeverMs},
                                             {4 * D, 5 * D, 50},
                                             {6 * D, 12 * D, kNeverMs},
                                             {11 * D, 13 * D, kNeverMs}});
    // At 60 the span expiring at 50 is gone; the touching spans merge; the last is cut at b and then empty.
    QCOMPARE(usableSpans(c, 60), (std::vector<MsSpan>{{1 * D, 3 * D}, {6 * D, 10 * D}}));
    // At 100 the first span, which expires at 100, counts as expired too. Only 2 D–3 D is left of
    // the first pair, and nothing is merged.
    QCOMPARE(usableSpans(c, 100), (std::vector<MsSpan>{{2 * D, 3 * D}, {6 * D, 10 * D}}));
}

void CoverageTest::archiveOnlyGaps()
{
    // Gaps are the parts of the range from history start 1 D to boundary 10 D that no loaded span
    // covers.
    const Coverage c = coverageWith(10 * D, {{2 * D, 3 * D, kNeverMs}, {5 * D, 6 * D, kNeverMs}}, 1 * D);
    QCOMPARE(talvo::market::archiveOnlyGaps(c, 0),
             (std::vector<MsSpan>{{1 * D, 2 * D}, {3 * D, 5 * D}, {6 * D, 10 * D}}));
    // The optional from and to clip the gaps. A to of 4 D cuts 3 D–5 D down to 3 D–4 D and drops
    // everything later.
    QCOMPARE(talvo::market::archiveOnlyGaps(c, 0, 0, 4 * D), (std::vector<MsSpan>{{1 * D, 2 * D}, {3 * D, 4 * D}}));
    // A from of 5 D + 1 drops gaps that end at or before it. The gap 6 D–10 D is kept whole,
    // because the to of 20 D lies past the boundary.
    QCOMPARE(talvo::market::archiveOnlyGaps(c, 0, 5 * D + 1, 20 * D), (std::vector<MsSpan>{{6 * D, 10 * D}}));
    // Without a boundary there are no archive-only gaps.
    QVERIFY(talvo::market::archiveOnlyGaps(coverageWith(std::nullopt, {}), 0).empty());
}

void CoverageTest::replayableAndOlder()
{
    const Coverage c = coverageWith(10 * D, {{2 * D, 3 * D, 100}});
    // With no coverage, any time is replayable. The boundary 10 D itself counts as replayable, and
    // so does the start of a loaded span.
    QVERIFY(replayableAtOnce(nullptr, 0, 0));
    QVERIFY(replayableAtOnce(&c, 0, 10 * D));
    QVERIFY(replayableAtOnce(&c, 0, 2 * D));
    QVERIFY(!replayableAtOnce(&c, 0, 3 * D));   // the span's end is not in it
    QVERIFY(!replayableAtOnce(&c, 100, 2 * D)); // expired
    const Coverage open = coverageWith(std::nullopt, {});
    QVERIFY(replayableAtOnce(&open, 0, 0));
    QVERIFY(olderThanDatabase(&c, 10 * D - 1));
    QVERIFY(!olderThanDatabase(&c, 10 * D));
    // olderThanDatabase is true only strictly before the boundary. It is false at the boundary,
    // with no boundary, and with no coverage.
    QVERIFY(!olderThanDatabase(&open, 0));
    QVERIFY(!olderThanDatabase(nullptr, 0));
}

void CoverageTest::daysAndOlderLoadStart()
{
    QCOMPARE(daysInRange(5 * D, 5 * D), qint64(0));
    QCOMPARE(daysInRange(5 * D, 6 * D), qint64(1));
    // Counts the days the range touches. 5 D + 1 to 6 D + 1 spans parts of day 5 and day 6, which
    // gives 2; an empty range gives 0.
    QCOMPARE(daysInRange(5 * D + 1, 6 * D + 1), qint64(2));
    QCOMPARE(daysInRange(5 * D, 36 * D), qint64(31));
    // Whole days ending with the day before the edge, at most maxDays, not before the history.
    QCOMPARE(olderLoadStart(40 * D, 31, 0), 9 * D);
    // An edge at 40 D gives 40 − 31 = 9 D, while 40 D + 5 gives 10 D, so the partial day holding
    // the edge counts as one of the 31.
    QCOMPARE(olderLoadStart(40 * D + 5, 31, 0), 10 * D);
    QCOMPARE(olderLoadStart(40 * D, 31, 20 * D + 7), 20 * D + 7);
    // maxDays 0 still loads one day. A history start later than the edge clamps the start to the
    // edge.
    QCOMPARE(olderLoadStart(40 * D, 0, 0), 39 * D);
    QCOMPARE(olderLoadStart(40 * D, 31, 50 * D), 40 * D);
}

void CoverageTest::candlesFittingArchiveLoad_data()
{
    QTest::addColumn<int>("maxDays");
    QTest::addColumn<QString>("tf");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("candles");
    QTest::newRow("1m") << 31 << "1m" << 400 << 400;
    QTest::newRow("1h") << 31 << "1h" << 400 << 400;
    // The rows bear out 30 days of candles for maxDays 31 (4h: 30 × 6 = 180, 12h: 30 × 2 = 60, 1d:
    // 30), capped by the limit.
    QTest::newRow("4h") << 31 << "4h" << 400 << 180;
    QTest::newRow("12h") << 31 << "12h" << 400 << 60;
    QTest::newRow("1d") << 31 << "1d" << 400 << 30;
    // The result never falls below one candle, as seen with maxDays 1 on 1d and with a zero limit.
    QTest::newRow("1d one day") << 1 << "1d" << 400 << 1;
    QTest::newRow("zero limit") << 31 << "1m" << 0 << 1;
}

void CoverageTest::candlesFittingArchiveLoad()
{
    QFETCH(int, maxDays);
    QFETCH(QString, tf);
    QFETCH(int, limit);
    QFETCH(int, candles);
    // The tf text is dereferenced unchecked, so every row must name a time frame that
    // timeFrameFromText knows.
    QCOMPARE(talvo::market::candlesFittingArchiveLoad(maxDays, *timeFrameFromText(tf), limit), candles);
}
