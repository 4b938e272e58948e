// The heatmap loader: requests of at most 400 columns newest first, the column cache with due
// times, trimming, columns without data, replay jumps and switching off.

#include "tests/net/PipelineFixture.h"
#include "ui/market/HeatmapLoader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUrlQuery>

using namespace talvo;
using namespace talvo::market;
using testing::PipelineFixture;

namespace {

const QString kBtc = QStringLiteral("BINANCE:BTCUSDT");
// One M5 period in milliseconds (300'000), the width of one heatmap column.
constexpr qint64 kPeriod = 5 * 60000;
constexpr qint64 kBase = 1'699'999'800'000; // a 5-minute boundary

// `last` holds the most recent state reported and `reports` counts the reports.
struct HeatFixture : PipelineFixture {
    HeatmapState last;
    int reports = 0;
    HeatmapLoader loader{client, [this](const HeatmapState& s) {
                             last = s;
                             ++reports;
                         }};

    // Reads the from/to query items of the request at `index`.
    MsSpan spanOf(int index) const
    {
        const QUrlQuery q(transport.request(index).url);
        return {q.queryItemValue("from").toLongLong(), q.queryItemValue("to").toLongLong()};
    }
    // Answers the oldest pending request with a column per period; `step` 0 for no grid.
    void answer(double step = 0.5)
    {
        // Finds the first request not yet settled, so at least one must be pending when this is
        // called.
        int index = 0;
        while (transport.sent()[size_t(index)]->settled)
            ++index;
        const MsSpan span = spanOf(index);
        QJsonArray t;
        QJsonArray bid;
        QJsonArray ask;
        // Writes one column per period start from span.from up to, but not including, span.to. A
        // span ending partway into a period still gets a column for that period.
        for (qint64 p = span.from; p < span.to; p += kPeriod) {
            t.append(p);
            // The bid rows are non-zero from index 1 and the ask rows from index 3. The first
            // non-zero row of either list is therefore 1, which with price0 100 and step 0.5
            // becomes row 200 + 1.
            bid.append(QJsonArray{0, 2, 3});
            ask.append(QJsonArray{0, 0, 0, 4});
        }
        const QJsonObject body{{"t", t}, {"price0", 100}, {"step", step}, {"bid", bid}, {"ask", ask}};
        transport.answerAt(index, net::HttpAnswer{200,
                                                  {},
                                                  {{"Content-Type", "application/json"}},
                                                  QJsonDocument(body).toJson(QJsonDocument::Compact)});
    }
    void answerAll(double step = 0.5)
    {
        while (transport.pendingCount() > 0)
            answer(step);
    }
};

} // namespace

class HeatmapLoaderTest final : public QObject {
    Q_OBJECT

private slots:
    // Ask rows 12 to 40 are non-zero, which gives 29 rows starting at row 100 / 0.5 + 12 = 212.
    // The all-zero bid list trims to nothing. A step of 0 yields a column without data.
    void trimsToNonZeroRows()
    {
        HeatmapAnswer answer;
        answer.t = {kBase};
        answer.price0 = 100;
        answer.step = 0.5;
        std::vector<double> ask(50, 0);
        for (int row = 12; row <= 40; ++row)
            ask[size_t(row)] = row;
        answer.bid = {std::vector<double>(50, 0)};
        answer.ask = {ask};
        const HeatColumn column = heatColumnFrom(answer, kBase, kBase + kPeriod);
        QVERIFY(column.hasData());
        QVERIFY(column.bid.empty());
        QCOMPARE(int(column.ask.size()), 29);
        QCOMPARE(column.row, 200 + 12);
        QCOMPARE(column.ask.front(), 12.0);

        answer.step = 0;
        QVERIFY(!heatColumnFrom(answer, kBase, kBase + kPeriod).hasData());
    }

    // 2000 columns are split into five requests of 400. Request i ends at span.to - i × 400
    // periods, so the newest columns are asked first.
    void twoThousandColumnsInFiveRequestsNewestFirst()
    {
        HeatFixture f;
        const MsSpan span{kBase, kBase + 2000 * kPeriod};
        f.loader.set(kBtc, TimeFrame::M5, span);
        QCOMPARE(f.transport.sentCount(), 5);
        for (int i = 0; i < 5; ++i) {
            const MsSpan asked = f.spanOf(i);
            QCOMPARE(asked.to, span.to - i * 400 * kPeriod);
            QCOMPARE(asked.from, asked.to - 400 * kPeriod);
        }
        QCOMPARE(QUrlQuery(f.transport.request(0).url).queryItemValue("min_step"), QStringLiteral("0"));
        f.answerAll();
        QVERIFY(f.last.layer);
        QCOMPARE(int(f.last.layer->size()), 2000);
        QCOMPARE(f.last.layer->front().row, 200 + 1); // the first non-zero row of either list
        QCOMPARE(int(f.last.layer->front().bid.size()), 2);
        QCOMPARE(int(f.last.layer->front().ask.size()), 3);
        QVERIFY(!f.last.empty);

        // Complete columns are never asked again.
        f.loader.set(kBtc, TimeFrame::M5, span);
        QCOMPARE(f.transport.sentCount(), 5);
    }

