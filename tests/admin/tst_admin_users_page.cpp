// The users section over a scripted service: the list's search (300 ms after the last keystroke),
// filters and cursor pager, and a fresh list after a detail; the buttons of a deleted user; the
// limits dialog that fills its form once; the manual subscription dialog's default plan and end;
// the detail's export file. With TALVO_SHOT_DIR set, the list, a detail and every dialog are saved
// there in both themes and both languages.

#include "AdminFixture.h"
#include "ui/admin/AdminControls.h"
#include "ui/admin/FormDialog.h"
#include "ui/admin/UserDetailSection.h"
#include "ui/admin/UserLimitsDialog.h"
#include "ui/admin/UsersPlansCard.h"
#include "ui/admin/UsersSection.h"
#include "ui/frame/FileSaver.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/Router.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ResourceLoader.h"
#include "ui/widgets/ConfirmDialog.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/ThemeManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace talvo;
using admin::LimitKey;
using admin::LimitSide;
using testing::AdminFixture;

namespace {

// Milliseconds on the fixture's timer; the subscription dialog's default end and its "future"
// check are measured against it.
constexpr qint64 kNow = 1'800'000'030'000; // the fixture's clock

// Builds one user record whose fields depend on the id. Odd ids have a last login. Ids not
// divisible by 3 carry two active subscriptions, one with source "stripe" and one with source
// "manual". Only id 1 has the payment customer id and its dashboard address.
QJsonObject userJson(int id, const QString& status, const QJsonValue& override = QJsonValue::Null,
                     const QString& role = QStringLiteral("user"))
{
    const QJsonArray subscriptions{
        QJsonObject{
            {"plan", "PRO"}, {"status", "active"}, {"source", "stripe"}, {"current_period_end", 1'801'000'000'000.0}},
        QJsonObject{{"plan", "ENTERPRISE"},
                    {"status", "active"},
                    {"source", "manual"},
                    {"current_period_end", 1'830'000'000'000.0}}};
    return QJsonObject{{"id", id},
                       {"email", QStringLiteral("user%1@example.com").arg(id)},
                       {"role", role},
                       {"status", status},
                       {"locale", "hu"},
                       {"created_at", 1'790'000'000'000.0 + id},
                       {"last_login_at", id % 2 ? QJsonValue(1'799'990'000'000.0) : QJsonValue(QJsonValue::Null)},
                       {"subscriptions", id % 3 ? subscriptions : QJsonArray{}},
                       {"limits_override", override},
                       {"stripe_customer_id", id == 1 ? QJsonValue("cus_Q1w2E3") : QJsonValue(QJsonValue::Null)},
                       {"stripe_customer_url", id == 1 ? QJsonValue("https://dashboard.stripe.com/customers/cus_Q1w2E3")
                                                       : QJsonValue(QJsonValue::Null)}};
}

// A page of count users starting at id first. Id 2 is blocked, id 3 deleted and the rest active;
// id 5 is an admin. Ids 1 and 4 carry overrides, and id 4's until lies before kNow. A null next
// cursor marks the last page.
QJsonObject usersAnswer(int first, int count, qint64 total, const QJsonValue& next)
{
    QJsonArray users;
    for (int i = 0; i < count; ++i) {
        const int id = first + i;
        const QString status = id == 2   ? QStringLiteral("blocked")
                               : id == 3 ? QStringLiteral("deleted")
                                         : QStringLiteral("active");
        const QJsonValue override =
            id == 1   ? QJsonValue(QJsonObject{{"web", QJsonObject{{"per_sec", 30}}}, {"note", "contract 7"}})
            : id == 4 ? QJsonValue(QJsonObject{{"api", QJsonObject{{"burst", 9}}}, {"until", 1'700'000'000'000.0}})
                      : QJsonValue(QJsonValue::Null);
        users.append(userJson(id, status, override, id == 5 ? QStringLiteral("admin") : QStringLiteral("user")));
    }
    return QJsonObject{{"users", users}, {"total", total}, {"next_cursor", next}};
}

// Four plans: CORE and PRO monthly, ENTERPRISE an inactive contract plan with no prices, and the
// add-on BOOK. Only CORE has a monthly price id, and no plan has a yearly one.
QJsonArray plansAnswer()
{
    const auto plan = [](const char* code, const char* name, const char* kind, const char* interval, int cents,
                         const QJsonValue& yearCents, bool active, const QJsonValue& price) {
        return QJsonObject{{"code", code},
                           {"name", name},
                           {"kind", kind},
                           {"interval", interval},
                           {"price_cents", cents},
                           {"price_year_cents", yearCents},
                           {"currency", "USD"},
                           {"features", QJsonArray{}},
                           {"active", active},
                           {"stripe_price_id", price},
                           {"stripe_price_year_id", QJsonValue::Null}};
    };
    return QJsonArray{
        plan("CORE", "Core", "plan", "month", 2900, 29000, true, "price_1Core"),
        plan("PRO", "Pro", "plan", "month", 9900, 99000, true, QJsonValue::Null),
        plan("ENTERPRISE", "Enterprise", "plan", "contract", 0, QJsonValue::Null, false, QJsonValue::Null),
        plan("BOOK", "Order book", "addon", "month", 1900, QJsonValue::Null, true, QJsonValue::Null)};
}

// The plan and effective profiles are the same object. The web side's null daily_units means no
// limit, and planApi fills the API side, which is null in every call here.
QJsonObject limitsAnswer(const QJsonValue& override, bool active, const QJsonValue& planApi)
{
    const QJsonObject web{
        {"per_sec", 10}, {"burst", 20}, {"window_10m_units", 3000}, {"daily_units", QJsonValue::Null}};
    return QJsonObject{{"limits_override", override},
                       {"override_active", active},
                       {"plan", QJsonObject{{"web", web}, {"api", planApi}}},
                       {"effective", QJsonObject{{"web", web}, {"api", planApi}}}};
}

// Always the detail of user 7, whatever id the route asks for. Session "s/1" contains a slash for
// the URL-encoding check. Key k2's expiry lies before kNow, while k1 never expires. Of the two
// wallet links, one is live and one has ended.
QJsonObject detailAnswer(const QString& status)
{
    return QJsonObject{
        {"user", userJson(7, status, QJsonObject{{"web", QJsonObject{{"per_sec", 30}}}, {"note", "contract 7"}})},
        {"authenticator", true},
        {"telegram", QJsonObject{{"status", "member"},
                                 {"linked_at", 1'799'000'000'000.0},
                                 {"channels", QJsonArray{QJsonObject{{"channel", "core"}, {"status", "member"}},
                                                         QJsonObject{{"channel", "vip"}, {"status", "removed"}}}}}},
        {"limits", QJsonObject{{"effective", QJsonObject{{"web", QJsonObject{{"per_sec", 30},
                                                                             {"burst", 20},
                                                                             {"window_10m_units", 3000},
                                                                             {"daily_units", QJsonValue::Null}}},
                                                         {"api", QJsonValue::Null}}}}},
        {"sessions", QJsonArray{QJsonObject{{"sid", "s/1"},
                                            {"user_agent", "Mozilla/5.0 (X11; Linux x86_64) Firefox/133.0"},
                                            {"client", "web"},
                                            {"ip", "203.0.113.9"},
                                            {"created_at", 1'799'900'000'000.0},
                                            {"last_seen_at", 1'799'990'000'000.0},
                                            {"refresh_count", 3}}}},
        {"api_keys", QJsonArray{QJsonObject{{"id", "k1"},
                                            {"name", "Backtests"},
                                            {"prefix", "ab12cd34"},
                                            {"created_at", 1'799'000'000'000.0},
                                            {"last_used_at", QJsonValue::Null},
                                            {"expires_at", QJsonValue::Null},
                                            {"revoked_at", QJsonValue::Null}},
                                QJsonObject{{"id", "k2"},
                                            {"name", "Old"},
                                            {"prefix", "ee11ff22"},
                                            {"created_at", 1'798'000'000'000.0},
                                            {"last_used_at", QJsonValue::Null},
                                            {"expires_at", 1'799'000'000'000.0},
                                            {"revoked_at", QJsonValue::Null}}}},
        {"vesper",
         QJsonObject{{"status", QJsonObject{{"state", "linked"},
                                            {"relink_banned_until", QJsonValue::Null},
                                            {"notice", QJsonValue::Null}}},
                     {"links", QJsonArray{QJsonObject{{"address", "0x52908400098527886E0F7030069857D2E4169EE7"},
                                                      {"state", "linked"},
                                                      {"end_reason", QJsonValue::Null},
                                                      {"verify_sig_id", 301234},
                                                      {"page_checked", false},
                                                      {"linked_at", 1'799'000'000'000.0},
                                                      {"ended_at", QJsonValue::Null},
                                                      {"last_checked_at", 1'799'990'000'000.0}},
                                          QJsonObject{{"address", "0xabc"},
                                                      {"state", "ended"},
                                                      {"end_reason", "lost"},
                                                      {"verify_sig_id", 300001},
                                                      {"page_checked", true},
                                                      {"linked_at", 1'790'000'000'000.0},
                                                      {"ended_at", 1'795'000'000'000.0},
                                                      {"last_checked_at", 1'795'000'000'000.0}}}}}}};
}

// Files every screenshot of this file under the "users" group.
void shoot(AdminFixture& f, const QString& name)
{
    f.shoot(QStringLiteral("users"), name);
}

// Returns the visible button with the given object name whose userId property matches, or nullptr.
// The visibility check means a button that exists but is hidden for this status counts as absent,
// which the negative checks rely on.
QPushButton* rowButton(AdminFixture& f, const QString& name, int userId)
{
    for (QPushButton* button : f.frame->findChildren<QPushButton*>(name))
        if (button->property("userId").toString() == QString::number(userId) && button->isVisibleTo(f.frame.get()))
            return button;
    return nullptr;
}

} // namespace

