// The market administration of the substitute service over the real transport: every route
// refuses a signed-in user who is not an administrator; a closure rule saved with the console's
// own rule body changes the closures the chart asks for, and deleting it brings them back; a
// pause and a new instrument show in the instrument list the chart's picker reads; every change
// lands in the audit log with the caller's address.

#include "tests/support/DevServiceProcess.h"
#include "tests/support/LivePipeline.h"
#include "ui/admin/CalendarRules.h"
#include "ui/admin/ClosureTimeline.h"
#include "ui/admin/InstrumentRules.h"
#include "ui/core/AppEvents.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/market/MarketApi.h"
#include "ui/net/QtHttpTransport.h"
#include "ui/net/RateLimitGate.h"
#include "ui/net/ServiceClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <memory>

using namespace talvo;

namespace {

// Upper bound for each wait on the service; a request with no answer in this time is treated as
// failed by the helpers below.
constexpr int kWaitMs = 60'000;
// One day in milliseconds, 24 × 3600 × 1000, used to step through the days of a closure range.
constexpr qint64 kDayMs = 86'400'000;

using Pipeline = testing::LivePipeline;

// Returns the first object whose string field equals value, or an empty object when none matches;
// callers then derive an id and check it for emptiness.
QJsonObject findBy(const QJsonArray& list, const char* field, const QString& value)
{
    for (const QJsonValue& each : list) {
        if (each.toObject().value(QLatin1String(field)).toString() == value)
            return each.toObject();
    }
    return {};
}

} // namespace

// The service process and both clients live for the whole test case, so the slots share the
// service's state in the order Qt Test runs them. The closure rule is deleted and the pause
// reverted within their slots, while the added instrument stays.
class AdminMarketIntegrationTest final : public QObject {
    Q_OBJECT

private:
    testing::DevServiceProcess m_service;
    // Two clients on the same service, each with its own credentials, so one carries the
    // administrator's session and the other a plain user's.
    std::unique_ptr<Pipeline> m_admin;
    std::unique_ptr<Pipeline> m_trader;

    // Sends one request and blocks until its callback fires: QTest::qWaitFor keeps the event loop
    // running, which lets the transport deliver the reply into the captured optional. On timeout
    // it returns a network failure instead, so callers always get a result to inspect.
    static net::RequestResult call(Pipeline& pipe, const QByteArray& method, const QString& path, net::Query query = {},
                                   std::optional<QJsonValue> body = {})
    {
        std::optional<net::RequestResult> result;
        net::RequestOptions options;
        options.query = std::move(query);
        options.body = std::move(body);
        // The callback captures result by reference; the function does not return before the wait
        // ends.
        pipe.client.request(method, path, std::move(options), [&result](const net::RequestResult& r) { result = r; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, kWaitMs))
            return net::RequestResult::failure(net::RequestError::network(QStringLiteral("no answer")));
        return *result;
    }

    // The chart's own calendar request for the instrument.
    std::vector<market::Closure> chartClosures(const QString& canonical, qint64 fromMs, qint64 toMs)
    {
        // Goes through market::fetchCalendar with the trader's client, the call the chart makes,
        // rather than an admin route, so the test sees what a user's chart would see.
        std::optional<market::MarketResult<std::vector<market::Closure>>> result;
        market::fetchCalendar(m_trader->client, canonical, fromMs, toMs, net::AbortSignal(),
                              [&result](const auto& answer) { result = answer; });
        // A timeout or an error answer yields an empty list, the same as an answer with no
        // closures.
        if (!QTest::qWaitFor([&] { return result.has_value(); }, kWaitMs) || !result->ok())
            return {};
        return *result->value;
    }

    // The list the chart's instrument picker reads.
    std::vector<market::Instrument> pickerInstruments()
    {
        std::optional<market::MarketResult<std::vector<market::Instrument>>> result;
        market::fetchInstruments(m_trader->client, net::AbortSignal(),
                                 [&result](const auto& answer) { result = answer; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, kWaitMs) || !result->ok())
            return {};
        return *result->value;
    }

    // Linear search of the picker list by canonical name; nullopt when the instrument is absent.
    std::optional<market::Instrument> pickerInstrument(const QString& canonical)
    {
        for (const market::Instrument& instrument : pickerInstruments()) {
            if (instrument.canonical == canonical)
                return instrument;
        }
        return std::nullopt;
    }