    void aNewMinuteAsksOnlyTheNewestColumn()
    {
        HeatFixture f;
        // The newest period is only two minutes in, so 11 columns are loaded. Moving the end by a
        // minute asks only for that last incomplete period, from its start to the new end.
        MsSpan span{kBase, kBase + 10 * kPeriod + 2 * 60000}; // the newest period is two minutes in
        f.loader.set(kBtc, TimeFrame::M5, span);
        QCOMPARE(f.transport.sentCount(), 1);
        f.answerAll();
        QCOMPARE(int(f.last.layer->size()), 11);
        span.to += 60000;
        f.loader.set(kBtc, TimeFrame::M5, span);
        QCOMPARE(f.transport.sentCount(), 2);
        QCOMPARE(f.spanOf(1).from, kBase + 10 * kPeriod);
        QCOMPARE(f.spanOf(1).to, span.to);
        f.answerAll();
        QCOMPARE(f.last.layer->back().upTo, span.to);
    }

    void columnsWithoutDataAreCachedAsSuch()
    {
        HeatFixture f;
        const MsSpan span{kBase, kBase + 20 * kPeriod};
        f.loader.set(kBtc, TimeFrame::M5, span);
        // A step of 0 makes every column empty of data. No layer is reported, `empty` is set, and
        // the same span is not asked again.
        f.answerAll(0);
        QVERIFY(!f.last.layer);
        QVERIFY(f.last.empty);
        f.loader.set(kBtc, TimeFrame::M5, span);
        QCOMPARE(f.transport.sentCount(), 1);

        // Switching the heatmap off drops every column; on again loads anew.
        f.loader.set(kBtc, TimeFrame::M5, std::nullopt);
        QVERIFY(!f.last.empty);
        f.loader.set(kBtc, TimeFrame::M5, span);
        QCOMPARE(f.transport.sentCount(), 2);
    }

    void replayJumpBackAsksAgainWhatWasSeenLater()
    {
        HeatFixture f;
        f.loader.set(kBtc, TimeFrame::M5, MsSpan{kBase, kBase + 20 * kPeriod});
        f.answerAll();
        // Back to the middle of period 9: periods 10 and on leave, period 9 was complete past the end.
        const MsSpan back{kBase, kBase + 9 * kPeriod + 60000};
        f.loader.set(kBtc, TimeFrame::M5, back);
        // Periods 10 and later are dropped, leaving 9 columns. Period 9 is asked again from its
        // start up to the new end.
        QCOMPARE(int(f.last.layer->size()), 9);
        QCOMPARE(f.transport.sentCount(), 2);
        QCOMPARE(f.spanOf(1).from, kBase + 9 * kPeriod);
        QCOMPARE(f.spanOf(1).to, back.to);
    }

    void uselessRequestsAreAbortedAndFailuresRetry()
    {
        HeatFixture f;
        f.loader.set(kBtc, TimeFrame::M5, MsSpan{kBase, kBase + 10 * kPeriod});
        // Switching the instrument settles the first request, leaving just the new one pending.
        f.loader.set("BINANCE:ETHUSDT", TimeFrame::M5, MsSpan{kBase, kBase + 10 * kPeriod});
        QVERIFY(f.transport.sent()[0]->settled); // another instrument: aborted
        QCOMPARE(f.transport.pendingCount(), 1);

        // A failed request reports an error with Trouble::Retrying. After 1000 ms the request goes
        // out again, and answering it clears both the error and the trouble.
        f.transport.fail();
        QVERIFY(f.last.error);
        QCOMPARE(f.last.trouble, Trouble::Retrying);
        f.timers.advance(1000);
        f.answerAll();
        QVERIFY(!f.last.error);
        QCOMPARE(f.last.trouble, std::nullopt);
        QVERIFY(f.last.layer);
    }
};

int runHeatmapLoaderTests(int argc, char** argv)
{
    HeatmapLoaderTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_heatmap_loader.moc"
