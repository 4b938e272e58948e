// The substitute service's market routes behind sign-in and the plan: 401 without a live
// session, 403 for what the plan lacks (with the feature named), the plan's days of history,
// and the order book's grid coarsened by `min_step`.

#include "devservice/MarketAccess.h"
#include "devservice/MarketBook.h"
#include "tests/support/DevServiceProcess.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using namespace talvo::devservice;
using talvo::testing::DevServiceProcess;

namespace {

// One day in milliseconds, used for the plan-day arithmetic below.
constexpr qint64 kDayMs = 86'400'000;

// Builds a DevUser from a features object (feature name to list of scopes), a number of visible
// days and a role. A `viewDays` of 0 is what the tests use for a plan without a day limit.
DevUser userWith(QJsonObject features, int viewDays = 0, QString role = QStringLiteral("user"))
{
    DevUser user;
    user.role = std::move(role);
    user.features = std::move(features);
    user.viewDays = viewDays;
    return user;
}

// Pulls `error.details.feature` out of a refusal's JSON body. An empty optional, meaning nothing
// was refused, gives an undefined value whose string is empty.
QJsonValue featureOf(const std::optional<DevReply>& reply)
{
    if (!reply)
        return QJsonValue();
    return QJsonDocument::fromJson(reply->body)
        .object()
        .value("error")
        .toObject()
        .value("details")
        .toObject()
        .value("feature");
}

} // namespace

class MarketAccessTest final : public QObject {
    Q_OBJECT

private:
    // One HTTP answer. A timed-out request leaves status 0 and a null body, so any comparison
    // against it fails instead of hanging.
    struct Answer {
        int status = 0;
        QJsonDocument body;
        QString code() const { return body.object().value("error").toObject().value("code").toString(); }
        QString feature() const
        {
            return body.object().value("error").toObject().value("details").toObject().value("feature").toString();
        }
    };

    // Sends a GET to the running service and waits up to 10 seconds for `finished`. The
    // Authorization header is added only for a non-empty token, which lets a row test the
    // missing-header case. The unique_ptr deletes the reply when the call returns.
    Answer get(const QString& pathAndQuery, const QString& token)
    {
        QNetworkRequest request(QUrl(m_service.baseUrl() + pathAndQuery));
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        std::unique_ptr<QNetworkReply> reply(m_network.get(request));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!finished.wait(10000))
            return {};
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                QJsonDocument::fromJson(reply->readAll())};
    }

    // The service process is started once in initTestCase and shared by every slot, so state a
    // test leaves behind is seen by the next one.
    DevServiceProcess m_service;
    QNetworkAccessManager m_network;
    // Caches one session token per e-mail so each user signs in once for the whole test case.
    QMap<QString, QString> m_tokens; // by e-mail

    // Creates the session lazily on first use and then returns the cached token.
    QString tokenOf(const QString& email)
    {
        if (!m_tokens.contains(email))
            m_tokens.insert(email, m_service.sessionToken(email));
        return m_tokens.value(email);
    }

