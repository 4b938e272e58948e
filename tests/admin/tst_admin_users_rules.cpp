// The users section's rules as tables: how a limit box is read, how the limits form becomes the
// override request (or the message that stops it), how an override fills the form, the limit
// texts, the list's query and empty texts, the manual subscription's default plan, and the
// export's file name.

#include "ui/admin/AdminFormat.h"
#include "ui/admin/UsersRules.h"
#include "ui/i18n/Localisation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace talvo;
using admin::LimitKey;
using admin::LimitNumber;
using admin::LimitSide;

namespace {

// Fixed "now" in milliseconds since the epoch, passed to every rule that compares times so past
// and future checks never depend on the real clock. The tooltip test shows kNow + 1 formatting as
// 08:00 UTC, and the until value 1800007200000 used below is kNow + 7,200,000, two hours later.
constexpr qint64 kNow = 1'800'000'000'000;

// Serialises without whitespace so expected bodies can be compared as literal strings.
// QJsonDocument writes object keys in sorted order, which is why every expected body lists "api",
// "note", "until", "web" in that order whatever order the code inserted them.
QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Builds a limits form from (side, key, text, noLimit) tuples; cells not listed keep LimitsForm's
// defaults. The typed until text is also normalised into untilValue the way a datetime input would
// hold it.
admin::LimitsForm formOf(const QList<std::tuple<LimitSide, LimitKey, QString, bool>>& cells, const QString& until = {},
                         const QString& note = {})
{
    admin::LimitsForm form;
    for (const auto& [side, key, text, noLimit] : cells)
        form.at(side, key) = admin::LimitCell{text, noLimit};
    form.untilText = until;
    // Turns "yyyy-MM-dd hh:mm" into the "T"-separated form; if utcValueToMs rejects it, as with a
    // 30 February, untilValue is cleared while untilText keeps what was typed, so limitsRequest
    // sees text with no usable value.
    form.untilValue = until.trimmed().replace(u' ', u'T');
    if (!admin::utcValueToMs(form.untilValue))
        form.untilValue.clear();
    form.note = note;
    return form;
}

// Builds an AdminPlan for the subscription tests, monthly, of kind "plan" and active unless told
// otherwise; its other fields keep their defaults.
admin::AdminPlan planOf(const QString& code, const QString& name, const QString& interval = QStringLiteral("month"),
                        const QString& kind = QStringLiteral("plan"), bool active = true)
{
    admin::AdminPlan plan;
    plan.plan.code = code;
    plan.plan.name = name;
    plan.plan.interval = interval;
    plan.plan.kind = kind;
    plan.active = active;
    return plan;
}

} // namespace

// QTest::addColumn and QFETCH need every column type to be a registered metatype, including the
// optionals and enums used below.
Q_DECLARE_METATYPE(LimitNumber::Kind)
Q_DECLARE_METATYPE(admin::LimitsForm)
Q_DECLARE_METATYPE(admin::UsersFilters)
Q_DECLARE_METATYPE(std::optional<admin::LimitProfile>)
Q_DECLARE_METATYPE(std::optional<QString>)

