// The evaluation loads against a scripted service: the load key's 400 ms start, a newer key
// aborting the running load, the key frozen while a replay plays, a 429 that holds the same time
// frame until the pause ends, a failure of one time frame with the next going on, and the
// request each time frame sends (400 candles, no future, every lead drawn at the target).

#include "ForecastTests.h"
#include "tests/support/ScriptedTransport.h"
#include "ui/chart/forecast/EvaluationLoads.h"
#include "ui/core/AppEvents.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/net/RateLimitGate.h"
#include "ui/net/ServiceClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace talvo;
using namespace talvo::forecast;

namespace {

constexpr qint64 kBaseMs = 1'765'152'000'000; // 2025-12-08 00:00 UTC

struct Pipeline {
    testing::ScriptedTransport transport;
    core::ManualTimers timers{kBaseMs};
    core::MemoryLocalStore store;
    core::AppEvents events;
    net::RateLimitGate gate{timers};
    net::ServiceClient client{net::ServiceClientDeps{transport, timers, store, events, gate, net::BuildKind::Desktop,
                                                     QStringLiteral("http://127.0.0.1:8080/api/v1")}};
    EvaluationLoads loads{client, timers};

    QString query(int index, const QString& name) const
    {
        const QString path = transport.pathOf(index);
        return QUrlQuery(path.mid(path.indexOf(u'?') + 1)).queryItemValue(name, QUrl::FullyDecoded);
    }
    TfState state(market::TimeFrame tf) const
    {
        for (const TfResult& result : loads.results()) {
            if (result.tf == tf)
                return result.state;
        }
        return TfState::Waiting;
    }
};

market::LoaderCode codeOf(const char* name)
{
    market::LoaderCode code;
    code.code = QString::fromLatin1(name);
    code.predicts = true;
    return code;
}

EvaluationInputs inputsFor(std::vector<market::LoaderCode> codes, bool all = false)
{
    EvaluationInputs inputs;
    inputs.selected = true;
    inputs.analysis = true;
    inputs.instrument = QStringLiteral("BINANCE:BTCUSDT");
    inputs.tf = market::TimeFrame::M15;
    inputs.allTimeFrames = all;
    inputs.codes = std::move(codes);
    return inputs;
}

// Three 15m candles of DEMA-1a with lead 1 drawn at the target: 10 → 12 said 11, 12 → 11 said 13.
QJsonObject demaAnswer()
{
    QJsonArray t;
    for (int i = 0; i < 3; ++i)
        t.append(kBaseMs + i * 900'000);
    QJsonArray lead1{QJsonValue(), 11, 13};
    QJsonArray none{QJsonValue(), QJsonValue(), QJsonValue()};
    QJsonArray lines{lead1};
    QJsonArray k{1};
    for (int lead = 2; lead <= 14; ++lead) {
        k.append(lead);
        lines.append(none);
    }
    QJsonObject code{{"v", QJsonArray{10, 12, 11}}, {"fwd", QJsonObject{{"k", k}, {"v", lines}, {"final_to", 2}}}};
    return QJsonObject{{"t", t},
                       {"n_real", 3},
                       {"as_of", kBaseMs + 2'700'000},
                       {"mode", "current"},
                       {"ind", QJsonObject{{"DEMA-1a", code}}}};
}

const QByteArray kServerError = R"({"error":{"code":"internal","message":"boom"}})";

} // namespace

class EvaluationLoadsTest final : public QObject {
    Q_OBJECT

private slots:
    void startsAfter400msWithTheWholeLadder()
    {
        Pipeline p;
        QSignalSpy changed(&p.loads, &EvaluationLoads::changed);
        p.loads.follow(inputsFor({codeOf("DEMA-1a"), codeOf("FREQ-15min")}));
        QCOMPARE(p.loads.results().size(), size_t(1));
        QCOMPARE(p.state(market::TimeFrame::M15), TfState::Waiting);
        QCOMPARE(p.loads.pendingTimeFrame(), std::optional(market::TimeFrame::M15));
        p.timers.advance(399);
        QCOMPARE(p.transport.sentCount(), 0);
        p.timers.advance(1);
        QCOMPARE(p.transport.sentCount(), 1);
        QCOMPARE(p.state(market::TimeFrame::M15), TfState::Loading);
        QCOMPARE(p.query(0, QStringLiteral("count")), QStringLiteral("400"));
        QCOMPARE(p.query(0, QStringLiteral("future")), QStringLiteral("0"));
        QVERIFY(p.query(0, QStringLiteral("fan")).isEmpty());
        QVERIFY(p.query(0, QStringLiteral("at")).isEmpty());
        QVERIFY(p.query(0, QStringLiteral("fwd_at")).isEmpty()); // drawn at the target
        QCOMPARE(p.query(0, QStringLiteral("fwd")), QStringLiteral("DEMA-1a:1-14,FREQ-15min:0-14"));

        p.transport.answerJson(demaAnswer());
        QCOMPARE(p.state(market::TimeFrame::M15), TfState::Done);
        QVERIFY(!p.loads.pendingTimeFrame());
        const LeadStats& lead1 = p.loads.results().front().stats.at(QStringLiteral("DEMA-1a")).front();
        QCOMPARE(lead1.k, 1);
        QCOMPARE(lead1.n, 2);
        QCOMPARE(lead1.hits, 1);
        QCOMPARE(lead1.dir, 2);
        QVERIFY(changed.count() >= 3);

        // The same key again loads nothing; a refresh loads again.
        p.loads.follow(inputsFor({codeOf("DEMA-1a"), codeOf("FREQ-15min")}));
        p.timers.advance(1000);
        QCOMPARE(p.transport.sentCount(), 1);
        p.loads.refresh();
        p.timers.advance(400);
        QCOMPARE(p.transport.sentCount(), 2);
    }

