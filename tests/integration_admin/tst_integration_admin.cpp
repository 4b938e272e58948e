// The administration endpoints of the substitute service over the real transport: every admin
// route refuses a signed-in user who is not an administrator; the overview counts what the audit
// log records; the audit log pages with opaque cursors and filters; and a setting edited through
// the console's own save path shows in the settings list and in the audit log.

#include "tests/support/DevServiceProcess.h"
#include "tests/support/LivePipeline.h"
#include "ui/admin/AdminFormat.h"
#include "ui/admin/AuditSection.h"
#include "ui/admin/SettingsSection.h"
#include "ui/core/AppEvents.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/net/QtHttpTransport.h"
#include "ui/net/RateLimitGate.h"
#include "ui/net/ServiceClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTest>

#include <memory>

using namespace talvo;

namespace {

// One minute per request, since every call here waits on the live service.
constexpr int kWaitMs = 60'000;

using Pipeline = testing::LivePipeline;

} // namespace

// Two pipelines share one service. One carries an administrator's session and one an ordinary
// user's, and both tokens are set directly instead of through a sign-in. Refusals are always sent
// through the ordinary user's pipeline, and reads of the results through the administrator's.
class AdminIntegrationTest final : public QObject {
    Q_OBJECT

private:
    testing::DevServiceProcess m_service;
    std::unique_ptr<Pipeline> m_admin;
    std::unique_ptr<Pipeline> m_trader;