class UsersPageTest final : public QObject {
    Q_OBJECT

private slots:
    // init runs before every test, so a language change in one test cannot leak into the next.
    void init() { i18n::setLocale(QStringLiteral("en")); }

    void searchFiltersAndPagerShareOneCursorStack()
    {
        AdminFixture f;
        f.answer("GET", QStringLiteral("/admin/users"), 200, usersAnswer(1, 50, 120, "c2"));
        f.answer("GET", QStringLiteral("/admin/plans"), 200, plansAnswer());
        f.start(QStringLiteral("/admin/users"));
        auto* section = f.find<admin::UsersSection>();
        QVERIFY(section);
        // The first load sorts newest first, asks for 50 rows and sends no cursor.
        QCOMPARE(f.lastQuery("GET", QStringLiteral("/admin/users")).toString(),
                 QStringLiteral("sort=created_at&order=desc&limit=50"));
        QCOMPARE(section->pager()->rangeText(), QStringLiteral("1–50 of 120"));
        QCOMPARE(f.find<QLabel>(QStringLiteral("usersTotal"))->text(), QStringLiteral("120 users"));
        // "Any plan" plus the four plans of plansAnswer, inactive ENTERPRISE included.
        QCOMPARE(section->planBox()->count(), 5); // "Any plan" and the four plans
        QCOMPARE(section->searchField()->accessibleName(), QStringLiteral("Search users"));
        shoot(f, QStringLiteral("list"));

        // The next page sends c2, the previous answer's next_cursor, and the range moves to
        // 51–100.
        f.answer("GET", QStringLiteral("/admin/users"), 200, usersAnswer(51, 50, 120, "c3"));
        section->pager()->nextButton()->click();
        f.settle();
        QCOMPARE(f.lastQuery("GET", QStringLiteral("/admin/users")).queryItemValue("cursor"), QStringLiteral("c2"));
        QCOMPARE(section->pager()->rangeText(), QStringLiteral("51–100 of 120"));

        // The search waits for 300 ms of quiet, then starts from the first page.
        const int before = f.sentCount("GET", QStringLiteral("/admin/users"));
        // Five keys, then 299 ms: still inside the quiet period, so nothing is sent.
        QTest::keyClicks(section->searchField(), QStringLiteral("user1"));
        f.timers.advance(299);
        f.settle();
        QCOMPARE(f.sentCount("GET", QStringLiteral("/admin/users")), before);
        // The extra key restarts the 300 ms wait, so a further 299 ms again sends nothing; only
        // the last 1 ms fires the single request.
        QTest::keyClicks(section->searchField(), QStringLiteral("0"));
        f.timers.advance(299);
        QCOMPARE(f.sentCount("GET", QStringLiteral("/admin/users")), before);
        // The answer is queued before the timer fires so that the request finds it.
        f.answer("GET", QStringLiteral("/admin/users"), 200, usersAnswer(10, 1, 1, QJsonValue::Null));
        f.timers.advance(1);
        f.settle();
        QCOMPARE(f.sentCount("GET", QStringLiteral("/admin/users")), before + 1);
        QUrlQuery query = f.lastQuery("GET", QStringLiteral("/admin/users"));
        QCOMPARE(query.queryItemValue("q"), QStringLiteral("user10"));
        QVERIFY(!query.hasQueryItem("cursor"));
        // The search empties the cursor stack: no cursor is sent, the depth is 0 and the range
        // starts at 1.
        QCOMPARE(section->cursors().depth(), 0);
        QCOMPARE(section->pager()->rangeText(), QStringLiteral("1–1 of 1"));

        // A filter empties the stack too; an empty page names the search.
        f.answer("GET", QStringLiteral("/admin/users"), 200, usersAnswer(1, 0, 0, QJsonValue::Null));
        // Changing the role reloads at once, with no quiet period, and keeps the search text.
        section->roleBox()->setCurrentIndex(section->roleBox()->findData(QStringLiteral("admin")));
        f.settle();
        query = f.lastQuery("GET", QStringLiteral("/admin/users"));
        QCOMPARE(query.queryItemValue("role"), QStringLiteral("admin"));
        QCOMPARE(query.queryItemValue("q"), QStringLiteral("user10"));
        QCOMPARE(section->state()->screen(), widgets::PageScreen::Empty);
        // The empty text quotes the search in curly quotes.
        QCOMPARE(admin::usersEmptyText(section->filters()), QStringLiteral("No users match “user10”"));

        // A detail and back: the list starts afresh.
        f.answer("GET", QStringLiteral("/admin/users/10"), 200, detailAnswer(QStringLiteral("active")));
        f.frame->services().router.navigate(QStringLiteral("/admin/users/10"));
        f.settle();
        QVERIFY(f.find<admin::UserDetailSection>());
        f.answer("GET", QStringLiteral("/admin/users"), 200, usersAnswer(1, 50, 120, "c2"));
        f.frame->services().router.navigate(QStringLiteral("/admin/users"));
        f.settle();
        // The pointer is fetched again because the list was rebuilt after the detail; the old
        // section may no longer exist.
        section = f.find<admin::UsersSection>();
        QVERIFY(section);
        // The rebuilt list has a blank search and sends the default query again.
        QCOMPARE(section->searchField()->text(), QString());
        QCOMPARE(f.lastQuery("GET", QStringLiteral("/admin/users")).toString(),
                 QStringLiteral("sort=created_at&order=desc&limit=50"));
    }

