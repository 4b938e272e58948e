// The indicator definitions against the substitute service over the real transport: every route
// refuses a user who is not an administrator; a new version starts as a draft whose catch-up
// progresses as the service's clock moves, activation is refused before it has caught up and
// accepted after, and the user catalog then answers the new version; a new code becomes v1 and
// reaches the catalog only once active; each change is in the audit log.

#include "tests/support/DevServiceProcess.h"
#include "tests/support/LivePipeline.h"
#include "ui/admin/IndicatorDefinitions.h"
#include "ui/core/AppEvents.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/i18n/Localisation.h"
#include "ui/market/Instrument.h"
#include "ui/net/QtHttpTransport.h"
#include "ui/net/RateLimitGate.h"
#include "ui/net/ServiceClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace talvo;

namespace {

// One minute per request, since each call waits on the live service.
constexpr int kWaitMs = 60'000;
// One minute of the service's indicator clock, used to express the catch-up steps.
constexpr qint64 kMinuteMs = 60'000;

using Pipeline = testing::LivePipeline;

} // namespace

// An administrator and an ordinary user each have their own pipeline to the same service. The
// tests change shared service state in slot order. The version test leaves FREQ-15min's v2 active
// and v1 retired, and its audit checks rely on no activation having been logged before it.
class AdminIndicatorsIntegrationTest final : public QObject {
    Q_OBJECT

private:
    testing::DevServiceProcess m_service;
    std::unique_ptr<Pipeline> m_admin;
    std::unique_ptr<Pipeline> m_trader;

    // Body comes before query here, the opposite of the admin test's helper; a timeout becomes a
    // network failure.
    static net::RequestResult call(Pipeline& pipe, const QByteArray& method, const QString& path,
                                   std::optional<QJsonValue> body = {}, net::Query query = {})
    {
        std::optional<net::RequestResult> result;
        net::RequestOptions options;
        options.query = std::move(query);
        options.body = std::move(body);
        pipe.client.request(method, path, std::move(options), [&result](const net::RequestResult& r) { result = r; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, kWaitMs))
            return net::RequestResult::failure(net::RequestError::network(QStringLiteral("no answer")));
        return *result;
    }

    // Lists every version of every code. A failed request gives an empty list, so versionOf then
    // finds nothing.
    std::vector<admin::DefinitionVersion> versions()
    {
        const net::RequestResult list = call(*m_admin, "GET", QStringLiteral("/admin/indicators"));
        return list.ok() ? admin::definitionVersionsFromJson(list.value) : std::vector<admin::DefinitionVersion>{};
    }

    // Linear search over a freshly fetched list, so each call sees the service's current state.
    std::optional<admin::DefinitionVersion> versionOf(const QString& code, int number)
    {
        for (const admin::DefinitionVersion& each : versions()) {
            if (each.code == code && each.version == number)
                return each;
        }
        return std::nullopt;
    }

    // Moves the service's indicator clock; gives its new time.
    qint64 advance(qint64 ms)
    {
        // A missing answer gives 0, which callers check against as failure.
        const std::optional<QJsonObject> answer =
            m_service.postDev(QStringLiteral("/dev/indicators"), QJsonObject{{"advance_ms", double(ms)}});
        return answer ? static_cast<qint64>(answer->value("now_ms").toDouble()) : 0;
    }

    // Reads the catalog as the given pipeline's user sees it. A catalog that does not parse and a
    // code that is absent both give nullopt.
    std::optional<market::IndicatorDefinition> catalogEntry(Pipeline& pipe, const QString& code)
    {
        const auto catalog =
            market::indicatorCatalogFromJson(call(pipe, "GET", QStringLiteral("/indicators/catalog")).value);
        if (!catalog)
            return std::nullopt;
        const auto found = std::find_if(catalog->begin(), catalog->end(),
                                        [&code](const market::IndicatorDefinition& each) { return each.code == code; });
        return found == catalog->end() ? std::nullopt : std::optional(*found);
    }

