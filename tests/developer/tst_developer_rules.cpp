// The rules of the developer page that need no widget: key status and order, the new-key form's
// checks, the usage answer's forms, the chart's geometry, the addresses and the curl example.

#include "ui/developer/ApiAddresses.h"
#include "ui/developer/ApiKeys.h"
#include "ui/developer/UsageAnswer.h"
#include "ui/developer/UsageChart.h"
#include "ui/i18n/Localisation.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace talvo;
using namespace talvo::developer;

namespace {

// Fixed reference time in milliseconds. Every status row and the ordering test place their times
// relative to it, so the results do not depend on the clock.
constexpr qint64 kNow = 1'800'000'000'000;

// Builds a key with only the fields that the status and order rules read. Expiry and revocation
// default to empty, meaning the key never expires and is not revoked.
ApiKey key(const QString& id, qint64 createdAtMs, std::optional<qint64> expiresAtMs = {},
           std::optional<qint64> revokedAtMs = {})
{
    ApiKey k;
    k.id = id;
    k.createdAtMs = createdAtMs;
    k.expiresAtMs = expiresAtMs;
    k.revokedAtMs = revokedAtMs;
    return k;
}

} // namespace

class DeveloperRulesTest final : public QObject {
    Q_OBJECT

private slots:
    // The label checks below compare English text such as "Market data", so the locale is fixed
    // before any test runs.
    void initTestCase() { i18n::setLocale(QStringLiteral("en")); }

    // The rows pin the boundaries. An expiry equal to now already counts as expired (kNow against
    // kNow + 1), and a revocation outranks an expiry even when both lie in the past.
    void status_data()
    {
        QTest::addColumn<std::optional<qint64>>("expiresAt");
        QTest::addColumn<std::optional<qint64>>("revokedAt");
        QTest::addColumn<KeyStatus>("status");
        QTest::newRow("no expiry") << std::optional<qint64>() << std::optional<qint64>() << KeyStatus::Active;
        QTest::newRow("expires later") << std::optional<qint64>(kNow + 1) << std::optional<qint64>()
                                       << KeyStatus::Active;
        QTest::newRow("expires now") << std::optional<qint64>(kNow) << std::optional<qint64>() << KeyStatus::Expired;
        QTest::newRow("expired") << std::optional<qint64>(kNow - 1) << std::optional<qint64>() << KeyStatus::Expired;
        QTest::newRow("revoked, not expired")
            << std::optional<qint64>(kNow + 1) << std::optional<qint64>(kNow - 5) << KeyStatus::Revoked;
        QTest::newRow("revoked wins over expired")
            << std::optional<qint64>(kNow - 1) << std::optional<qint64>(kNow - 5) << KeyStatus::Revoked;
    }
    void status()
    {
        QFETCH(std::optional<qint64>, expiresAt);
        QFETCH(std::optional<qint64>, revokedAt);
        QFETCH(KeyStatus, status);
        // The creation time of 1 plays no part in the status.
        QCOMPARE(keyStatus(key("k", 1, expiresAt, revokedAt), kNow), status);
    }

    void activeKeysFirstThenNewestFirst()
    {
        // Traced: the active keys come first, newest first, giving new-active (400) then
        // old-active (100). The rest are ordered by creation time alone, so expired (300) sits
        // between the two revoked keys (500 and 200) rather than after them.
        const QList<ApiKey> keys{key("old-active", 100), key("new-revoked", 500, {}, kNow - 1), key("new-active", 400),
                                 key("expired", 300, kNow - 1), key("old-revoked", 200, {}, kNow - 1)};
        QStringList order;
        for (const ApiKey& each : orderedKeys(keys, kNow))
            order << each.id;
        QCOMPARE(order, (QStringList{"new-active", "old-active", "new-revoked", "expired", "old-revoked"}));
    }