    void rowActionsFollowTheStatus()
    {
        AdminFixture f;
        f.answer("GET", QStringLiteral("/admin/users"), 200, usersAnswer(1, 5, 5, QJsonValue::Null));
        f.answer("GET", QStringLiteral("/admin/plans"), 200, plansAnswer());
        f.start(QStringLiteral("/admin/users"));
        // 1 active with a customer, 2 blocked, 3 deleted, 4 active.
        QVERIFY(rowButton(f, QStringLiteral("userBlock"), 1));
        // User 1 already has a customer id, so it gets no create button.
        QVERIFY(!rowButton(f, QStringLiteral("createStripe"), 1));
        QVERIFY(rowButton(f, QStringLiteral("userUnblock"), 2));
        QVERIFY(!rowButton(f, QStringLiteral("userBlock"), 2));
        QVERIFY(!rowButton(f, QStringLiteral("userBlock"), 3));
        QVERIFY(!rowButton(f, QStringLiteral("userUnblock"), 3));
        // A deleted user keeps only the details button.
        QVERIFY(!rowButton(f, QStringLiteral("createStripe"), 3));
        QVERIFY(rowButton(f, QStringLiteral("userDetails"), 3));
        // User 4 is active with no customer id, so the create button is shown and enabled.
        QPushButton* create = rowButton(f, QStringLiteral("createStripe"), 4);
        QVERIFY(create && create->isEnabled());

        // Block asks first; confirming posts, tells and reloads.
        rowButton(f, QStringLiteral("userBlock"), 4)->click();
        f.settle();
        auto* confirm = f.find<widgets::ConfirmDialog>(QStringLiteral("blockUserDialog"));
        QVERIFY(confirm && confirm->isOpen());
        QCOMPARE(confirm->titleText(), QStringLiteral("Block user4@example.com?"));
        shoot(f, QStringLiteral("block-confirm"));
        // Loads are counted before confirming, so the reload after the block can be checked as
        // exactly one more request.
        const int loads = f.sentCount("GET", QStringLiteral("/admin/users"));
        confirm->confirmButton()->click();
        f.settle();
        QCOMPARE(f.sentCount("POST", QStringLiteral("/admin/users/4/block")), 1);
        QVERIFY(f.toastTexts().contains(QStringLiteral("user4@example.com blocked")));
        QCOMPARE(f.sentCount("GET", QStringLiteral("/admin/users")), loads + 1);

        // A refused unblock says why and keeps the list.
        f.answerError("POST", QStringLiteral("/admin/users/2/unblock"), 409, QStringLiteral("conflict"),
                      QStringLiteral("the user is not blocked"));
        rowButton(f, QStringLiteral("userUnblock"), 2)->click();
        f.settle();
        QVERIFY(f.toastTexts().contains(QStringLiteral("The user is not blocked.")));
    }