class UsersRulesTest final : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and every data row; limitTexts switches locale per row, and
    // without this reset a Hungarian row would carry its locale into later tests that expect
    // English texts.
    void init() { i18n::setLocale(QStringLiteral("en")); }

    // Grouping characters (commas, spaces, underscores) are stripped before reading; any other
    // non-digit, including a sign, decimal point or exponent, makes the text NotWhole. Value stays
    // 0 whenever the kind is not Number, and blank text is Empty rather than zero.
    void limitNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<LimitNumber::Kind>("kind");
        QTest::addColumn<qint64>("value");
        using K = LimitNumber::Kind;
        QTest::newRow("empty") << "" << K::Empty << qint64(0);
        QTest::newRow("blank") << "   " << K::Empty << qint64(0);
        QTest::newRow("plain") << "1000" << K::Number << qint64(1000);
        QTest::newRow("commas") << "1,000" << K::Number << qint64(1000);
        QTest::newRow("spaces") << " 1 000 " << K::Number << qint64(1000);
        QTest::newRow("underscores") << "1_000" << K::Number << qint64(1000);
        QTest::newRow("zero") << "0" << K::Number << qint64(0);
        QTest::newRow("decimal") << "1.5" << K::NotWhole << qint64(0);
        QTest::newRow("negative") << "-1" << K::NotWhole << qint64(0);
        QTest::newRow("letters") << "12k" << K::NotWhole << qint64(0);
        QTest::newRow("exponent") << "1e3" << K::NotWhole << qint64(0);
        // 9007199254740991 is 2^53 − 1, the largest integer a double holds exactly; one more is
        // TooLarge, and so is text too long for 64 bits, which is reported as a kind instead of
        // overflowing.
        QTest::newRow("largest exact") << "9007199254740991" << K::Number << qint64(9'007'199'254'740'991);
        QTest::newRow("one above") << "9007199254740992" << K::TooLarge << qint64(0);
        QTest::newRow("beyond 64 bits") << "99999999999999999999999" << K::TooLarge << qint64(0);
    }

    void limitNumbers()
    {
        QFETCH(QString, text);
        QFETCH(LimitNumber::Kind, kind);
        QFETCH(qint64, value);
        const LimitNumber number = admin::readLimitNumber(text);
        QCOMPARE(number.kind, kind);
        QCOMPARE(number.value, value);
    }

    // Each row gives a form and either the expected compact body or the refusal message, never
    // both. Empty cells are left out of the body, a ticked "No limit" sends null, and a note on
    // its own does not count as a limit.
    void overrideRequests_data()
    {
        QTest::addColumn<admin::LimitsForm>("form");
        QTest::addColumn<QString>("body");  // compact JSON, empty when refused
        QTest::addColumn<QString>("error"); // the message when refused
        const auto W = LimitSide::Web;
        const auto A = LimitSide::Api;
        QTest::newRow("nothing set") << formOf({}) << ""
                                     << "Set at least one limit, or remove the override.";
        QTest::newRow("only a note") << formOf({}, {}, QStringLiteral("contract")) << ""
                                     << "Set at least one limit, or remove the override.";
        QTest::newRow("web daily no limit alone")
            << formOf({{W, LimitKey::Daily, QString(), true}}) << R"({"web":{"daily_units":null}})"
            << "";
        QTest::newRow("grouped numbers")
            << formOf({{W, LimitKey::PerSec, QStringLiteral("1,000"), false},
                       {A, LimitKey::Window10m, QStringLiteral("1 000"), false},
                       {A, LimitKey::Daily, QStringLiteral("1_000"), false}})
            << R"({"api":{"daily_units":1000,"window_10m_units":1000},"web":{"per_sec":1000}})"
            << "";
        // Credit windows accept 0, while requests per second and burst need at least 1, as the
        // next two rows show.
        QTest::newRow("zero credits accepted")
            << formOf({{W, LimitKey::Window10m, QStringLiteral("0"), false}}) << R"({"web":{"window_10m_units":0}})"
            << "";
        QTest::newRow("zero rate refused") << formOf({{W, LimitKey::PerSec, QStringLiteral("0"), false}}) << ""
                                           << "Web requests / second: at least 1";
        QTest::newRow("zero burst refused") << formOf({{A, LimitKey::Burst, QStringLiteral("0"), false}}) << ""
                                            << "API burst: at least 1";
        QTest::newRow("decimal refused") << formOf({{W, LimitKey::Daily, QStringLiteral("1.5"), false}}) << ""
                                         << "Web credits / day: a whole number";
        QTest::newRow("negative refused") << formOf({{A, LimitKey::PerSec, QStringLiteral("-1"), false}}) << ""
                                          << "API requests / second: a whole number";
        QTest::newRow("too large refused")
            << formOf({{W, LimitKey::Daily, QStringLiteral("9007199254740992"), false}}) << ""
            << "Web credits / day: at most 9,007,199,254,740,991";
        // Only the first problem is reported, and web cells are checked before API ones: the API
        // cell is listed first here, yet the web message is the one returned.
        QTest::newRow("web checked before api") << formOf({{A, LimitKey::PerSec, QStringLiteral("x"), false},
                                                           {W, LimitKey::Daily, QStringLiteral("y"), false}})
                                                << ""
                                                << "Web credits / day: a whole number";
        // A ticked "No limit" ignores the box's text, even text that would otherwise be refused as
        // not whole.
        QTest::newRow("no limit wins over text")
            << formOf({{W, LimitKey::Window10m, QStringLiteral("abc"), true}}) << R"({"web":{"window_10m_units":null}})"
            << "";
        // The note is trimmed, and the until text is read as UTC and sent as epoch milliseconds,
        // two hours after kNow.
        QTest::newRow("until and note") << formOf({{W, LimitKey::Burst, QStringLiteral("5"), false}},
                                                  QStringLiteral("2027-01-15 10:00"), QStringLiteral("  contract 7  "))
                                        << R"({"note":"contract 7","until":1800007200000,"web":{"burst":5}})"
                                        << "";
        // 07:00 is one hour before kNow, so the end is refused although the burst value is valid.
        QTest::newRow("until in the past")
            << formOf({{W, LimitKey::Burst, QStringLiteral("5"), false}}, QStringLiteral("2027-01-15 07:00")) << ""
            << "The end must be in the future.";
        // The invalid date is reported with the same message as a past end, ahead of the equally
        // invalid burst box, so the end is checked before any cell.
        QTest::newRow("until invalid, checked first")
            << formOf({{W, LimitKey::Burst, QStringLiteral("x"), false}}, QStringLiteral("2027-02-30 10:00")) << ""
            << "The end must be in the future.";
    }

    // The body is compared as compact text, or as an empty string when limitsRequest returned no
    // body, so one row checks both outcomes.
    void overrideRequests()
    {
        QFETCH(admin::LimitsForm, form);
        QFETCH(QString, body);
        QFETCH(QString, error);
        const admin::LimitsRequest request = admin::limitsRequest(form, kNow);
        QCOMPARE(request.body ? compact(*request.body) : QString(), body);
        QCOMPARE(request.error, error);
    }

    // An override as read from the server fills the form, and the filled form then rebuilds the
    // same request.
    void formFromOverride()
    {
        admin::LimitsOverride override;
        override.raw = QJsonObject{{"web", QJsonObject{{"per_sec", 7}, {"daily_units", QJsonValue::Null}}},
                                   {"api", QJsonObject{{"burst", QJsonValue::Null}, {"window_10m_units", 250}}},
                                   {"until", 1'800'007'200'000.0},
                                   {"note", "contract 7"}};
        override.untilMs = 1'800'007'200'000;
        override.note = QStringLiteral("contract 7");
        const admin::LimitsForm form = admin::limitsFormFrom(override);
        QCOMPARE(form.at(LimitSide::Web, LimitKey::PerSec).text, QStringLiteral("7"));
        // daily_units null on a credit key becomes a ticked "No limit" with an empty box.
        QVERIFY(form.at(LimitSide::Web, LimitKey::Daily).noLimit);
        QCOMPARE(form.at(LimitSide::Web, LimitKey::Daily).text, QString());
        QCOMPARE(form.at(LimitSide::Web, LimitKey::Burst).text, QString()); // absent stays empty
        // A null on a rate key is an empty box, never "No limit".
        QCOMPARE(form.at(LimitSide::Api, LimitKey::Burst).text, QString());
        QVERIFY(!form.at(LimitSide::Api, LimitKey::Burst).noLimit);
        QCOMPARE(form.at(LimitSide::Api, LimitKey::Window10m).text, QStringLiteral("250"));
        // The until milliseconds come back as the "T"-separated UTC value the input holds, the
        // same shape formOf produces.
        QCOMPARE(form.untilValue, QStringLiteral("2027-01-15T10:00"));
        QCOMPARE(form.note, QStringLiteral("contract 7"));
        // The form sends back what it was filled with.
        admin::LimitsForm again = form;
        // Copies the value into the typed text, as when the field is left untouched. The expected
        // body keeps the null daily_units but drops the API burst, whose null became an empty box.
        again.untilText = form.untilValue;
        QCOMPARE(compact(*admin::limitsRequest(again, kNow).body),
                 QStringLiteral(R"({"api":{"window_10m_units":250},"note":"contract 7","until":1800007200000,)"
                                R"("web":{"daily_units":null,"per_sec":7}})"));
    }

    // LimitProfile is built positionally as per-second rate, burst, 10-minute credits and daily
    // credits, as the expected texts show. A nullopt credit reads "unlimited", the burst is shown
    // only when it differs from the rate, a missing rate shows a dash, and no profile means no API
    // access. The Hungarian row also drops the thousands separator.
    void limitTexts_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<std::optional<admin::LimitProfile>>("profile");
        QTest::addColumn<QString>("text");
        using P = admin::LimitProfile;
        QTest::newRow("missing") << "en" << std::optional<P>() << "no API access";
        QTest::newRow("burst differs") << "en" << std::optional<P>(P{10, 20, 3000, std::nullopt})
                                       << "10/s (burst 20) · 3,000 / 10 min · unlimited / day";
        QTest::newRow("burst equal") << "en" << std::optional<P>(P{5, 5, 1200, 60000})
                                     << "5/s · 1,200 / 10 min · 60,000 / day";
        QTest::newRow("no rate") << "en" << std::optional<P>(P{}) << "— · unlimited / 10 min · unlimited / day";
        QTest::newRow("Hungarian") << "hu" << std::optional<P>(P{10, 20, 3000, std::nullopt})
                                   << "10/s (löket 20) · 3000 / 10 perc · korlátlan / nap";
    }

    void limitTexts()
    {
        QFETCH(QString, locale);
        QFETCH(std::optional<admin::LimitProfile>, profile);
        QFETCH(QString, text);
        i18n::setLocale(locale);
        QCOMPARE(admin::limitText(profile), text);
    }

    // One cell of the plan column: no plan gives a dash, a missing credit value "unlimited", and
    // numbers are grouped as in English.
    void planCells()
    {
        const admin::LimitProfile plan{10, std::nullopt, 3000, std::nullopt};
        QCOMPARE(admin::planCellText(std::nullopt, LimitKey::PerSec), QStringLiteral("—"));
        QCOMPARE(admin::planCellText(plan, LimitKey::PerSec), QStringLiteral("10"));
        QCOMPARE(admin::planCellText(plan, LimitKey::Daily), QStringLiteral("unlimited"));
        QCOMPARE(admin::planCellText(plan, LimitKey::Window10m), QStringLiteral("3,000"));
    }

    // Parameters come out in a fixed order: the trimmed search as q, then the filters, then sort,
    // order and a limit of 50, with the cursor last and only when given. The empty-list text names
    // the search when there is one, otherwise says whether filters are set.
    void usersQueries_data()
    {
        QTest::addColumn<admin::UsersFilters>("filters");
        QTest::addColumn<std::optional<QString>>("cursor");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("empty");
        admin::UsersFilters none;
        QTest::newRow("defaults") << none << std::optional<QString>() << "sort=created_at&order=desc&limit=50"
                                  << "No users yet";
        admin::UsersFilters search = none;
        search.search = QStringLiteral("  ann@x.io ");
        QTest::newRow("search trimmed") << search << std::optional<QString>(QStringLiteral("c2"))
                                        << "q=ann@x.io&sort=created_at&order=desc&limit=50&cursor=c2"
                                        << "No users match “ann@x.io”";
        admin::UsersFilters filtered = none;
        filtered.role = QStringLiteral("admin");
        filtered.blocked = QStringLiteral("true");
        filtered.plan = QStringLiteral("PRO");
        filtered.sort = QStringLiteral("last_login_at");
        filtered.order = QStringLiteral("asc");
        QTest::newRow("filters") << filtered << std::optional<QString>()
                                 << "role=admin&blocked=true&plan=PRO&sort=last_login_at&order=asc&limit=50"
                                 << "No users match the filters";
        admin::UsersFilters sortOnly = none;
        sortOnly.order = QStringLiteral("asc");
        // Changing only the order leaves "No users yet", since ordering does not narrow the list.
        QTest::newRow("sort is not a filter")
            << sortOnly << std::optional<QString>() << "sort=created_at&order=asc&limit=50"
            << "No users yet";
    }

    void usersQueries()
    {
        QFETCH(admin::UsersFilters, filters);
        QFETCH(std::optional<QString>, cursor);
        QFETCH(QString, query);
        QFETCH(QString, empty);
        QStringList parts;
        // Rebuilds the query string from the returned pairs in their order, so both the order and
        // the values are checked.
        for (const auto& [name, value] : admin::usersQuery(filters, cursor))
            parts << name + u'=' + value.toVariant().toString();
        QCOMPARE(parts.join(u'&'), query);
        QCOMPARE(admin::usersEmptyText(filters), empty);
    }

    // An override with no end stays in effect; one whose end equals now is already expired, so the
    // end time is exclusive. The tooltip joins the note and the UTC end with a middle dot and is
    // empty when neither is set.
    void overrideStates()
    {
        admin::LimitsOverride open;
        QCOMPARE(admin::listOverrideState(std::nullopt, kNow), admin::OverrideState::None);
        QCOMPARE(admin::listOverrideState(open, kNow), admin::OverrideState::InEffect);
        admin::LimitsOverride later = open;
        later.untilMs = kNow + 1;
        later.note = QStringLiteral("contract");
        QCOMPARE(admin::listOverrideState(later, kNow), admin::OverrideState::InEffect);
        admin::LimitsOverride ended = open;
        ended.untilMs = kNow;
        QCOMPARE(admin::listOverrideState(ended, kNow), admin::OverrideState::Expired);
        QCOMPARE(admin::overrideTooltip(later), QStringLiteral("contract · until 2027-01-15 08:00 UTC"));
        QCOMPARE(admin::overrideTooltip(open), QString());
    }

    // With the inactive contract plan in the list it is the default; without it CORE is chosen
    // over the add-on, and an empty list gives nullopt. Labels add "(add-on)" for the addon kind
    // and "(hidden, contract)" for the inactive plan with the contract interval.
    void subscriptionPlans()
    {
        const QList<admin::AdminPlan> plans{planOf(QStringLiteral("CORE"), QStringLiteral("Core")),
                                            planOf(QStringLiteral("BOOK"), QStringLiteral("Order book"),
                                                   QStringLiteral("month"), QStringLiteral("addon")),
                                            planOf(QStringLiteral("ENT"), QStringLiteral("Enterprise"),
                                                   QStringLiteral("contract"), QStringLiteral("plan"), false)};
        QCOMPARE(admin::defaultSubscriptionPlan(plans).value_or(QString()), QStringLiteral("ENT"));
        QCOMPARE(admin::defaultSubscriptionPlan(plans.mid(0, 2)).value_or(QString()), QStringLiteral("CORE"));
        QVERIFY(!admin::defaultSubscriptionPlan({}));
        QCOMPARE(admin::subscriptionPlanLabel(plans[0]), QStringLiteral("Core"));
        QCOMPARE(admin::subscriptionPlanLabel(plans[1]), QStringLiteral("Order book (add-on)"));
        QCOMPARE(admin::subscriptionPlanLabel(plans[2]), QStringLiteral("Enterprise (hidden, contract)"));
    }

    // The id is percent-encoded as a single path segment, so dots, slashes and spaces cannot
    // change the route. In the file name dots, slashes and spaces become underscores while
    // letters, digits and hyphens stay.
    void pathsAndFiles_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("file");
        QTest::newRow("number") << "42"
                                << "/admin/users/42/block"
                                << "talvo-export-42.json";
        QTest::newRow("uuid") << "6f1c-9a"
                              << "/admin/users/6f1c-9a/block"
                              << "talvo-export-6f1c-9a.json";
        QTest::newRow("slashes and dots") << "../a/b c"
                                          << "/admin/users/..%2Fa%2Fb%20c/block"
                                          << "talvo-export-___a_b_c.json";
    }

    void pathsAndFiles()
    {
        QFETCH(QString, id);
        QFETCH(QString, path);
        QFETCH(QString, file);
        QCOMPARE(admin::userPath(id, QStringLiteral("/block")), path);
        QCOMPARE(admin::exportFileName(id), file);
    }

    // Only the https dashboard row opens; plain http, the javascript and file schemes, a URL with
    // a user part before the host, and empty text are all refused.
    void stripePages_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://dashboard.stripe.com/customers/cus_1" << true;
        QTest::newRow("http") << "http://dashboard.stripe.com/customers/cus_1" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("user part") << "https://a@evil.example/" << false;
        QTest::newRow("empty") << "" << false;
    }

    void stripePages()
    {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        QCOMPARE(admin::isStripePageUrl(url), opens);
    }
};

// Runs every slot of the test object with the given command-line arguments; QTest::qExec returns 0
// when all pass and non-zero when any fails.
int runUsersRulesTests(int argc, char** argv)
{
    UsersRulesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_admin_users_rules.moc"
