// The indicator definitions' rules without widgets: the list's code order and newest-first
// versions, the checks of a new code, the catch-up fraction and texts, when Activate is offered,
// the templates a new indicator starts from, and each type's default visibility group.

#include "ui/admin/IndicatorDefinitions.h"
#include "ui/i18n/Localisation.h"

#include <QJsonArray>
#include <QTest>

using namespace talvo;
using admin::CatchUpEntry;
using admin::DefinitionVersion;

namespace {

// Checks the indicator admin rules without widgets. Each data function supplies rows, and its
// paired slot builds DefinitionVersion values through the helpers below, calls one admin::
// function and compares the result. The helpers and the catch-up rows share kStart and kNow, so
// times and percentages never depend on the clock. init resets the locale to English before every
// slot because all expected texts are English. kStart opens the catch-up window and kNow closes it
// 200 admin::kDayMs later.
constexpr qint64 kStart = 1'790'000'000'000;
// Passed as "now" to catchUpFraction and catchUpText. Half of this span, 100 kDayMs after kStart,
// is the row that must give exactly 0.5.
constexpr qint64 kNow = kStart + 200 * admin::kDayMs;

// Builds one version for the tests. The id joins code and number with '#', so each code/version
// pair gets its own id. Status, type and time frame default to an active FREQ on 15 minutes, and
// the list-order and new-code tests rely on those defaults.
DefinitionVersion version(const QString& code, int number, const QString& status = QStringLiteral("active"),
                          const QString& type = QStringLiteral("FREQ"), int tfMin = 15)
{
    DefinitionVersion v;
    v.id = code + u'#' + QString::number(number);
    v.code = code;
    v.version = number;
    v.status = status;
    v.type = type;
    v.tfMin = tfMin;
    return v;
}

// Returns total catch-up entries named X:0, X:1 and so on, all stamped with kNow. The first
// caughtUp of them are marked caught up. For example, entries(3, 4) gives three caught-up entries
// and one behind.
std::vector<CatchUpEntry> entries(int caughtUp, int total)
{
    std::vector<CatchUpEntry> list;
    for (int i = 0; i < total; ++i)
        list.push_back(CatchUpEntry{QStringLiteral("X:%1").arg(i), i < caughtUp, kNow});
    return list;
}

// Renders each version as its code, a space and versionText. The expected rows show that text as
// 'v' plus the number, for example "DEMA-1a v3".
QStringList rowsOf(const std::vector<DefinitionVersion>& versions)
{
    QStringList rows;
    for (const DefinitionVersion& v : versions)
        rows << v.code + u' ' + admin::versionText(v.version);
    return rows;
}

} // namespace

class AdminIndicatorRulesTest final : public QObject {
    Q_OBJECT

private slots:
    // Every suite runs in one process and some tests change the locale, so English is set again
    // before each slot.
    void init() { i18n::setLocale(QStringLiteral("en")); }

    void listOrder_data()
    {
        QTest::addColumn<QStringList>("given"); // "code version"
        QTest::addColumn<QStringList>("listed");
        // Numbers inside codes compare by value: 5min, then 15min, then 60min. Plain text order
        // would put 15 first.
        QTest::newRow("numbers by value") << QStringList{"FREQ-15min 1", "FREQ-5min 1", "FREQ-60min 1"}
                                          << QStringList{"FREQ-5min v1", "FREQ-15min v1", "FREQ-60min v1"};
        // Codes still sort among themselves, so ATR14 comes before DEMA. Inside one code, versions
        // come newest first: v3, v2, v1.
        QTest::newRow("newest version first") << QStringList{"DEMA-1a 1", "DEMA-1a 3", "ATR14-5min 1", "DEMA-1a 2"}
                                              << QStringList{"ATR14-5min v1", "DEMA-1a v3", "DEMA-1a v2", "DEMA-1a v1"};
        // With the same number, letters sort after it (1a and 1b before 2a). dema-10 comes last
        // because 10 is greater than 2.
        QTest::newRow("letters before the number")
            << QStringList{"DEMA-2a 1", "DEMA-1b 1", "DEMA-1a 1", "dema-10 1"}
            << QStringList{"DEMA-1a v1", "DEMA-1b v1", "DEMA-2a v1", "dema-10 v1"};
    }