    void keysFromJson()
    {
        // The second object has no id and is dropped, leaving one key. JSON nulls become empty
        // optionals, and the times arrive as doubles.
        const QJsonArray list{QJsonObject{{"id", "k1"},
                                          {"name", "Backtest"},
                                          {"prefix", "ab12"},
                                          {"scopes", QJsonArray{"read:market"}},
                                          {"created_at", 1000.0},
                                          {"last_used_at", QJsonValue::Null},
                                          {"expires_at", 5000.0},
                                          {"revoked_at", QJsonValue::Null}},
                              QJsonObject{{"name", "no id"}}};
        const QList<ApiKey> keys = apiKeysFromJson(list);
        QCOMPARE(keys.size(), 1);
        QCOMPARE(keys[0].expiresAtMs, std::optional<qint64>(5000));
        QVERIFY(!keys[0].lastUsedAtMs);
        QVERIFY(!keys[0].revokedAtMs);
        // The stored prefix is shown between talvo_ and _….
        QCOMPARE(displayPrefix(keys[0].prefix), QStringLiteral("talvo_ab12_…"));
        // A known scope maps to its localised label. An unknown one such as write:x is shown as it
        // stands.
        QCOMPARE(scopeName(keys[0].scopes[0]), QStringLiteral("Market data"));
        QCOMPARE(scopeName(QStringLiteral("write:x")), QStringLiteral("write:x"));
    }