    void deletedUserCannotBeResetOrBilled()
    {
        AdminFixture f;
        f.answer("GET", QStringLiteral("/admin/users/7"), 200, detailAnswer(QStringLiteral("deleted")));
        f.start(QStringLiteral("/admin/users/7"));
        auto* reset = f.find<QPushButton>(QStringLiteral("resetAuthenticator"));
        QVERIFY(reset);
        // A deleted user's authenticator cannot be reset, so the button exists but is disabled.
        QVERIFY(!reset->isEnabled());

        f.answer("GET", QStringLiteral("/admin/users/8"), 200, detailAnswer(QStringLiteral("active")));
        f.frame->services().router.navigate(QStringLiteral("/admin/users/8"));
        f.settle();
        reset = f.find<QPushButton>(QStringLiteral("resetAuthenticator"));
        QVERIFY(reset && reset->isEnabled());
        // Active key: revocable; expired key: not.
        QCOMPARE(f.frame->findChildren<QPushButton*>(QStringLiteral("revokeKey")).size(), 1);
        // The long address is shortened to its first six and last four characters around an
        // ellipsis.
        QCOMPARE(f.find<QLabel>(QStringLiteral("walletAddress"))->text().contains(QStringLiteral("0x5290…9EE7")), true);
        shoot(f, QStringLiteral("detail"));

        auto* detail = f.find<admin::UserDetailSection>();
        widgets::ConfirmDialog* dialog = detail->askToResetAuthenticator();
        f.settle();
        shoot(f, QStringLiteral("reset-confirm"));
        dialog->confirmButton()->click();
        f.settle();
        QCOMPARE(f.sentCount("POST", QStringLiteral("/admin/users/8/reset-authenticator")), 1);
        QVERIFY(f.toastTexts().contains(QStringLiteral("Authenticator reset")));

        // Ends the first session parsed from the detail, the one with id "s/1".
        dialog = detail->askToEndSession(detail->detail()->sessions.first());
        f.settle();
        QCOMPARE(dialog->findChildren<QLabel*>().size() > 0, true);
        dialog->confirmButton()->click();
        f.settle();
        // The session id travels URL-encoded.
        const net::HttpRequest& last = f.transport.request(f.transport.sentCount() - 2);
        QCOMPARE(last.method, QByteArray("DELETE"));
        // The slash in "s/1" is sent as %2F, so the id stays a single path segment.
        QVERIFY(last.url.toString(QUrl::FullyEncoded).endsWith(QStringLiteral("/admin/users/8/sessions/s%2F1")));
    }