    // Static so that it can send through either pipeline. The query and body fill otherwise
    // default request options, and a timeout becomes a network failure.
    static net::RequestResult call(Pipeline& pipe, const QByteArray& method, const QString& path, net::Query query = {},
                                   std::optional<QJsonValue> body = {})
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

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        m_admin = std::make_unique<Pipeline>(m_service.baseUrl());
        m_trader = std::make_unique<Pipeline>(m_service.baseUrl());
        const QString adminToken = m_service.sessionToken(QStringLiteral("admin@talvo.dev"));
        const QString traderToken = m_service.sessionToken(QStringLiteral("trader@talvo.dev"));
        // Both tokens must be non-empty before they are set on the clients.
        QVERIFY(!adminToken.isEmpty() && !traderToken.isEmpty());
        m_admin->client.credentials().setSessionToken(adminToken);
        m_trader->client.credentials().setSessionToken(traderToken);
    }

    void everyAdminRouteRefusesANonAdministrator_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("body");
        // Each row is one admin route; only the writes carry a body, and a default QJsonValue
        // stands for none.
        QTest::newRow("overview") << QByteArray("GET") << "/admin/overview" << QJsonValue();
        QTest::newRow("audit") << QByteArray("GET") << "/admin/audit" << QJsonValue();
        QTest::newRow("settings") << QByteArray("GET") << "/admin/settings" << QJsonValue();
        QTest::newRow("setting change") << QByteArray("PUT") << "/admin/settings/signup.open"
                                        << QJsonValue(QJsonObject{{"value", false}});
        QTest::newRow("theme colours save") << QByteArray("PUT") << "/admin/theme-colors/dark"
                                            << QJsonValue(QJsonObject{{"colors", QJsonObject{}}, {"version", 0}});
        QTest::newRow("theme colours reset") << QByteArray("DELETE") << "/admin/theme-colors/dark" << QJsonValue();
    }

    void everyAdminRouteRefusesANonAdministrator()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonValue, body);
        // Counts the entries under the "admin:" actor filter, with a limit of 200, before the
        // refused call. Comparing that count with the one taken afterwards shows that the refusal
        // added nothing.
        const std::size_t before =
            call(*m_admin, "GET", QStringLiteral("/admin/audit"),
                 {{QStringLiteral("actor"), QStringLiteral("admin:")}, {QStringLiteral("limit"), 200}})
                .value.toObject()
                .value("entries")
                .toArray()
                .size();
        const net::RequestResult refused =
            call(*m_trader, method, path, {}, body.isUndefined() || body.isNull() ? std::nullopt : std::optional(body));
        QVERIFY(refused.error);
        // The refusal must be a 403 with the forbidden code, not just any failure.
        QCOMPARE(refused.error->status(), 403);
        QCOMPARE(refused.error->api.code, QStringLiteral("forbidden"));
        // A refusal changes nothing.
        const QJsonArray after =
            call(*m_admin, "GET", QStringLiteral("/admin/audit"),
                 {{QStringLiteral("actor"), QStringLiteral("admin:")}, {QStringLiteral("limit"), 200}})
                .value.toObject()
                .value("entries")
                .toArray();
        QCOMPARE(static_cast<std::size_t>(after.size()), before);
    }

    void overviewCountsUsersSessionsAndDays()
    {
        const net::RequestResult overview = call(*m_admin, "GET", QStringLiteral("/admin/overview"));
        QVERIFY(overview.ok());
        const QJsonObject figures = overview.value.toObject();
        // The sessions of both pipelines count, so at least two are active.
        QVERIFY(figures.value("active_sessions").toInt() >= 2); // the two sessions of this test at least
        // The user total is the count without a plan plus each plan's count.
        int users = figures.value("users_without_plan").toInt();
        for (const QJsonValue& plan : figures.value("users_per_plan").toArray())
            users += plan.toObject().value("users").toInt();
        QVERIFY(users >= 4);
        const QJsonArray daily = figures.value("daily").toArray();
        // The daily series holds thirty days and ends on today's UTC date. Comparing the ISO date
        // strings of its two ends checks that the oldest day comes first.
        QCOMPARE(daily.size(), 30);
        QCOMPARE(daily.last().toObject().value("day").toString(),
                 QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate));
        QVERIFY(daily.first().toObject().value("day").toString() < daily.last().toObject().value("day").toString());
        // Today's sign-ins include this test's own two, counted from the audit log.
        QVERIFY(daily.last().toObject().value("sign_ins").toInt() >= 2);
    }

    void auditPagesWithOpaqueCursors()
    {
        // Walks the whole audit log with default filters. Entry ids are remembered, so an entry
        // served on two pages fails. Checking that "at" never rises, across page boundaries too,
        // enforces newest-first order.
        QSet<double> seen;
        std::optional<QString> cursor;
        int pages = 0;
        double previousAt = std::numeric_limits<double>::max();
        do {
            const net::RequestResult page =
                call(*m_admin, "GET", QStringLiteral("/admin/audit"), admin::auditQuery(admin::AuditFilters{}, cursor));
            QVERIFY(page.ok());
            const QJsonArray entries = page.value.toObject().value("entries").toArray();
            QVERIFY(entries.size() <= admin::AuditSection::kPageSize);
            for (const QJsonValue& entry : entries) {
                const double id = entry.toObject().value("id").toDouble();
                QVERIFY2(!seen.contains(id), "an entry on two pages");
                seen.insert(id);
                QVERIFY(entry.toObject().value("at").toDouble() <= previousAt); // newest first
                previousAt = entry.toObject().value("at").toDouble();
            }
            const QJsonValue next = page.value.toObject().value("next_cursor");
            // A missing or non-string next_cursor ends the walk. A page that hands a cursor on
            // must be full.
            cursor = next.isString() ? std::optional<QString>(next.toString()) : std::nullopt;
            if (cursor)
                QCOMPARE(entries.size(), admin::AuditSection::kPageSize);
            ++pages;
        } while (cursor && pages < 100);
        // At least two pages means the log held more than one page of entries.
        QVERIFY(pages >= 2);

        // A cursor the service did not hand out is refused with 400.
        const net::RequestResult bad = call(*m_admin, "GET", QStringLiteral("/admin/audit"),
                                            {{QStringLiteral("cursor"), QStringLiteral("not-a-cursor")}});
        QVERIFY(bad.error);
        QCOMPARE(bad.error->status(), 400);

        const net::RequestResult signIns = call(*m_admin, "GET", QStringLiteral("/admin/audit"),
                                                {{QStringLiteral("actor"), QStringLiteral("user:1")},
                                                 {QStringLiteral("action"), QStringLiteral("auth.sign_in")}});
        QVERIFY(signIns.ok());
        // Every entry returned must match both filters; an empty answer also passes.
        for (const QJsonValue& entry : signIns.value.toObject().value("entries").toArray()) {
            QCOMPARE(entry.toObject().value("actor").toString(), QStringLiteral("user:1"));
            QCOMPARE(entry.toObject().value("action").toString(), QStringLiteral("auth.sign_in"));
        }
    }

    void settingEditedEndToEndShowsInTheAuditLog()
    {
        // Start time taken one second back; the audit filter below reaches a further minute
        // earlier.
        const qint64 startedMs = QDateTime::currentMSecsSinceEpoch() - 1000;
        const QString key = QStringLiteral("exports.max_running");
        // The key must pass the console's own check before it is sent.
        QVERIFY(admin::isSettingKey(key));
        const net::RequestResult saved = call(*m_admin, "PUT", QStringLiteral("/admin/settings/") + key, {},
                                              QJsonValue(QJsonObject{{"value", QJsonObject{{"per_user", 2}}}}));
        QVERIFY2(saved.ok(), saved.error ? qPrintable(saved.error->api.message) : "");

        const net::RequestResult listed = call(*m_admin, "GET", QStringLiteral("/admin/settings"));
        QVERIFY(listed.ok());
        const QList<admin::SettingRow> rows = admin::settingsFromJson(listed.value);
        const auto row = std::find_if(rows.cbegin(), rows.cend(), [&](const auto& each) { return each.key == key; });
        QVERIFY(row != rows.cend());
        QCOMPARE(row->value, QJsonValue(QJsonObject{{"per_user", 2}}));
        // updatedBy records the administrator's actor id.
        QCOMPARE(row->updatedBy, QStringLiteral("admin:2"));

        admin::AuditFilters filters;
        filters.action = QStringLiteral("setting.update");
        filters.target = key;
        // The from bound leaves out this key's setting.update entries from before the test, so the
        // first entry is the one this save made.
        filters.from = admin::utcValueOf(startedMs - 60'000);
        const net::RequestResult audit =
            call(*m_admin, "GET", QStringLiteral("/admin/audit"), admin::auditQuery(filters, std::nullopt));
        QVERIFY(audit.ok());
        const admin::AuditPageRows page = admin::auditPageFromJson(audit.value);
        QVERIFY(!page.entries.isEmpty());
        const admin::AuditEntryRow& entry = page.entries.first();
        QCOMPARE(entry.actor, QStringLiteral("admin:2"));
        QCOMPARE(entry.target, std::optional<QString>(QStringLiteral("setting:") + key));
        QVERIFY(entry.ip.has_value());
        QCOMPARE(entry.data.value("value"), QJsonValue(QJsonObject{{"per_user", 2}}));
        // The audit entry keeps the new value and the previous one, 4.
        QCOMPARE(entry.data.value("previous"), QJsonValue(4));

        // A key the console would refuse is refused by the service too.
        const net::RequestResult badKey = call(*m_admin, "PUT", QStringLiteral("/admin/settings/bad%20key"), {},
                                               QJsonValue(QJsonObject{{"value", 1}}));
        QVERIFY(badKey.error);
        QCOMPARE(badKey.error->status(), 400);
    }

    void themeColourSaveIsAudited()
    {
        const net::RequestResult saved =
            call(*m_admin, "PUT", QStringLiteral("/admin/theme-colors/light"), {},
                 QJsonValue(QJsonObject{{"colors", QJsonObject{{"lines", QJsonObject{}}}}, {"version", 0}}));
        QVERIFY(saved.ok());
        // Filters by the theme_colors action: the first entry must be this save, on theme:light,
        // by the administrator.
        const net::RequestResult audit = call(*m_admin, "GET", QStringLiteral("/admin/audit"),
                                              {{QStringLiteral("action"), QStringLiteral("theme_colors")}});
        const admin::AuditPageRows page = admin::auditPageFromJson(audit.value);
        QVERIFY(!page.entries.isEmpty());
        QCOMPARE(page.entries.first().target, std::optional<QString>(QStringLiteral("theme:light")));
        QCOMPARE(page.entries.first().actor, QStringLiteral("admin:2"));
    }
};

QTEST_GUILESS_MAIN(AdminIntegrationTest)
#include "tst_integration_admin.moc"