private slots:
    void initTestCase() { QVERIFY(m_service.start()); }

    // One row per market route. Each route must refuse missing, unknown and expired sessions and a
    // user without the `web` feature, and answer a signed-in plan user.
    void everyMarketRouteNeedsALiveSession_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("instruments") << "/instruments";
        QTest::newRow("catalog") << "/indicators/catalog";
        QTest::newRow("candles") << "/candles?instrument=BINANCE:BTCUSDT&tf=1m&count=5";
        QTest::newRow("live minute") << "/candles/live?instrument=BINANCE:BTCUSDT";
        QTest::newRow("indicators") << "/indicators?instrument=BINANCE:BTCUSDT&tf=1m&codes=DEMA-1a&count=5";
        QTest::newRow("heatmap") // older than the history: empty, but answered
            << "/orderbook/heatmap?instrument=BINANCE:BTCUSDT&tf=1m&from=1780000000000&to=1780000060000";
        QTest::newRow("coverage") << "/instruments/BINANCE:BTCUSDT/coverage";
        QTest::newRow("calendar") << "/instruments/BINANCE:BTCUSDT/calendar?from=0&to=86400000";
    }

    // Checks in order: no header gives 401 `unauthenticated`; an unknown token gives 401; an
    // expired session gives 401 `session_expired`; a user without a plan gives 403 naming `web`;
    // and a plan user gets 200.
    void everyMarketRouteNeedsALiveSession()
    {
        QFETCH(QString, path);
        const Answer missing = get(path, {});
        QCOMPARE(missing.status, 401);
        QCOMPARE(missing.code(), QStringLiteral("unauthenticated"));
        const Answer unknown = get(path, QStringLiteral("not-a-token"));
        QCOMPARE(unknown.status, 401);
        // The expired token is made directly rather than through tokenOf, so the cached live token
        // for the same e-mail is not replaced.
        const Answer expired = get(path, m_service.sessionToken(QStringLiteral("trader@talvo.dev"), 0));
        QCOMPARE(expired.status, 401);
        QCOMPARE(expired.code(), QStringLiteral("session_expired"));
        const Answer noPlan = get(path, tokenOf(QStringLiteral("free@talvo.dev")));
        QCOMPARE(noPlan.status, 403);
        QCOMPARE(noPlan.feature(), QStringLiteral("web"));
        QCOMPARE(get(path, tokenOf(QStringLiteral("trader@talvo.dev"))).status, 200);
    }

    // Over HTTP: what a Core plan (basic indicators, no forward lines, no order book) and a
    // Pro plan (no forward analysis) are refused, and what they are not.
    void planLimitsOverHttp_data()
    {
        // Each row gives the user, the request, the expected status and, for a 403, the feature
        // the refusal must name (empty otherwise).
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("feature");
        // Codes are appended to this prefix, and some rows add `fwd` and `fwd_at` parameters after
        // them.
        const QString indicators = QStringLiteral("/indicators?instrument=BINANCE:BTCUSDT&tf=15m&count=20&codes=");
        QTest::newRow("core: basic codes") << "kereskedo@talvo.dev" << indicators + "DEMA-1a,FREQ-15min" << 200 << "";
        QTest::newRow("core: a fractal code")
            << "kereskedo@talvo.dev" << indicators + "DEMA-1a,FDEMA-1a" << 403 << "indicators";
        QTest::newRow("core: forward lines")
            << "kereskedo@talvo.dev" << indicators + "FREQ-15min&fwd=FREQ-15min:1-2" << 403 << "forward";
        QTest::newRow("core: order book")
            << "kereskedo@talvo.dev"
            << "/orderbook/heatmap?instrument=BINANCE:BTCUSDT&tf=1m&from=0&to=60000" << 403 << "orderbook";
        QTest::newRow("pro: forward lines")
            << "trader@talvo.dev" << indicators + "FREQ-15min&fwd=FREQ-15min:1-2" << 200 << "";
        QTest::newRow("pro: forecast-time lines")
            << "trader@talvo.dev" << indicators + "FREQ-15min&fwd=FREQ-15min:1-2&fwd_at=forecast" << 403
            << "forward_analysis";
        QTest::newRow("vevez: forecast-time lines")
            << "elemzo@talvo.dev" << indicators + "FREQ-15min&fwd=FREQ-15min:1-2&fwd_at=forecast" << 200 << "";
        QTest::newRow("max: forecast-time lines")
            << "admin@talvo.dev" << indicators + "FREQ-15min&fwd=FREQ-15min:1-2&fwd_at=forecast" << 200 << "";
    }

    // The error code and the named feature are checked only for refusals. An allowed request needs
    // only its status.
    void planLimitsOverHttp()
    {
        QFETCH(QString, email);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, feature);
        const Answer answer = get(path, tokenOf(email));
        QCOMPARE(answer.status, status);
        if (status == 403) {
            QCOMPARE(answer.code(), QStringLiteral("forbidden"));
            QCOMPARE(answer.feature(), feature);
        }
    }

    // The catalog a user receives depends on the plan: Core lacks the fractal family that Pro
    // lists, and Pro lists more codes in all.
    void catalogListsThePlansFamilies()
    {
        // Collects the `code` field of every entry in the catalog's JSON array for one user.
        const auto codesOf = [this](const QString& email) {
            QStringList codes;
            for (const QJsonValue& item : get(QStringLiteral("/indicators/catalog"), tokenOf(email)).body.array())
                codes << item.toObject().value("code").toString();
            return codes;
        };
        const QStringList core = codesOf(QStringLiteral("kereskedo@talvo.dev"));
        const QStringList pro = codesOf(QStringLiteral("trader@talvo.dev"));
        QVERIFY(core.contains(QStringLiteral("DEMA-1a")) && !core.contains(QStringLiteral("MFRACTAL-1")));
        QVERIFY(pro.contains(QStringLiteral("MFRACTAL-1")) && pro.size() > core.size());
    }

    // Builds access rules directly, without HTTP, from a features object and a role, with the
    // expected answer for chart, fractal indicators, replay and order book.
    void accessRules_data()
    {
        QTest::addColumn<QJsonObject>("features");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("chart");
        QTest::addColumn<bool>("fractal");
        QTest::addColumn<bool>("replay");
        QTest::addColumn<bool>("book");
        // A Core-like grant: chart on the web and only the `basic` indicator scope.
        const QJsonObject web{{"web", QJsonArray{"chart"}}, {"indicators", QJsonArray{"basic"}}};
        QTest::newRow("no features") << QJsonObject{} << "user" << false << false << false << false;
        QTest::newRow("an empty scope list grants nothing")
            << QJsonObject{{"web", QJsonArray{}}} << "user" << false << false << false << false;
        QTest::newRow("core chart") << web << "user" << true << false << false << false;
        QTest::newRow("every scope") << QJsonObject{{"web", QJsonArray{"chart"}},
                                                    {"indicators", QJsonArray{"*"}},
                                                    {"history", QJsonArray{"replay"}},
                                                    {"orderbook", QJsonArray{"heatmap"}}}
                                     << "user" << true << true << true << true;
        QTest::newRow("an administrator sees everything") << QJsonObject{} << "admin" << true << true << true << true;
    }

    // Each refuse method returns an optional refusal, where empty means allowed; that is why they
    // are negated before comparing with the expected grant. When replay is refused, the refusal
    // must name the `history` feature.
    void accessRules()
    {
        QFETCH(QJsonObject, features);
        QFETCH(QString, role);
        QFETCH(bool, chart);
        QFETCH(bool, fractal);
        QFETCH(bool, replay);
        QFETCH(bool, book);
        const DevUser user = userWith(features, 0, role);
        const MarketAccess access(user);
        QCOMPARE(!access.refuseChart(), chart);
        QCOMPARE(access.includesType(QStringLiteral("mfractal")), fractal);
        QCOMPARE(!access.refuseReplay(), replay);
        QCOMPARE(!access.refuseBook(QStringLiteral("BINANCE:BTCUSDT")), book);
        if (!replay)
            QCOMPARE(featureOf(access.refuseReplay()).toString(), QStringLiteral("history"));
    }

    // `now` is day 100 plus 5 hours. A 30-day plan sees from the start of day 70, because whole
    // days are counted back from the start of today and the 5 hours are dropped.
    void planDaysCutTheVisibleHistory()
    {
        const qint64 now = 100 * kDayMs + 5 * 3'600'000;
        const qint64 history = 10 * kDayMs;
        const DevUser month = userWith({}, 30);
        QCOMPARE(MarketAccess(month).visibleFromMs(history, now), 70 * kDayMs); // whole days back from today
        // When the history itself starts later than the plan's cut, the later history start wins.
        QCOMPARE(MarketAccess(month).visibleFromMs(80 * kDayMs, now), 80 * kDayMs);
        // A plan with 0 days and the admin role both leave the visible range at the history start.
        QCOMPARE(MarketAccess(userWith({}, 0)).visibleFromMs(history, now), history);
        QCOMPARE(MarketAccess(userWith({}, 30, QStringLiteral("admin"))).visibleFromMs(history, now), history);

        // A start one day before the plan's cut is refused with 403, and the message names the
        // plan's days and the asked start. The cut itself (day 70) is accepted.
        const auto refusal = MarketAccess(month).refuseOlderThanPlan(69 * kDayMs, now);
        QVERIFY(refusal);
        QCOMPARE(refusal->status, 403);
        QVERIFY(refusal->body.contains("your plan shows the last 30 days; 1970-03-11 starts earlier"));
        QVERIFY(!MarketAccess(month).refuseOlderThanPlan(70 * kDayMs, now));
        // With no day limit, even a start before the history is not refused; the answer is simply
        // empty.
        QVERIFY(!MarketAccess(userWith({}, 0)).refuseOlderThanPlan(0, now)); // older than the history: empty
    }

    // Replay begins strictly past two minutes: 120000 ms ago is still live, while 120001 ms ago is
    // replay.
    void replayIsAnAtOlderThanTwoMinutes()
    {
        const qint64 now = 1'000'000'000;
        QVERIFY(!isReplayMinute(now - 60'000, now)); // the live window's own as-of minute
        QVERIFY(!isReplayMinute(now - 120'000, now));
        QVERIFY(isReplayMinute(now - 120'001, now));
    }

    // A coarser grid sums whole rows of the book's own step and keeps every quantity.
    void minStepCoarsensTheGrid()
    {
        // Three candles a minute apart that differ only in their third field, fed to the book
        // model of the first default instrument.
        const InstrumentSpec spec = defaultInstruments().front();
        std::vector<Candle> candles;
        for (int i = 0; i < 3; ++i)
            candles.push_back({i * 60'000, 100, 101.0 + i, 99, 100.5, 5, true});
        // Without `min_step` the heatmap uses the book's own step, which the coarse cases below
        // are measured against.
        const QJsonObject own = orderBookHeatmap(spec, candles);
        const double step = own.value("step").toDouble();
        QVERIFY(step > 0);
        // A minimum finer than the book's own step leaves the answer identical to the default.
        QCOMPARE(orderBookHeatmap(spec, candles, step / 2), own); // finer than the book: its own step

        // A minimum of 2.5 steps is rounded up to a whole multiple of the own step, so the coarse
        // step is 3 steps.
        const QJsonObject coarse = orderBookHeatmap(spec, candles, step * 2.5);
        const double coarseStep = coarse.value("step").toDouble();
        QCOMPARE(coarseStep, step * 3);
        const double price0 = coarse.value("price0").toDouble();
        QVERIFY(price0 <= own.value("price0").toDouble());
        // In own-step units, the coarse grid's first row falls on a multiple of 3. The first row
        // also starts at or below the own grid's first row.
        QCOMPARE(std::fmod(std::round(price0 / step), 3.0), 0.0); // rows on multiples of the coarse step
        // Sums one column of quantities so each time column can be compared between grids.
        const auto total = [](const QJsonValue& column) {
            double sum = 0;
            for (const QJsonValue& q : column.toArray())
                sum += q.toDouble();
            return sum;
        };
        // For each of the three columns, the bid and ask totals must match the own grid within
        // 0.01, since coarsening only merges rows.
        for (int c = 0; c < 3; ++c) {
            QVERIFY(qAbs(total(coarse.value("bid").toArray().at(c)) - total(own.value("bid").toArray().at(c))) < 0.01);
            QVERIFY(qAbs(total(coarse.value("ask").toArray().at(c)) - total(own.value("ask").toArray().at(c))) < 0.01);
        }
        // Merging rows must leave fewer rows in a column than the own grid has.
        QVERIFY(coarse.value("bid").toArray().at(0).toArray().size() <
                own.value("bid").toArray().at(0).toArray().size());
    }

    // Over HTTP, a `min_step` of exactly 4 own steps is kept as it is, and a negative `min_step`
    // is refused with 400. The window covers the last 20 hours of hourly columns.
    void minStepOverHttp()
    {
        const QString token = tokenOf(QStringLiteral("trader@talvo.dev"));
        const QString path = QStringLiteral("/orderbook/heatmap?instrument=BINANCE:BTCUSDT&tf=1h&from=%1&to=%2")
                                 .arg(QDateTime::currentMSecsSinceEpoch() - 20 * 3'600'000)
                                 .arg(QDateTime::currentMSecsSinceEpoch());
        const Answer own = get(path, token);
        QCOMPARE(own.status, 200);
        const double step = own.body.object().value("step").toDouble();
        QVERIFY(step > 0);
        const Answer coarse = get(path + QStringLiteral("&min_step=%1").arg(step * 4), token);
        QCOMPARE(coarse.status, 200);
        QCOMPARE(coarse.body.object().value("step").toDouble(), step * 4);
        QCOMPARE(get(path + QStringLiteral("&min_step=-1"), token).status, 400);
    }
};

int runMarketAccessTests(int argc, char** argv)
{
    MarketAccessTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_market_access.moc"