    void exportIsSavedAsIndentedJson()
    {
        AdminFixture f;
        f.answer("GET", QStringLiteral("/admin/users/8"), 200, detailAnswer(QStringLiteral("active")));
        f.answer("GET", QStringLiteral("/admin/users/8/export"), 200,
                 QJsonObject{{"email", "user8@example.com"}, {"sessions", QJsonArray{1}}});
        f.start(QStringLiteral("/admin/users/8"));
        QTemporaryDir dir;
        QString proposed;
        // The save dialog is replaced: the hook records the proposed name and returns a path in
        // the temporary folder.
        f.frame->services().files.setSaveDialog([&](const QString& name) -> std::optional<QString> {
            proposed = name;
            return dir.filePath(name);
        });
        widgets::ConfirmDialog* dialog = f.find<admin::UserDetailSection>()->askToExport();
        f.settle();
        dialog->confirmButton()->click();
        f.settle();
        // The name uses the route's id 8, not the detail's id 7.
        QCOMPARE(proposed, QStringLiteral("talvo-export-8.json"));
        QFile file(dir.filePath(proposed));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The saved file holds the export answer indented by two spaces per level.
        QCOMPARE(file.readAll(),
                 QByteArray("{\n  \"email\": \"user8@example.com\",\n  \"sessions\": [\n    1\n  ]\n}"));
        QVERIFY(f.toastTexts().contains(QStringLiteral("Done")));
    }