    void listOrder()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, listed);
        std::vector<DefinitionVersion> versions;
        for (const QString& each : given)
            versions.push_back(version(each.section(u' ', 0, 0), each.section(u' ', 1).toInt()));
        QCOMPARE(rowsOf(admin::listOrder(versions)), listed);
    }

    void newCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error"); // empty: accepted
        // The code is trimmed first, so three spaces count as an empty code and give the "set"
        // message rather than the character message.
        QTest::newRow("empty") << "   "
                               << "Set the code.";
        // A dash is allowed inside a code but not as the first character.
        QTest::newRow("begins with a dash") << "-FREQ"
                                            << "Code: letters, digits, '.', '_' and '-' only.";
        QTest::newRow("a space inside") << "FREQ 30"
                                        << "Code: letters, digits, '.', '_' and '-' only.";
        // The duplicate check ignores case against the two versions built in newCode. The message
        // names the stored spelling and points to New version on that row.
        QTest::newRow("another case of an existing code")
            << "FREQ-15MIN"
            << "FREQ-15min exists: New version on its row makes a new version of it.";
        // Trimming happens before the duplicate check, so " dema-1a " matches DEMA-1a.
        QTest::newRow("trimmed, then matched") << " dema-1a "
                                               << "DEMA-1a exists: New version on its row makes a new version of it.";
        QTest::newRow("new") << "FREQ-30min"
                             << "";
        // A leading digit, a dot and an underscore are all accepted. Of the cases shown, only a
        // leading dash is refused for position.
        QTest::newRow("digits, dots and underscores") << "1.FREQ_x-2"
                                                      << "";
    }

    void newCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, error);
        const std::vector<DefinitionVersion> versions{version(QStringLiteral("FREQ-15min"), 1),
                                                      version(QStringLiteral("DEMA-1a"), 2)};
        // newCodeError returns nullopt when it accepts a code. value_or turns that into the empty
        // string the data rows use for "accepted".
        QCOMPARE(admin::newCodeError(code, versions).value_or(QString()), error);
    }

    void catchUpFraction_data()
    {
        QTest::addColumn<bool>("caughtUp");
        QTest::addColumn<qint64>("lastStart");    // -1: null
        QTest::addColumn<qint64>("historyStart"); // -1: unknown
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("text");
        // This is the midpoint between kStart and kNow, so the fraction is (half − kStart) / (kNow
        // − kStart) = 0.5.
        const qint64 half = kStart + (kNow - kStart) / 2;
        // Caught up wins: the fraction is 1 and the text is "caught up" even though the history
        // start is unknown.
        QTest::newRow("caught up") << true << kNow << qint64(-1) << 1.0 << "caught up";
        // With no last start, the fraction is 0 and the text is "not started", whatever the
        // history start.
        QTest::newRow("not started") << false << qint64(-1) << kStart << 0.0 << "not started";
        // An unknown history start gives 0%, but the text still shows the time of the last start.
        QTest::newRow("history start unknown") << false << half << qint64(-1) << 0.0 << "0% · at 2026-12-30 14:13";
        QTest::newRow("halfway") << false << half << kStart << 0.5 << "50% · at 2026-12-30 14:13";
        // A last start before the window clamps to 0%, and one after kNow clamps to 100%. The time
        // shown is always the unclamped last start.
        QTest::newRow("before the start is clamped")
            << false << kStart - admin::kDayMs << kStart << 0.0 << "0% · at 2026-09-20 14:13";
        QTest::newRow("beyond now is clamped")
            << false << kNow + admin::kDayMs << kStart << 1.0 << "100% · at 2027-04-10 14:13";
        // A window of zero length, where the start equals now, gives 0 instead of dividing by a
        // zero span.
        QTest::newRow("start not before now") << false << kNow << kNow << 0.0 << "0% · at 2027-04-09 14:13";
    }

    void catchUpFraction()
    {
        QFETCH(bool, caughtUp);
        QFETCH(qint64, lastStart);
        QFETCH(qint64, historyStart);
        QFETCH(double, fraction);
        QFETCH(QString, text);
        const CatchUpEntry entry{QStringLiteral("BINANCE:BTCUSDT"), caughtUp,
                                 lastStart < 0 ? std::nullopt : std::optional<qint64>(lastStart)};
        const std::optional<qint64> start = historyStart < 0 ? std::nullopt : std::optional<qint64>(historyStart);
        QCOMPARE(admin::catchUpFraction(entry, start, kNow), fraction);
        QCOMPARE(admin::catchUpText(entry, start, kNow), text);
    }

    void activation_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("caughtUp");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<bool>("activatable");
        // With no entries the summary is an em dash and activation is refused.
        QTest::newRow("draft without entries") << "draft" << 0 << 0 << "—" << false;
        // The summary counts the entries still behind: 3 of 4 caught up reads "1 of 4 behind".
        QTest::newRow("draft 3 of 4") << "draft" << 3 << 4 << "1 of 4 behind" << false;
        QTest::newRow("draft none yet") << "draft" << 0 << 2 << "2 of 2 behind" << false;
        // Only a draft with every entry caught up can be activated. The active and paused rows
        // below are refused even when fully caught up.
        QTest::newRow("draft everywhere") << "draft" << 4 << 4 << "all 4 caught up" << true;
        QTest::newRow("active version") << "active" << 4 << 4 << "all 4 caught up" << false;
        QTest::newRow("paused version") << "paused" << 4 << 4 << "all 4 caught up" << false;
    }

    void activation()
    {
        QFETCH(QString, status);
        QFETCH(int, caughtUp);
        QFETCH(int, total);
        QFETCH(QString, summary);
        QFETCH(bool, activatable);
        DefinitionVersion v = version(QStringLiteral("FREQ-15min"), 2, status);
        v.catchUp = entries(caughtUp, total);
        QCOMPARE(admin::catchUpSummary(v), summary);
        QCOMPARE(admin::canActivate(v), activatable);
    }

    void templates_data()
    {
        QTest::addColumn<QStringList>("given"); // "code version status tf", in the service's order
        QTest::addColumn<int>("tf");
        QTest::addColumn<QStringList>("offered");
        // One version is offered per code. The active one is kept even when a newer draft exists.
        QTest::newRow("the active version is kept over a newer draft")
            << QStringList{"FREQ-15min 1 active 15", "FREQ-15min 2 draft 15"} << 15
            << QStringList{"FREQ-15min v1 · 15m"};
        QTest::newRow("a later active version replaces a retired one")
            << QStringList{"FREQ-15min 1 retired 15", "FREQ-15min 2 active 15", "FREQ-15min 3 draft 15"} << 15
            << QStringList{"FREQ-15min v2 · 15m"};
        // With no active version, the highest number wins whatever the input order, and the text
        // adds its status.
        QTest::newRow("without an active one the highest version")
            << QStringList{"FREQ-15min 1 retired 15", "FREQ-15min 3 draft 15", "FREQ-15min 2 draft 15"} << 15
            << QStringList{"FREQ-15min v3 · 15m · draft"};
        // Versions on the chosen time frame come first, sorted by code, and the other time frames
        // follow (5m before 60m here). A status other than active is added to the text.
        QTest::newRow("the chosen time frame first, then by code")
            << QStringList{"FREQ-60min 1 active 60", "FREQ-5min 1 active 5", "FREQ-15min 1 active 15",
                           "FREQ-15b 1 paused 15"}
            << 15
            << QStringList{"FREQ-15b v1 · 15m · paused", "FREQ-15min v1 · 15m", "FREQ-5min v1 · 5m",
                           "FREQ-60min v1 · 60m"};
        // Only versions of the requested type are offered, so a DEMA version gives an empty list.
        QTest::newRow("another type is not offered") << QStringList{"DEMA-1a 1 active 15"} << 15 << QStringList{};
    }

    void templates()
    {
        QFETCH(QStringList, given);
        QFETCH(int, tf);
        QFETCH(QStringList, offered);
        std::vector<DefinitionVersion> versions;
        for (const QString& each : given) {
            const QStringList parts = each.split(u' ');
            // The type comes from the code's prefix: codes starting with DEMA are DEMA, and all
            // others are FREQ.
            const QString type = parts[0].startsWith(u"DEMA") ? QStringLiteral("DEMA") : QStringLiteral("FREQ");
            versions.push_back(version(parts[0], parts[1].toInt(), parts[2], type, parts[3].toInt()));
        }
        QStringList texts;
        // templatesFor filters by type FREQ and orders by the given time frame. templateText
        // renders code, version, time frame in minutes and any status other than active.
        for (const DefinitionVersion& each : admin::templatesFor(versions, QStringLiteral("FREQ"), tf))
            texts << admin::templateText(each);
        QCOMPARE(texts, offered);
    }

    void defaultGroup_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("group");
        // Each listed fractal-family type must default to the "fractal" group, and each type in
        // the next list to "basic".
        for (const char* type : {"FRACTAL", "FDEMA", "FCHAN", "HFRACTAL", "MFRACTAL"})
            QTest::newRow(type) << type << "fractal";
        for (const char* type : {"DEMA", "NWE", "ZIVIZ", "FREQ", "HULL", "ATR"})
            QTest::newRow(type) << type << "basic";
    }

    void defaultGroup()
    {
        QFETCH(QString, type);
        QFETCH(QString, group);
        QCOMPARE(admin::defaultGroupOf(type), group);
    }

    // DraftRequest::of(v).toJson() must copy each field under its JSON name, trim the entitlement
    // group, and leave out the version number and id.
    void draftRequestCarriesTheVersionAndTrimsTheGroup()
    {
        DefinitionVersion v = version(QStringLiteral("FREQ-15min"), 2);
        v.params = QJsonObject{{"length", 21}};
        v.prediction = QJsonObject{{"futureInterval", 15}};
        v.display = QJsonObject{{"precision", 1}};
        // The spaces around the group must be gone from the body, as checked below.
        v.entitlementGroup = QStringLiteral(" basic ");
        const QJsonObject body = admin::DraftRequest::of(v).toJson();
        QCOMPARE(body.value("code").toString(), QStringLiteral("FREQ-15min"));
        QCOMPARE(body.value("type").toString(), QStringLiteral("FREQ"));
        QCOMPARE(body.value("tf_min").toInt(), 15);
        QCOMPARE(body.value("params").toObject(), v.params);
        QCOMPARE(body.value("prediction").toObject(), v.prediction);
        QCOMPARE(body.value("display").toObject(), v.display);
        QCOMPARE(body.value("entitlement_grp").toString(), QStringLiteral("basic"));
        QVERIFY(!body.contains("version") && !body.contains("id"));
    }
};

// Called from the combined runner. It returns qExec's result, which is non-zero when any slot
// fails.
int runAdminIndicatorRulesTests(int argc, char** argv)
{
    AdminIndicatorRulesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_admin_indicator_rules.moc"