    // A replay asks as of the end of its minute.
    void replayAsksAtTheMinutesEnd()
    {
        Pipeline p;
        EvaluationInputs inputs = inputsFor({codeOf("DEMA-1a")});
        inputs.replayMinuteMs = kBaseMs + 600'000;
        p.loads.follow(inputs);
        p.timers.advance(400);
        QCOMPARE(p.query(0, QStringLiteral("at")), QString::number(kBaseMs + 600'000 + 59'999));
    }

    void newerKeyAbortsTheRunningLoad()
    {
        Pipeline p;
        p.loads.follow(inputsFor({codeOf("DEMA-1a")}));
        p.timers.advance(400);
        QCOMPARE(p.transport.pendingCount(), 1);
        // Another code: the running request is aborted, the new load waits its 400 ms.
        p.loads.follow(inputsFor({codeOf("DEMA-1a"), codeOf("HULL-15min")}));
        QCOMPARE(p.transport.pendingCount(), 0);
        QCOMPARE(p.state(market::TimeFrame::M15), TfState::Waiting);
        // A newer key within the wait drops the pending start as well.
        p.timers.advance(200);
        p.loads.follow(inputsFor({codeOf("HULL-15min")}));
        p.timers.advance(399);
        QCOMPARE(p.transport.sentCount(), 1);
        p.timers.advance(1);
        QCOMPARE(p.transport.sentCount(), 2);
        QCOMPARE(p.query(1, QStringLiteral("codes")), QStringLiteral("HULL-15min"));
    }

    void frozenWhileAReplayPlaysAndWhileHidden()
    {
        Pipeline p;
        EvaluationInputs inputs = inputsFor({codeOf("DEMA-1a")});
        inputs.playing = true;
        inputs.replayMinuteMs = kBaseMs;
        p.loads.follow(inputs);
        inputs.replayMinuteMs = kBaseMs + 60'000; // the playing replay moves on
        p.loads.follow(inputs);
        p.timers.advance(1000);
        QCOMPARE(p.transport.sentCount(), 0);
        QVERIFY(p.loads.results().empty());
        inputs.playing = false; // it stops: the minute it stopped at is loaded
        inputs.selected = false;
        p.loads.follow(inputs);
        p.timers.advance(1000);
        QCOMPARE(p.transport.sentCount(), 0); // not while the tab is out of sight
        inputs.selected = true;
        p.loads.follow(inputs);
        p.timers.advance(400);
        QCOMPARE(p.transport.sentCount(), 1);
        QCOMPARE(p.query(0, QStringLiteral("at")), QString::number(kBaseMs + 60'000 + 59'999));
    }

    void nothingWithoutAnalysisOrItems()
    {
        Pipeline p;
        EvaluationInputs inputs = inputsFor({codeOf("DEMA-1a")});
        inputs.analysis = false;
        p.loads.follow(inputs);
        p.loads.follow(inputsFor({}));
        p.timers.advance(1000);
        QCOMPARE(p.transport.sentCount(), 0);
    }

    // "All": eight loads one after another; a 429 holds one time frame until the pause ends and
    // asks it again; a failure of another is reported and the next goes on.
    void allTimeFramesInTurnThroughA429AndAFailure()
    {
        Pipeline p;
        p.loads.follow(inputsFor({codeOf("DEMA-1a")}, true));
        QCOMPARE(p.loads.results().size(), size_t(8));
        p.timers.advance(400);
        QCOMPARE(p.transport.sentCount(), 1);
        QCOMPARE(p.query(0, QStringLiteral("tf")), QStringLiteral("1m"));
        p.transport.answerJson(demaAnswer());
        QCOMPARE(p.transport.sentCount(), 2);
        QCOMPARE(p.query(1, QStringLiteral("tf")), QStringLiteral("5m"));

        p.transport.answer(429, R"({"error":{"code":"rate_limited","message":"slow down"}})", {{"Retry-After", "3"}});
        QCOMPARE(p.state(market::TimeFrame::M5), TfState::Loading); // held, not failed
        p.timers.advance(2500);
        QCOMPARE(p.transport.sentCount(), 2);
        p.timers.advance(600);
        QCOMPARE(p.transport.sentCount(), 3);
        QCOMPARE(p.query(2, QStringLiteral("tf")), QStringLiteral("5m"));
        p.transport.answerJson(demaAnswer());
        QCOMPARE(p.state(market::TimeFrame::M5), TfState::Done);

        QCOMPARE(p.query(3, QStringLiteral("tf")), QStringLiteral("15m"));
        p.transport.answer(500, kServerError);
        QCOMPARE(p.state(market::TimeFrame::M15), TfState::Error);
        QCOMPARE(p.loads.results()[2].error->status(), 500);
        QCOMPARE(p.query(4, QStringLiteral("tf")), QStringLiteral("30m"));
        QCOMPARE(p.loads.pendingTimeFrame(), std::optional(market::TimeFrame::M30));
        for (int i = 4; i < 9; ++i)
            p.transport.answerJson(demaAnswer());
        QCOMPARE(p.transport.sentCount(), 9);
        QVERIFY(!p.loads.pendingTimeFrame());
        QCOMPARE(p.state(market::TimeFrame::D1), TfState::Done);
    }
};

int runEvaluationLoadsTests(int argc, char** argv)
{
    EvaluationLoadsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_evaluation_loads.moc"