    void limitsFormIsFilledOnce()
    {
        AdminFixture f;
        f.answer("GET", QStringLiteral("/admin/users"), 200, usersAnswer(1, 5, 5, QJsonValue::Null));
        // The override's daily_units is an explicit null, which means no limit, not "use the
        // plan".
        const QJsonObject override{{"web", QJsonObject{{"per_sec", 30}, {"daily_units", QJsonValue::Null}}},
                                   {"until", 1'800'007'200'000.0},
                                   {"note", "contract 7"}};
        f.answer("GET", QStringLiteral("/admin/users/1/limits"), 200, limitsAnswer(override, true, QJsonValue::Null));
        f.start(QStringLiteral("/admin/users"));
        rowButton(f, QStringLiteral("userLimits"), 1)->click();
        f.settle();
        auto* dialog = f.find<admin::UserLimitsDialog>();
        QVERIFY(dialog && dialog->filled());
        QCOMPARE(dialog->field(LimitSide::Web, LimitKey::PerSec)->text(), QStringLiteral("30"));
        // The null from the override ticks "no limit" and disables that field.
        QVERIFY(dialog->noLimitBox(LimitSide::Web, LimitKey::Daily)->isChecked());
        QVERIFY(!dialog->field(LimitSide::Web, LimitKey::Daily)->isEnabled());
        // A key without an override shows the plan's value as a placeholder, here burst 20.
        QCOMPARE(dialog->field(LimitSide::Web, LimitKey::Burst)->placeholderText(), QStringLiteral("20"));
        QCOMPARE(dialog->untilField()->value(), QStringLiteral("2027-01-15T10:00"));
        QCOMPARE(dialog->noteField()->text(), QStringLiteral("contract 7"));
        // The remove button is visible because the user has an override.
        QVERIFY(dialog->removeButton()->isVisible());
        // No API profile in the plans: the API side is disabled and the note says why.
        QVERIFY(!dialog->field(LimitSide::Api, LimitKey::PerSec)->isEnabled());
        QVERIFY(!dialog->noLimitBox(LimitSide::Api, LimitKey::Daily)->isEnabled());
        QVERIFY(f.find<QLabel>(QStringLiteral("noApiPlans")));
        QCOMPARE(dialog->field(LimitSide::Web, LimitKey::Window10m)->accessibleName(),
                 QStringLiteral("Web credits / 10 min override"));
        shoot(f, QStringLiteral("limits"));

        // A later load does not undo what the administrator typed.
        dialog->field(LimitSide::Web, LimitKey::PerSec)->setText(QStringLiteral("1 500"));
        f.answer("GET", QStringLiteral("/admin/users/1/limits"), 200,
                 limitsAnswer(QJsonValue::Null, false, QJsonValue::Null));
        // Reloading with a different answer changes none of the typed values: the form is filled
        // from the first load only.
        dialog->loader()->reload();
        f.settle();
        QCOMPARE(dialog->field(LimitSide::Web, LimitKey::PerSec)->text(), QStringLiteral("1 500"));
        QVERIFY(dialog->noLimitBox(LimitSide::Web, LimitKey::Daily)->isChecked());

        // A local problem stays in the dialog.
        dialog->field(LimitSide::Web, LimitKey::Burst)->setText(QStringLiteral("0"));
        dialog->save();
        f.settle();
        QCOMPARE(dialog->errorText(), QStringLiteral("Web burst: at least 1"));
        QCOMPARE(f.sentCount("PUT", QStringLiteral("/admin/users/1/limits")), 0);

        // A cleared field is left out of the body: web holds only per_sec and the null
        // daily_units, while the note is kept.
        dialog->field(LimitSide::Web, LimitKey::Burst)->clear();
        const int loads = f.sentCount("GET", QStringLiteral("/admin/users"));
        dialog->save();
        f.settle();
        const QJsonObject sent = f.lastBody("PUT", QStringLiteral("/admin/users/1/limits"));
        QCOMPARE(sent.value("web").toObject(), (QJsonObject{{"per_sec", 1500}, {"daily_units", QJsonValue::Null}}));
        QCOMPARE(sent.value("note").toString(), QStringLiteral("contract 7"));
        QVERIFY(f.toastTexts().contains(
            QStringLiteral("Limits of user1@example.com saved; every API instance applies them within a minute")));
        // A saved change reloads the list once.
        QCOMPARE(f.sentCount("GET", QStringLiteral("/admin/users")), loads + 1);
        // After a save the dialog is either gone or closed.
        QVERIFY(!f.find<admin::UserLimitsDialog>() || !f.find<admin::UserLimitsDialog>()->isOpen());
    }