    // The problem column holds translation keys, not text. The name is trimmed, so spaces alone
    // count as empty. The name is also checked before the code: a blank name with a two-digit code
    // reports the name. The code must have exactly six characters, so both five and seven fail.
    void newKeyForm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("problem");
        QTest::newRow("fine") << "Backtest server"
                              << "123456" << QString();
        QTest::newRow("empty name") << ""
                                    << "123456"
                                    << "apiPage.nameRequired";
        QTest::newRow("spaces only") << "   "
                                     << "123456"
                                     << "apiPage.nameRequired";
        QTest::newRow("name checked first") << " "
                                            << "12"
                                            << "apiPage.nameRequired";
        QTest::newRow("short code") << "x"
                                    << "12345"
                                    << "common.enterCode";
        QTest::newRow("long code") << "x"
                                   << "1234567"
                                   << "common.enterCode";
    }
    void newKeyForm()
    {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QString, problem);
        // An empty optional, meaning no problem, becomes a null string to match the "fine" row.
        QCOMPARE(newKeyProblem(name, code).value_or(QString()), problem);
    }

    // The usage answer may give today's cost as a bare number or as an object with cost_units.
    // Both read as 42, and a missing field leaves today empty.
    void todayInEitherForm_data()
    {
        QTest::addColumn<QJsonValue>("today");
        QTest::addColumn<std::optional<double>>("expected");
        QTest::newRow("number") << QJsonValue(42.0) << std::optional<double>(42);
        QTest::newRow("object") << QJsonValue(QJsonObject{{"cost_units", 42.0}}) << std::optional<double>(42);
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << std::optional<double>();
    }
    void todayInEitherForm()
    {
        QFETCH(QJsonValue, today);
        QFETCH(std::optional<double>, expected);
        // With a null limit there is no window limit, and the fill reads 0 instead of dividing by
        // a missing value.
        QJsonObject answer{{"window_10m", QJsonObject{{"used", 5.0}, {"limit", QJsonValue::Null}}}};
        if (!today.isUndefined())
            answer.insert("today", today);
        const UsageAnswer usage = usageFromJson(answer);
        QCOMPARE(usage.today, expected);
        QVERIFY(!usage.windowLimit);
        QCOMPARE(usage.windowFill(), 0.0);
    }

    void windowFillStopsAtOne()
    {
        // 150 used against a limit of 100 would give 1.5, but the fill is capped at 1. The "api"
        // scope sets allKeys.
        const UsageAnswer usage = usageFromJson(
            QJsonObject{{"scope", "api"}, {"window_10m", QJsonObject{{"used", 150.0}, {"limit", 100.0}}}});
        QVERIFY(usage.allKeys);
        QCOMPARE(usage.windowFill(), 1.0);
    }

    // Three minutes of traffic, one of them rejected only, in an hour ending 30 s into a minute.
    void chartGeometry()
    {
        // to lies 30 s into a minute, so last is floored to that minute's start and first lies 59
        // minutes earlier. That gives 60 columns, one per minute, with the minute of to in the
        // last one.
        const qint64 to = 1'800'000'030'000;
        const qint64 last = to - to % kMinuteMs;
        const qint64 first = last - 59 * kMinuteMs;
        const QList<UsageMinute> minutes{{first, 10, 0, 3},
                                         {first + 2 * kMinuteMs, 30, 10, 5},
                                         {first + 10 * kMinuteMs, 0, 4, 4},
                                         {first - kMinuteMs, 1000, 0, 1}};
        // The hour's columns sit 10 units apart starting at x = 1, each 8 wide, on a baseline at y
        // = 120. A value equal to the scale is drawn 116 high.
        const UsageGeometry geometry = usageGeometry(minutes, to);
        // The minute before the hour is not drawn, but still sets the scale.
        QCOMPARE(geometry.scale, 1000.0);
        QCOMPARE(geometry.columns[0].minuteMs, first);
        QCOMPARE(geometry.columns[59].minuteMs, last);
        // Slot 0 at scale 1000: 10 / 1000 × 116 = 1.16 high. Slot 2's 30 gives 3.48 at x = 21.
        QCOMPARE(*geometry.columns[0].credits, QRectF(1, 120 - 1.16, 8, 1.16));
        QVERIFY(!geometry.columns[0].rejected);
        QCOMPARE(*geometry.columns[2].credits, QRectF(21, 120 - 3.48, 8, 3.48));
        // The rejected bar is stacked on the credits bar. Its top is 120 − 3.48 − 1.16, from that
        // minute's 10 rejected.
        QCOMPARE(*geometry.columns[2].rejected, QRectF(21, 120 - 3.48 - 1.16, 8, 1.16));
        // Only rejected requests: only the down-coloured bar.
        QVERIFY(!geometry.columns[10].credits);
        // Slot 10 at x = 101: 4 at scale 1000 gives 0.464. With no credits bar beneath it, the bar
        // stands on the baseline.
        QCOMPARE(*geometry.columns[10].rejected, QRectF(101, 120 - 0.464, 8, 0.464));
        // Every slot after the last minute with traffic has neither bar.
        for (int i = 11; i < kUsageSlots; ++i)
            QVERIFY(!geometry.columns[static_cast<size_t>(i)].credits &&
                    !geometry.columns[static_cast<size_t>(i)].rejected);
    }

    void chartScaleIsAtLeastOne()
    {
        // A to of 59 minutes puts minute 0 in the first slot. The largest value is 0.5, but the
        // scale is floored at 1, so the bar is 0.5 × 116 = 58 high instead of filling the chart.
        const UsageGeometry geometry = usageGeometry({{0, 0.5, 0, 1}}, 59 * kMinuteMs);
        QCOMPARE(geometry.scale, 1.0);
        QCOMPARE(geometry.columns[0].credits->height(), 58.0);
    }

    // Trailing slashes are stripped and a relative base is joined to the page's origin. The domain
    // is the host, with its port when one is given.
    void addresses_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("domain");
        QTest::newRow("desktop") << "https://api.talvo.example/api/v1"
                                 << ""
                                 << "https://api.talvo.example/api/v1"
                                 << "api.talvo.example";
        QTest::newRow("trailing slashes") << "http://127.0.0.1:8080/api/v1//"
                                          << ""
                                          << "http://127.0.0.1:8080/api/v1"
                                          << "127.0.0.1:8080";
        QTest::newRow("web, relative") << "/api/v1"
                                       << "https://talvo.example"
                                       << "https://talvo.example/api/v1"
                                       << "talvo.example";
    }
    void addresses()
    {
        QFETCH(QString, base);
        QFETCH(QString, origin);
        QFETCH(QString, client);
        QFETCH(QString, domain);
        const ApiAddresses addresses = apiAddresses(base, origin);
        QCOMPARE(addresses.base, client);
        // In each row the integration address is the cleaned base plus /integration.
        QCOMPARE(addresses.integration, client + QStringLiteral("/integration"));
        QCOMPARE(apiDomain(addresses), domain);
    }

    void curlExampleText()
    {
        // Called without an origin, because the base is already absolute.
        const ApiAddresses addresses = apiAddresses(QStringLiteral("https://api.talvo.example/api/v1"));
        // The example targets the integration candles endpoint under the base and shows the key
        // only as talvo_….
        QCOMPARE(curlExample(addresses),
                 QStringLiteral("curl -H \"Authorization: Bearer talvo_…\" \\\n"
                                "  \"https://api.talvo.example/api/v1/integration/candles?instrument=BINANCE:BTCUSDT"
                                "&tf=15m&count=2\""));
    }
};

// Runs the suite and returns QTest's count of failed tests, so a caller can add it to the counts
// of other suites.
int runDeveloperRulesTests(int argc, char** argv)
{
    DeveloperRulesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_developer_rules.moc"