    QJsonArray auditEntries(const QString& action)
    {
        // The body slot is nullopt because this helper takes the body before the query.
        return call(*m_admin, "GET", QStringLiteral("/admin/audit"), std::nullopt,
                    {{QStringLiteral("action"), action}, {QStringLiteral("limit"), 200}})
            .value.toObject()
            .value("entries")
            .toArray();
    }

private slots:
    void initTestCase()
    {
        i18n::setLocale(QStringLiteral("en"));
        QVERIFY(m_service.start());
        m_admin = std::make_unique<Pipeline>(m_service.baseUrl());
        m_trader = std::make_unique<Pipeline>(m_service.baseUrl());
        const QString adminToken = m_service.sessionToken(QStringLiteral("admin@talvo.dev"));
        const QString traderToken = m_service.sessionToken(QStringLiteral("trader@talvo.dev"));
        QVERIFY(!adminToken.isEmpty() && !traderToken.isEmpty());
        m_admin->client.credentials().setSessionToken(adminToken);
        m_trader->client.credentials().setSessionToken(traderToken);
    }

    void everyRouteRefusesANonAdministrator_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("list") << QByteArray("GET") << "/admin/indicators";
        QTest::newRow("draft") << QByteArray("POST") << "/admin/indicators";
        QTest::newRow("activation") << QByteArray("POST") << "/admin/indicators/1/activate";
        QTest::newRow("instruments") << QByteArray("GET") << "/admin/instruments";
    }

    void everyRouteRefusesANonAdministrator()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        // POST routes get a small body so the request is complete, yet the refusal must still be
        // 403.
        const std::optional<QJsonValue> body =
            method == "POST" ? std::optional<QJsonValue>(QJsonObject{{"code", "X"}}) : std::nullopt;
        const net::RequestResult refused = call(*m_trader, method, path, body);
        QVERIFY(refused.error);
        QCOMPARE(refused.error->status(), 403);
    }

    void aNewVersionCatchesUpThenReplacesTheActiveOne()
    {
        // Starts from the active v1, whose catalog precision is 1.
        const std::optional<admin::DefinitionVersion> base = versionOf(QStringLiteral("FREQ-15min"), 1);
        QVERIFY(base && base->isActive());
        const std::optional<market::IndicatorDefinition> before = catalogEntry(*m_trader, QStringLiteral("FREQ-15min"));
        QVERIFY(before && before->precision == 1);

        // The draft copies v1 and changes only the display, raising precision to 3.
        admin::DraftRequest draft = admin::DraftRequest::of(*base);
        draft.display = QJsonObject{{"group", "freq"}, {"precision", 3}};
        const net::RequestResult created = call(*m_admin, "POST", QStringLiteral("/admin/indicators"), draft.toJson());
        QVERIFY2(created.ok(), created.error ? qPrintable(created.error->api.message) : "");
        const std::optional<admin::DefinitionVersion> fresh = admin::definitionVersionFromJson(created.value);
        QVERIFY(fresh && fresh->isDraft());
        // A second version of an existing code is numbered 2 and starts as a draft with pending
        // catch-up entries.
        QCOMPARE(fresh->version, 2);
        QVERIFY(!fresh->catchUp.empty());
        QVERIFY(!admin::canActivate(*fresh));

        // Refused before it has caught up, and nothing changes.
        const QString activation = QStringLiteral("/admin/indicators/%1/activate").arg(fresh->id);
        net::RequestResult refused = call(*m_admin, "POST", activation);
        QVERIFY(refused.error);
        // 409 is the conflict the service gives while catch-up is unfinished.
        QCOMPARE(refused.error->status(), 409);

        // Some minutes on, the catch-up has moved but is not done everywhere.
        const admin::IndicatorInstruments instruments =
            admin::indicatorInstrumentsFromJson(call(*m_admin, "GET", QStringLiteral("/admin/instruments")).value);
        // Six minutes on, the first instrument must be more than 0.3 of the way but not done, and
        // the version as a whole still reads as behind.
        const qint64 later = advance(6 * kMinuteMs);
        QVERIFY(later > 0);
        std::optional<admin::DefinitionVersion> running = versionOf(QStringLiteral("FREQ-15min"), 2);
        QVERIFY(running);
        QCOMPARE(running->catchUp.size(), fresh->catchUp.size());
        const admin::CatchUpEntry& first = running->catchUp.front();
        const double fraction = admin::catchUpFraction(first, instruments.historyStart.value(first.instrument), later);
        QVERIFY2(fraction > 0.3 && fraction < 1, qPrintable(QString::number(fraction)));
        QVERIFY(!admin::canActivate(*running));
        QVERIFY(admin::catchUpSummary(*running).endsWith(QStringLiteral(" behind")));
        refused = call(*m_admin, "POST", activation);
        QCOMPARE(refused.error ? refused.error->status() : 0, 409);
        // The two refused attempts left no activation in the audit log.
        QVERIFY(auditEntries(QStringLiteral("indicator.activate")).isEmpty());

        // Caught up everywhere: activation is accepted and the catalog answers the new version.
        const qint64 done = advance(60 * kMinuteMs);
        running = versionOf(QStringLiteral("FREQ-15min"), 2);
        QVERIFY(running && admin::canActivate(*running));
        QCOMPARE(admin::catchUpText(running->catchUp.back(), std::nullopt, done), QStringLiteral("caught up"));
        const net::RequestResult accepted = call(*m_admin, "POST", activation);
        QVERIFY2(accepted.ok(), accepted.error ? qPrintable(accepted.error->api.message) : "");
        // Activating v2 retires v1, and the catalog then answers with the new precision of 3.
        QVERIFY(versionOf(QStringLiteral("FREQ-15min"), 2)->isActive());
        QVERIFY(versionOf(QStringLiteral("FREQ-15min"), 1)->isRetired());
        const std::optional<market::IndicatorDefinition> after = catalogEntry(*m_trader, QStringLiteral("FREQ-15min"));
        QVERIFY(after);
        QCOMPARE(after->precision, std::optional<int>(3));

        // Both changes are in the audit log with the caller's address.
        const QJsonArray creations = auditEntries(QStringLiteral("indicator.create"));
        QVERIFY(!creations.isEmpty());
        QCOMPARE(creations.first().toObject().value("target").toString(), QStringLiteral("indicator:") + fresh->id);
        // Audit entries record the caller's loopback address.
        QVERIFY(creations.first().toObject().value("ip").toString().contains(QStringLiteral("127.0.0.1")));
        const QJsonArray activations = auditEntries(QStringLiteral("indicator.activate"));
        // Exactly one activation: only the accepted attempt is recorded.
        QCOMPARE(activations.size(), 1);
        QCOMPARE(activations.first().toObject().value("data").toObject().value("version").toInt(), 2);
    }

    void aNewCodeReachesTheCatalogOnceActive()
    {
        // A code not yet known to the service: type FREQ, a 30-minute period, and an entitlement
        // group padded with spaces.
        const admin::DraftRequest draft{QStringLiteral("FREQ-30min"),
                                        QStringLiteral("FREQ"),
                                        30,
                                        QJsonObject{{"length", 21}},
                                        QJsonObject{{"futureInterval", 10}},
                                        QJsonObject{{"precision", 2}},
                                        QStringLiteral(" basic ")};
        const net::RequestResult created = call(*m_admin, "POST", QStringLiteral("/admin/indicators"), draft.toJson());
        QVERIFY(created.ok());
        const std::optional<admin::DefinitionVersion> fresh = admin::definitionVersionFromJson(created.value);
        QVERIFY(fresh && fresh->version == 1 && fresh->isDraft());
        // The service trims the entitlement group before storing it.
        QCOMPARE(fresh->entitlementGroup, QStringLiteral("basic"));

        // Another spelling of an existing code is refused.
        admin::DraftRequest clash = draft;
        // The same code in other letter case clashes with 409, so codes are compared without
        // regard to case.
        clash.code = QStringLiteral("freq-30MIN");
        const net::RequestResult refused = call(*m_admin, "POST", QStringLiteral("/admin/indicators"), clash.toJson());
        QCOMPARE(refused.error ? refused.error->status() : 0, 409);
        // The draft alone does not reach the catalog.
        QVERIFY(!catalogEntry(*m_trader, QStringLiteral("FREQ-30min")));

        // Sixty minutes finish the catch-up, so the activation on the next line is accepted.
        advance(60 * kMinuteMs);
        QVERIFY(call(*m_admin, "POST", QStringLiteral("/admin/indicators/%1/activate").arg(fresh->id)).ok());
        const std::optional<market::IndicatorDefinition> listed = catalogEntry(*m_trader, QStringLiteral("FREQ-30min"));
        QVERIFY(listed);
        QCOMPARE(listed->type, QStringLiteral("FREQ"));
        QCOMPARE(listed->periodMinutes, std::optional<double>(30));
        // Once active, the code appears with its type, period and precision and is marked as
        // predicting.
        QVERIFY(listed->hasPrediction);
        QCOMPARE(listed->precision, std::optional<int>(2));
    }

    // The pipelines are released explicitly at the end of the test case, before the service
    // process member goes away.
    void cleanupTestCase()
    {
        m_admin.reset();
        m_trader.reset();
    }
};

QTEST_MAIN(AdminIndicatorsIntegrationTest)
#include "tst_integration_admin_indicators.moc"