    void manualSubscriptionPrefersAContractPlan()
    {
        AdminFixture f;
        f.answer("GET", QStringLiteral("/admin/users"), 200, usersAnswer(1, 5, 5, QJsonValue::Null));
        f.answer("GET", QStringLiteral("/admin/plans"), 200, plansAnswer());
        f.start(QStringLiteral("/admin/users"));
        rowButton(f, QStringLiteral("userSubscription"), 4)->click();
        f.settle();
        auto* dialog = f.find<admin::FormDialog>(QStringLiteral("subscriptionDialog"));
        QVERIFY(dialog && dialog->isOpen());
        auto* plan = f.find<QComboBox>(QStringLiteral("subscriptionPlan"));
        // The contract plan is chosen by default even though it is inactive, and its label says it
        // is hidden and a contract.
        QCOMPARE(plan->currentData().toString(), QStringLiteral("ENTERPRISE"));
        QCOMPARE(plan->currentText(), QStringLiteral("Enterprise (hidden, contract)"));
        auto* end = f.find<admin::UtcField>(QStringLiteral("subscriptionEnd"));
        // The default end is 365 days (31,536,000,000 ms) after the fixture's clock.
        QCOMPARE(end->value(), admin::utcValueOf(kNow + 31'536'000'000));
        shoot(f, QStringLiteral("subscription"));

        // An end one minute before now is refused locally, and nothing is posted.
        end->setValue(admin::utcValueOf(kNow - 60'000));
        dialog->save();
        f.settle();
        QCOMPARE(dialog->errorText(), QStringLiteral("The end must be in the future."));
        QCOMPARE(f.sentCount("POST", QStringLiteral("/admin/subscriptions")), 0);

        end->setValue(QStringLiteral("2027-06-01T12:00"));
        dialog->save();
        f.settle();
        const QJsonObject sent = f.lastBody("POST", QStringLiteral("/admin/subscriptions"));
        QCOMPARE(sent.value("user_id").toInt(), 4);
        QCOMPARE(sent.value("plan_code").toString(), QStringLiteral("ENTERPRISE"));
        // period_end is sent as epoch milliseconds of the UTC value typed.
        QCOMPARE(static_cast<qint64>(sent.value("period_end").toDouble()),
                 *admin::utcValueToMs(QStringLiteral("2027-06-01T12:00")));
    }

    void planPricesAreTrimmedOrNull()
    {
        AdminFixture f;
        f.answer("GET", QStringLiteral("/admin/users"), 200, usersAnswer(1, 5, 5, QJsonValue::Null));
        f.answer("GET", QStringLiteral("/admin/plans"), 200, plansAnswer());
        f.start(QStringLiteral("/admin/users"));
        // No edit on the contract plan.
        QStringList editable;
        // Every plan but the contract one gets an edit button, in the order of the plans answer.
        for (QPushButton* edit : f.frame->findChildren<QPushButton*>(QStringLiteral("editPrices")))
            editable << edit->property("code").toString();
        QCOMPARE(editable, (QStringList{"CORE", "PRO", "BOOK"}));
        // The first edit button belongs to CORE, which is why the title names Core.
        f.frame->findChildren<QPushButton*>(QStringLiteral("editPrices")).first()->click();
        f.settle();
        auto* dialog = f.find<admin::FormDialog>(QStringLiteral("pricesDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->titleText(), QStringLiteral("Stripe prices of Core"));
        shoot(f, QStringLiteral("prices"));
        f.find<QLineEdit>(QStringLiteral("monthlyPrice"))->setText(QStringLiteral("  price_9Z  "));
        f.find<QLineEdit>(QStringLiteral("yearlyPrice"))->setText(QStringLiteral("   "));
        // The monthly id is sent trimmed, and the blank yearly id is sent as null.
        dialog->save();
        f.settle();
        QCOMPARE(f.lastBody("PUT", QStringLiteral("/admin/plans/CORE")),
                 (QJsonObject{{"stripe_price_id", "price_9Z"}, {"stripe_price_year_id", QJsonValue::Null}}));
        // Saving reloads the plans, which makes two GETs in all.
        QCOMPARE(f.sentCount("GET", QStringLiteral("/admin/plans")), 2);
    }
};

// Runs every slot of the class with the given command line and returns QTest's result, which is
// non-zero when a test fails.
int runUsersPageTests(int argc, char** argv)
{
    UsersPageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_admin_users_page.moc"
