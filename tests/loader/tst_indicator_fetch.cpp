// Indicator requests under the point budget: batching, splitting on the service's point limit,
// and the fallback without forward lines.

#include "ui/market/IndicatorFetch.h"

#include <QJsonObject>
#include <QTest>

using namespace talvo;
using namespace talvo::market;

namespace {

// Builds n codes named "C-00", "C-01" and so on, with the index zero-padded to two digits; all of
// them share the same line count, prediction flag and period.
std::vector<LoaderCode> codes(int n, int lines, bool predicts, std::optional<int> periodMin)
{
    std::vector<LoaderCode> out;
    for (int i = 0; i < n; ++i)
        out.push_back({QStringLiteral("C-%1").arg(i, 2, 10, QChar('0')), lines, predicts, periodMin});
    return out;
}

// Reduces pointBatches to the size of each batch, so a data row can state the expected split as a
// plain list.
std::vector<int> batchSizes(const IndicatorAsk& ask)
{
    std::vector<int> sizes;
    for (const auto& batch : pointBatches(ask))
        sizes.push_back(int(batch.size()));
    return sizes;
}

// A sender that keeps every request open for the test to answer.
struct HeldSender {
    // One request the fetch has sent, paired with the callback that settles it when the test calls
    // answer or fail.
    struct Held {
        IndicatorsRequest request;
        MarketCallback<IndicatorBatch> done;
    };
    // The list sits behind a shared pointer because the lambda returned by sender() is copied into
    // the fetch; the test and the fetch then read and append to the same list.
    std::shared_ptr<std::vector<Held>> held = std::make_shared<std::vector<Held>>();
    HeldSender() = default;
    // Copying is deleted so that only one object's destructor clears the shared list.
    HeldSender(const HeldSender&) = delete;
    HeldSender& operator=(const HeldSender&) = delete;
    // The held callbacks keep the fetch alive, and the fetch keeps this sender's list.
    ~HeldSender() { held->clear(); }
    IndicatorSender sender() const
    {
        // Each call records the request and its callback and sends nothing. The abort signal is
        // dropped, so a cancelled request stays in the list.
        return [list = held](const IndicatorsRequest& r, net::AbortSignal, MarketCallback<IndicatorBatch> done) {
            list->push_back({r, std::move(done)});
        };
    }
    // Answers request i with a batch that has one entry per requested code, each carrying only its
    // code, and passes it as a success.
    void answer(size_t i) const
    {
        IndicatorBatch batch;
        for (const QString& code : (*held)[i].request.codes)
            batch.codes[code].code = code;
        (*held)[i].done({batch, std::nullopt});
    }
    // Settles request i as a failure, turning the service error into a request error through
    // fromApi.
    void fail(size_t i, net::ApiError error) const
    {
        (*held)[i].done({std::nullopt, net::RequestError::fromApi(std::move(error))});
    }
};

} // namespace

// Registers std::vector<int> as a metatype, which QTest needs before the type can be a data
// column.
Q_DECLARE_METATYPE(std::vector<int>)

class IndicatorFetchTest final : public QObject {
    Q_OBJECT

private slots:
    void batchesStayUnderTheBudget_data()
    {
        QTest::addColumn<int>("codeCount");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("predicts");
        QTest::addColumn<bool>("showFuture");
        QTest::addColumn<int>("leads");
        QTest::addColumn<std::vector<int>>("sizes");
        // 875 points each: 21 codes make 18375, the 22nd would pass 19000.
        QTest::newRow("forty predicting codes") << 40 << 1 << true << true << 0 << std::vector<int>{21, 19};
        // With showFuture off, the same forty predicting codes cost little enough to fit in a
        // single batch.
        QTest::newRow("forty codes, predictions off") << 40 << 1 << true << false << 0 << std::vector<int>{40};
        // Channels cost three lines: 3 × 464 + 3 × 411 = 2625 per code, 7 per batch.
        QTest::newRow("predicting channels") << 10 << 3 << true << true << 0 << std::vector<int>{7, 3};
        // Two leads add 800 points: 1264 each, 15 per batch.
        QTest::newRow("forward leads") << 20 << 1 << false << true << 2 << std::vector<int>{15, 5};
        // Zero codes give no batches at all, not one empty batch.
        QTest::newRow("none") << 0 << 1 << false << false << 0 << std::vector<int>{};
    }