    // Audit entries filtered to one action, at most 200 of them; the checks look only at whether
    // the array is empty or at its first entry.
    QJsonArray auditOf(const QString& action)
    {
        return call(*m_admin, "GET", QStringLiteral("/admin/audit"),
                    {{QStringLiteral("action"), action}, {QStringLiteral("limit"), 200}})
            .value.toObject()
            .value("entries")
            .toArray();
    }

private slots:
    void initTestCase()
    {
        // The service must be running before its base URL and session tokens can be read.
        QVERIFY(m_service.start());
        m_admin = std::make_unique<Pipeline>(m_service.baseUrl());
        m_trader = std::make_unique<Pipeline>(m_service.baseUrl());
        // Tokens are minted by the service process for seeded accounts rather than through sign-in
        // screens, so this test needs no widgets.
        const QString adminToken = m_service.sessionToken(QStringLiteral("admin@talvo.dev"));
        const QString traderToken = m_service.sessionToken(QStringLiteral("trader@talvo.dev"));
        QVERIFY(!adminToken.isEmpty() && !traderToken.isEmpty());
        m_admin->client.credentials().setSessionToken(adminToken);
        m_trader->client.credentials().setSessionToken(traderToken);
    }

    // One row per admin market route; each row expects 403 whatever id its path holds.
    void everyMarketRouteRefusesANonAdministrator_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("sources") << QByteArray("GET") << "/admin/sources";
        QTest::newRow("source change") << QByteArray("PATCH") << "/admin/sources/1";
        QTest::newRow("calendars") << QByteArray("GET") << "/admin/calendars";
        QTest::newRow("rule") << QByteArray("POST") << "/admin/calendars/4/rules";
        QTest::newRow("rule delete") << QByteArray("DELETE") << "/admin/calendars/5/rules/6";
        QTest::newRow("closures") << QByteArray("GET") << "/admin/calendars/4/closures";
        QTest::newRow("groups") << QByteArray("GET") << "/admin/groups";
        QTest::newRow("nodes") << QByteArray("GET") << "/admin/nodes";
        QTest::newRow("instruments") << QByteArray("GET") << "/admin/instruments";
        QTest::newRow("instrument add") << QByteArray("POST") << "/admin/instruments";
        QTest::newRow("instrument change") << QByteArray("PATCH") << "/admin/instruments/9";
        QTest::newRow("backfill") << QByteArray("POST") << "/admin/instruments/9/backfill";
        QTest::newRow("gaps") << QByteArray("GET") << "/admin/gaps";
    }

    void everyMarketRouteRefusesANonAdministrator()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        const net::RequestResult refused =
            call(*m_trader, method, path, {},
                 method == "GET" || method == "DELETE" ? std::nullopt
                                                       : std::optional<QJsonValue>(QJsonObject{{"status", "paused"}}));
        // Verifying error first guards the dereference on the next line.
        QVERIFY(refused.error);
        QCOMPARE(refused.error->status(), 403);
    }

    void aClosureRuleChangesTheChartsClosures()
    {
        const QString btc = QStringLiteral("BINANCE:BTCUSDT");
        const QJsonArray instruments = call(*m_admin, "GET", QStringLiteral("/admin/instruments")).value.toArray();
        const QJsonObject instrument = findBy(instruments, "canonical", btc);
        // The rule is written to the calendar this instrument uses, so the chart's request for the
        // instrument should reflect it.
        const QString calendarId = admin::idText(instrument.value("calendar_id"));
        QVERIFY(!calendarId.isEmpty());
        // previewWindowAt gives the span the console previews; the loop below only holds if that
        // span starts at a UTC midnight and covers seven days.
        const admin::PreviewWindow window = admin::previewWindowAt(QDateTime::currentMSecsSinceEpoch());
        QVERIFY(chartClosures(btc, window.fromMs, window.toMs).empty()); // open around the clock

        // A daily closure 22:00–23:00 in the calendar's zone (UTC), saved as the rule dialog does.
        admin::ClosureRule rule = admin::newClosureRule();
        rule.kind = QStringLiteral("daily");
        rule.fromTime = QStringLiteral("22:00");
        rule.toTime = QStringLiteral("23:00");
        rule.note = QStringLiteral("Maintenance");
        // ruleBody is the dialog's own encoder; a null body means the console rejected the rule
        // before sending.
        const admin::RuleBody body = admin::ruleBody(rule);
        QVERIFY(body.body);
        const net::RequestResult created =
            call(*m_admin, "POST", QStringLiteral("/admin/calendars/%1/rules").arg(calendarId), {}, *body.body);
        QVERIFY2(created.ok(), qPrintable(created.error ? created.error->api.message : QString()));
        // Kept for the delete at the end, which removes exactly this rule so the calendar returns
        // to no closures.
        const QString ruleId = admin::idText(created.value.toObject().value("id"));

        const std::vector<market::Closure> closures = chartClosures(btc, window.fromMs, window.toMs);
        // One closure per day of the window.
        QCOMPARE(int(closures.size()), 7);
        for (int day = 0; day < 7; ++day) {
            // Closures come in seconds, the window in milliseconds. For day 2 the start must be
            // fromMs + 2 × 86'400'000 + 22 × 3'600'000, that is fromMs + 252'000'000, and each
            // closure lasts 3600 s, the hour from 22:00 to 23:00.
            QCOMPARE(closures[day].from * 1000, window.fromMs + day * kDayMs + 22 * 3'600'000);
            QCOMPARE(closures[day].to - closures[day].from, 3600);
        }
        // The console's preview asks the same closures.
        const QJsonArray preview =
            call(*m_admin, "GET", QStringLiteral("/admin/calendars/%1/closures").arg(calendarId),
                 {{QStringLiteral("from"), double(window.fromMs)}, {QStringLiteral("to"), double(window.toMs)}})
                .value.toObject()
                .value("closures")
                .toArray();
        // The console's preview endpoint takes from and to in milliseconds as numbers and must
        // count the same seven closures.
        QCOMPARE(preview.size(), 7);
        const QJsonArray logged = auditOf(QStringLiteral("calendar.rule.create"));
        QVERIFY(!logged.isEmpty());
        // The first entry is expected to be this creation, made by the administrator over
        // loopback, with an actor carrying the admin: prefix.
        QCOMPARE(logged.first().toObject().value("ip").toString(), QStringLiteral("127.0.0.1"));
        QVERIFY(logged.first().toObject().value("actor").toString().startsWith(QStringLiteral("admin:")));

        // A one-off rule without its end is refused by the service too.
        QJsonObject once = *body.body;
        // Starts from the valid daily body and turns it into a one-off with only a start date, so
        // the 400 comes from the missing end rather than from another field.
        once.insert("kind", "once");
        once.insert("from_date", "2027-01-01");
        QCOMPARE(call(*m_admin, "POST", QStringLiteral("/admin/calendars/%1/rules").arg(calendarId), {}, once)
                     .error->status(),
                 400);

        // Deleting the rule must return the window to no closures and log its own audit action.
        QVERIFY(call(*m_admin, "DELETE", QStringLiteral("/admin/calendars/%1/rules/%2").arg(calendarId, ruleId)).ok());
        QVERIFY(chartClosures(btc, window.fromMs, window.toMs).empty());
        QVERIFY(!auditOf(QStringLiteral("calendar.rule.delete")).isEmpty());
    }

    void theWeekendCalendarKeepsItsClosures()
    {
        // The seeded weekend calendar closes from Saturday 00:00 to Monday 00:00 UTC.
        const qint64 monday = 1'799'625'600'000; // 2027-01-11 00:00 UTC
        // A fourteen-day range from a Monday midnight holds two weekends.
        const std::vector<market::Closure> closures =
            chartClosures(QStringLiteral("BINANCE:SOLUSDT"), monday, monday + 14 * kDayMs);
        // Two closures come back: Saturday (day 5) to Monday (day 7), and Saturday (day 12) to
        // Monday (day 14), the second ending exactly at the range end.
        QCOMPARE(int(closures.size()), 2);
        // The first closure runs from 5 × 86'400'000 ms to 7 × 86'400'000 ms after the Monday, two
        // whole days.
        QCOMPARE(closures[0].from * 1000, monday + 5 * kDayMs);
        QCOMPARE(closures[0].to * 1000, monday + 7 * kDayMs);
    }

    void aPauseAndANewInstrumentShowInThePicker()
    {
        const QString eth = QStringLiteral("BINANCE:ETHUSDT");
        const QJsonObject instrument =
            findBy(call(*m_admin, "GET", QStringLiteral("/admin/instruments")).value.toArray(), "canonical", eth);
        // The admin list gives the numeric id the PATCH route needs; the picker knows only the
        // canonical name.
        const QString id = admin::idText(instrument.value("id"));
        QCOMPARE(pickerInstrument(eth)->status, QStringLiteral("active"));
        // The same pause the console sends; the picker list, read with the trader's client, must
        // show it straight away.
        QVERIFY(
            call(*m_admin, "PATCH", QStringLiteral("/admin/instruments/") + id, {}, QJsonObject{{"status", "paused"}})
                .ok());
        QCOMPARE(pickerInstrument(eth)->status, QStringLiteral("paused"));
        const QJsonObject paused =
            findBy(call(*m_admin, "GET", QStringLiteral("/admin/instruments")).value.toArray(), "canonical", eth);
        QCOMPARE(paused.value("status").toString(), QStringLiteral("paused"));
        QVERIFY(!auditOf(QStringLiteral("instrument.update")).isEmpty());
        // Set back to active so the instrument is as seeded again.
        QVERIFY(
            call(*m_admin, "PATCH", QStringLiteral("/admin/instruments/") + id, {}, QJsonObject{{"status", "active"}})
                .ok());
        QCOMPARE(pickerInstrument(eth)->status, QStringLiteral("active"));

        // A new instrument, sent as the add dialog sends it.
        const QJsonArray sources = call(*m_admin, "GET", QStringLiteral("/admin/sources")).value.toArray();
        const QJsonArray calendars = call(*m_admin, "GET", QStringLiteral("/admin/calendars")).value.toArray();
        const QJsonArray groups = call(*m_admin, "GET", QStringLiteral("/admin/groups")).value.toArray();
        // The new instrument is attached to this source by id, and to whichever calendar and group
        // the service lists first.
        const QJsonObject binance = findBy(sources, "code", QStringLiteral("BINANCE"));
        admin::InstrumentDraft draft;
        draft.sourceId = binance.value("id");
        draft.sourceCode = QStringLiteral("BINANCE");
        // Lower case with a trailing space, as a user might type; the lookup under the upper-case
        // canonical name below shows it ends up trimmed and upper-cased between instrumentBody and
        // the service.
        draft.symbol = QStringLiteral("dogeusdt ");
        draft.base = QStringLiteral("doge");
        draft.quote = QStringLiteral("usdt");
        draft.priceDecimals = 5;
        draft.calendarId = calendars.first().toObject().value("id");
        draft.groupId = groups.first().toObject().value("id");
        draft.historyFrom = QStringLiteral("2026-01-01T00:00");
        draft.displayZone = QStringLiteral("Asia/Tokyo");
        // instrumentBody is the add dialog's encoder; it yields no body when the draft fails its
        // checks.
        const admin::FormBody body = admin::instrumentBody(draft);
        QVERIFY(body.body);
        const net::RequestResult added = call(*m_admin, "POST", QStringLiteral("/admin/instruments"), {}, *body.body);
        QVERIFY2(added.ok(), qPrintable(added.error ? added.error->api.message : QString()));
        const std::optional<market::Instrument> doge = pickerInstrument(QStringLiteral("BINANCE:DOGEUSDT"));
        QVERIFY(doge);
        QCOMPARE(doge->status, QStringLiteral("active"));
        QCOMPARE(doge->priceDecimals, 5);
        // displayTz is optional in the picker's record; value_or turns an absent zone into an
        // empty string so the compare fails plainly.
        QCOMPARE(doge->displayTz.value_or(QString()), QStringLiteral("Asia/Tokyo"));
        // The same one again is refused.
        QCOMPARE(call(*m_admin, "POST", QStringLiteral("/admin/instruments"), {}, *body.body).error->status(), 409);
        QVERIFY(!auditOf(QStringLiteral("instrument.create")).isEmpty());
    }
};

// A QCoreApplication is enough here, since this test shows no widgets.
QTEST_GUILESS_MAIN(AdminMarketIntegrationTest)
#include "tst_integration_admin_market.moc"