    void batchesStayUnderTheBudget()
    {
        QFETCH(int, codeCount);
        QFETCH(int, lines);
        QFETCH(bool, predicts);
        QFETCH(bool, showFuture);
        QFETCH(int, leads);
        QFETCH(std::vector<int>, sizes);
        // The window length, future length and fan are fixed here so that the per-code costs match
        // the numbers in the row comments.
        IndicatorAsk ask;
        ask.tf = TimeFrame::M5;
        ask.codes = codes(codeCount, lines, predicts, 5);
        ask.count = 400;
        ask.showFuture = showFuture;
        ask.futureLen = 64;
        ask.fan = 5;
        // Each code gets the same forward want at the target. The rows only use leads 0 (no want)
        // or 2 (leads 1 and 2).
        for (const LoaderCode& code : ask.codes) {
            if (leads > 0)
                ask.forward[code.code] =
                    ForwardWant{ForwardAt::Target, leads == 2 ? std::vector<int>{1, 2} : std::vector<int>{1}};
        }
        QCOMPARE(batchSizes(ask), sizes);
        for (const auto& batch : pointBatches(ask)) {
            qint64 points = 0;
            for (const LoaderCode& code : batch)
                points += codeCost(code, ask);
            // A batch may pass kPointBudget only when it holds a single code that is too costly to
            // share a batch.
            QVERIFY(points <= kPointBudget || batch.size() == 1);
        }
    }

    void costOfOnePredictingCode()
    {
        IndicatorAsk ask;
        ask.tf = TimeFrame::M5;
        ask.count = 400;
        ask.showFuture = true;
        ask.futureLen = 64;
        ask.fan = 5;
        QCOMPARE(codeCost({"A-1", 1, true, 5}, ask), qint64(875));
        // Window mode never asks predictions.
        ask.endMs = 1;
        QCOMPARE(codeCost({"A-1", 1, true, 5}, ask), qint64(400));
        // A single code above the budget forms a batch of its own.
        ask.endMs.reset();
        // A count of 19000 brings each code to the budget on its own, so the two codes cannot
        // share a batch.
        ask.count = 19000;
        ask.codes = {{"A-1", 3, false, {}}, {"B-1", 1, false, {}}};
        QCOMPARE(batchSizes(ask), (std::vector<int>{1, 1}));
    }

    // Five codes go out as one request. A 422 point-limit error splits them into 3 and 2, with the
    // larger half first. The halves are answered in reverse order, the result appears only after
    // both have arrived, and it lists the batches in request order.
    void pointLimitSplitsInHalves()
    {
        HeldSender held;
        IndicatorAsk ask;
        ask.codes = codes(5, 1, false, {});
        // Stays empty until the fetch calls its completion callback.
        std::optional<MarketResult<std::vector<IndicatorBatch>>> result;
        fetchIndicatorBatches(held.sender(), ask, {}, [&result](const auto& r) { result = r; });
        QCOMPARE(held.held->size(), size_t(1));
        held.fail(0, {422, "invalid", "25000 points asked, at most 19000", {}, {}});
        QCOMPARE(held.held->size(), size_t(3));
        QCOMPARE((*held.held)[1].request.codes.size(), 3);
        QCOMPARE((*held.held)[2].request.codes.size(), 2);
        held.answer(2);
        QVERIFY(!result);
        held.answer(1);
        QVERIFY(result && result->ok());
        QCOMPARE(result->value->size(), size_t(2));
        QVERIFY(result->value->front().codes.count("C-00")); // batch order kept
    }

    // With a single code there is nothing to halve, so the same point-limit error ends the fetch
    // as a failure and no further request is sent.
    void otherFailuresFailTheRequest()
    {
        HeldSender held;
        IndicatorAsk ask;
        ask.codes = codes(1, 1, false, {});
        std::optional<MarketResult<std::vector<IndicatorBatch>>> result;
        fetchIndicatorBatches(held.sender(), ask, {}, [&result](const auto& r) { result = r; });
        held.fail(0, {422, "invalid", "25000 points asked, at most 19000", {}, {}});
        QVERIFY(result && !result->ok());
        QCOMPARE(held.held->size(), size_t(1));
    }

    // A 403 naming the "forward" feature makes the fetch send the same codes again without forward
    // wants. Answering that second request completes the fetch successfully.
    void planWithoutForwardLinesAsksAgainWithout()
    {
        HeldSender held;
        IndicatorAsk ask;
        ask.codes = codes(2, 1, false, {});
        ask.forward["C-00"] = ForwardWant{ForwardAt::Target, {1, 2}};
        std::optional<MarketResult<std::vector<IndicatorBatch>>> result;
        fetchIndicatorBatches(held.sender(), ask, {}, [&result](const auto& r) { result = r; });
        // The first request carries the forward wants taken from ask.forward.
        QVERIFY(!(*held.held)[0].request.forward.empty());
        held.fail(0, {403, "forbidden", "plan", QJsonObject{{"feature", "forward"}}, {}});
        QCOMPARE(held.held->size(), size_t(2));
        QVERIFY((*held.held)[1].request.forward.empty());
        held.answer(1);
        QVERIFY(result && result->ok());
    }
};

// Returns the number of failed tests from qExec, so that main can add up the counts from all
// suites.
int runIndicatorFetchTests(int argc, char** argv)
{
    IndicatorFetchTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_indicator_fetch.moc"
