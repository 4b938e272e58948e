// The console over a scripted service: routing and tabs, the overview's figures and bars, the
// audit log's debounced filters and cursor pager, the settings dialog's checks and save, the
// theme-colour editor's save, conflict and kept edits; with TALVO_SHOT_DIR set, every section is
// saved there in both themes and both languages.

#include "AdminFixture.h"
#include "ui/account/ColourSheet.h"
#include "ui/account/ColourWidgets.h"
#include "ui/admin/AdminControls.h"
#include "ui/admin/AdminPager.h"
#include "ui/admin/AuditSection.h"
#include "ui/admin/FormDialog.h"
#include "ui/admin/OverviewSection.h"
#include "ui/admin/SettingsSection.h"
#include "ui/admin/ThemeColoursSection.h"
#include "ui/admin/UnsavedColoursGuard.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/Router.h"
#include "ui/i18n/Localisation.h"
#include "ui/indicators/ColourStores.h"
#include "ui/net/ResourceLoader.h"
#include "ui/widgets/ConfirmDialog.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/SegmentedControl.h"
#include "ui/widgets/ThemeManager.h"

#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace talvo;
using testing::AdminFixture;

namespace {

// Builds the overview answer: 1,234 active sessions, plans PRO with 40 users and CORE with 1, 80
// users without a plan, and 30 days of counts from 2027-01-01 to 2027-01-30.
QJsonObject overviewAnswer()
{
    QJsonArray daily;
    // Registrations are day % 4, so the most is 3. Sign-ins are day % 9, so the most is 8, except
    // on day 30, which gets 20 and so is the largest count of any day. The bars are scaled against
    // that 20.
    for (int day = 1; day <= 30; ++day)
        daily.append(QJsonObject{{"day", QStringLiteral("2027-01-%1").arg(day, 2, 10, QChar(u'0'))},
                                 {"registrations", day % 4},
                                 {"sign_ins", day == 30 ? 20 : day % 9}});
    return QJsonObject{{"active_sessions", 1234},
                       {"users_per_plan", QJsonArray{QJsonObject{{"plan", "PRO"}, {"users", 40}},
                                                     QJsonObject{{"plan", "CORE"}, {"users", 1}}}},
                       {"users_without_plan", 80},
                       {"daily", daily}};
}

// Builds one page of audit entries with ids first … first+count-1, and `next` as the answer's
// cursor. A null cursor marks the last page.
QJsonObject auditAnswer(int first, int count, const QJsonValue& next)
{
    // Every third entry (i % 3 == 0) is a setting change by admin:2, with a target and a
    // before/after payload. The others are sign-ins with a null target and an empty payload.
    // Entries at an even i carry an address and the others a null one, so the table gets both
    // filled and empty cells.
    QJsonArray entries;
    for (int i = 0; i < count; ++i)
        entries.append(QJsonObject{
            {"id", first + i},
            {"at", 1'800'000'000'000.0 - (first + i) * 60'000.0},
            {"actor", i % 3 == 0 ? "admin:2" : "user:1"},
            {"action", i % 3 == 0 ? "setting.update" : "auth.sign_in"},
            {"target", i % 3 == 0 ? QJsonValue("setting:ingest.fill_deadline_s") : QJsonValue()},
            {"ip", i % 2 == 0 ? QJsonValue("203.0.113.9") : QJsonValue()},
            {"data", i % 3 == 0 ? QJsonObject{{"key", "ingest.fill_deadline_s"}, {"previous", 600}, {"value", 900}}
                                : QJsonObject{}}});
    return QJsonObject{{"entries", entries}, {"next_cursor", next}};
}

// Three settings, one each of boolean, number and object value. The object holds a null
// translation. They are listed out of key order; the settings test expects the edit buttons sorted
// by key.
QJsonArray settingsAnswer()
{
    return QJsonArray{
        QJsonObject{
            {"key", "signup.open"}, {"value", true}, {"updated_at", 1'800'000'000'000.0}, {"updated_by", "system"}},
        QJsonObject{{"key", "ingest.fill_deadline_s"},
                    {"value", 900},
                    {"updated_at", 1'800'000'000'000.0},
                    {"updated_by", "admin:2"}},
        QJsonObject{
            {"key", "maintenance.banner"},
            {"value",
             QJsonObject{
                 {"en",
                  "The service is read-only from 22:00 to 22:30 UTC for a database upgrade; charts keep working."},
                 {"hu", QJsonValue::Null}}},
            {"updated_at", 1'790'000'000'000.0},
            {"updated_by", "admin:2"}}};
}

// Three catalogue entries. Only DEMA-1a has a prediction flag, and it is the instrument whose line
// colour the theme tests edit.
QJsonArray catalogAnswer()
{
    return QJsonArray{
        QJsonObject{{"code", "DEMA-1a"}, {"type", "DEMA"}, {"name", "DEMA 1a"}, {"has_prediction", true}},
        QJsonObject{{"code", "NWE-15min"}, {"type", "NWE"}, {"name", "NWE 15"}},
        QJsonObject{{"code", "ZIVIZ-15min"}, {"type", "ZIVIZ"}, {"name", "ZIVIZ 15"}},
    };
}

// One stored theme-colour entry: a single line colour for DEMA-1a, a version and a save time. The
// same shape serves as the GET answer, the PUT answer and the `current` entry of a conflict.
QJsonObject savedEntry(int version, const QString& line)
{
    return QJsonObject{{"colors", QJsonObject{{"lines", QJsonObject{{"DEMA-1a", QJsonObject{{"line", line}}}}}}},
                       {"version", version},
                       {"updated_at", 1'799'000'000'000.0}};
}

// Files every picture of this suite under the "admin" group of the fixture's shots.
void shoot(AdminFixture& f, const QString& name)
{
    f.shoot(QStringLiteral("admin"), name);
}

} // namespace

// Each slot builds its own AdminFixture with scripted answers, a controllable timer source
// (`timers`) and the colour drafts and stores. Slots share nothing but the locale reset in init().
class AdminPageTest final : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs init() before every test function. The locale goes back to English so the label
    // checks don't depend on a language left behind by an earlier shot or test.
    void init() { i18n::setLocale(QStringLiteral("en")); }

    // Columns: the signed-in role, the path started at, and the path expected once routing
    // settles.
    void routing_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("lands");
        // An administrator without a section, or with an unknown one, is sent to the first
        // section, /admin/sources.
        QTest::newRow("console without a section") << "admin"
                                                   << "/admin"
                                                   << "/admin/sources";
        QTest::newRow("unknown section") << "admin"
                                         << "/admin/bogus"
                                         << "/admin/sources";
        QTest::newRow("a section") << "admin"
                                   << "/admin/audit"
                                   << "/admin/audit";
        // A user's detail path has a second segment and must survive routing unchanged.
        QTest::newRow("a user's detail") << "admin"
                                         << "/admin/users/17"
                                         << "/admin/users/17";
        // Anyone who is not an administrator is sent to /chart, whichever admin path they asked
        // for.
        QTest::newRow("not an administrator") << "user"
                                              << "/admin/settings"
                                              << "/chart";
        QTest::newRow("not an administrator, no section") << "user"
                                                          << "/admin"
                                                          << "/chart";
    }

    void routing()
    {
        QFETCH(QString, role);
        QFETCH(QString, at);
        QFETCH(QString, lands);
        AdminFixture f;
        // `me` is the profile the fixture serves for the signed-in account. The role is set before
        // start() because routing reads it on the first navigation.
        f.me.insert("role", role);
        f.start(at);
        QCOMPARE(f.currentPath(), lands);
        // The console page exists exactly when the role is admin, so the non-admin rows also prove
        // that no page was built.
        QCOMPARE(f.page() != nullptr, role == u"admin");
    }

    void tabsInOrderWithTheCurrentMarked()
    {
        AdminFixture f;
        f.answer("GET", QStringLiteral("/admin/settings"), 200, settingsAnswer());
        f.start(QStringLiteral("/admin/sources"));
        admin::AdminPage* page = f.page();
        QVERIFY(page);
        // The labels are compared in the order findChildren returns the buttons named "adminTab".
        const QList<QPushButton*> tabs = page->findChildren<QPushButton*>(QStringLiteral("adminTab"));
        QStringList labels;
        for (QPushButton* tab : tabs)
            labels << tab->accessibleName();
        QCOMPARE(labels, (QStringList{"Sources & calendars", "Groups & nodes", "Instruments", "Indicators",
                                      "Theme colours", "Users", "Overview", "Audit log", "Settings", "Gap log"}));
        // The visible text doubles the ampersand because a single & in a button's text marks a
        // keyboard mnemonic. The accessible name above keeps the plain form.
        QCOMPARE(page->tabButton(QStringLiteral("sources"))->text(), QStringLiteral("Sources && calendars"));
        // The dynamic "current" property is what marks the selected tab.
        QVERIFY(page->tabButton(QStringLiteral("sources"))->property("current").toBool());
        // The first section is built inside the console.
        QCOMPARE(page->sectionContent()->objectName(), QStringLiteral("sourcesSection"));
        shoot(f, QStringLiteral("pending"));

        // A real click goes through the tab's routing. settle() lets the navigation and the
        // scripted settings request finish before the checks.
        QTest::mouseClick(page->tabButton(QStringLiteral("settings")), Qt::LeftButton);
        f.settle();
        QCOMPARE(f.currentPath(), QStringLiteral("/admin/settings"));
        QCOMPARE(f.page(), page); // the same console, another section
        QVERIFY(page->tabButton(QStringLiteral("settings"))->property("current").toBool());
        QVERIFY(!page->tabButton(QStringLiteral("sources"))->property("current").toBool());
        QVERIFY(qobject_cast<admin::SettingsSection*>(page->sectionContent()));
        // The settings answer was scripted before start, and the section asks for it exactly once
        // when it is built.
        QCOMPARE(f.sentCount("GET", QStringLiteral("/admin/settings")), 1);
    }

    void overviewFiguresAndBars()
    {
        AdminFixture f;
        f.answer("GET", QStringLiteral("/admin/overview"), 200, overviewAnswer());
        f.start(QStringLiteral("/admin/overview"));
        auto* section = f.find<admin::OverviewSection>();
        QVERIFY(section);
        QCOMPARE(section->state()->screen(), widgets::PageScreen::Content);
        // In the English locale 1234 is shown with a group separator.
        QCOMPARE(f.find<QLabel>(QStringLiteral("activeSessions"))->text(), QStringLiteral("1,234"));

        // Plans: the largest is the 80 users without a plan.
        const QList<admin::BarCell*> planBars =
            f.find<QWidget>(QStringLiteral("plansCard"))->findChildren<admin::BarCell*>();
        // Three bars: PRO, CORE and the users without a plan, in that order.
        QCOMPARE(planBars.size(), 3);
        QCOMPARE(planBars.at(0)->barWidth(), 80);  // 40 of 80: 50 % of 160 px
        QCOMPARE(planBars.at(1)->barWidth(), 2);   // 1 of 80 rounds to 1 %, at least 2 px
        QCOMPARE(planBars.at(2)->barWidth(), 160); // the largest

        // Days: newest first, against the largest count of any day (20 sign-ins).
        const QList<admin::BarCell*> dayBars =
            f.find<QWidget>(QStringLiteral("dailyTable"))->findChildren<admin::BarCell*>();
        // Each of the 30 days has two bars, registrations then sign-ins, so 60 in all.
        QCOMPARE(dayBars.size(), 60);
        // Index 1 is the newest day's second bar: day 30's 20 sign-ins, the largest value, hence
        // the full 160 px.
        QCOMPARE(dayBars.at(1)->value(), 20);
        QCOMPARE(dayBars.at(1)->barWidth(), 160);
        QCOMPARE(dayBars.at(0)->value(), 2); // day 30: 30 % 4
        // 2 of 20 is 10 %, and 10 % of 160 px is 16 px.
        QCOMPARE(dayBars.at(0)->barWidth(), 16);
        // With two bars per row and the newest day first, index 2 × 3 is the registrations of the
        // fourth row.
        QCOMPARE(dayBars.at(2 * 3)->value(), 3); // day 27
        shoot(f, QStringLiteral("overview"));
    }

    void overviewFailureOffersTryAgain()
    {
        AdminFixture f;
        // A 403 with an error code and message, to reach the section's error screen.
        f.answerError("GET", QStringLiteral("/admin/overview"), 403, QStringLiteral("forbidden"),
                      QStringLiteral("admin role required"));
        f.start(QStringLiteral("/admin/overview"));
        auto* section = f.find<admin::OverviewSection>();
        QCOMPARE(section->state()->screen(), widgets::PageScreen::Error);
        // The reload picks up this newer scripted answer for the same method and path, and the
        // section leaves the error screen.
        f.answer("GET", QStringLiteral("/admin/overview"), 200, overviewAnswer());
        section->loader()->reload();
        f.settle();
        QCOMPARE(section->state()->screen(), widgets::PageScreen::Content);
    }

    void auditFiltersWaitForTheLastKeystrokeAndEmptyTheCursorStack()
    {
        AdminFixture f;
        // A first page of 50 with a next cursor, so the pager can go forward but not back.
        f.answer("GET", QStringLiteral("/admin/audit"), 200, auditAnswer(1, 50, QStringLiteral("c1")));
        f.start(QStringLiteral("/admin/audit"));
        auto* section = f.find<admin::AuditSection>();
        QVERIFY(section);
        QCOMPARE(f.sentCount("GET", QStringLiteral("/admin/audit")), 1);
        // The first request asks for 50 entries and carries no cursor.
        QCOMPARE(f.lastQuery("GET", QStringLiteral("/admin/audit")).queryItemValue("limit"), QStringLiteral("50"));
        QVERIFY(!f.lastQuery("GET", QStringLiteral("/admin/audit")).hasQueryItem("cursor"));
        // The range is shown with an en dash, counting from 1.
        QCOMPARE(section->pager()->rangeText(), QStringLiteral("1–50"));
        QVERIFY(!section->pager()->previousButton()->isEnabled());
        QVERIFY(section->pager()->nextButton()->isEnabled());
        // The clear button stays hidden while every filter is empty.
        QVERIFY(section->clearButton()->isHidden());
        shoot(f, QStringLiteral("audit"));

        // Next: with the answer's cursor; rows 51 on.
        f.answer("GET", QStringLiteral("/admin/audit"), 200, auditAnswer(51, 20, QJsonValue::Null));
        // The request sends the cursor from the previous answer, and that step is pushed on the
        // cursor stack.
        QTest::mouseClick(section->pager()->nextButton(), Qt::LeftButton);
        f.settle();
        QCOMPARE(f.lastQuery("GET", QStringLiteral("/admin/audit")).queryItemValue("cursor"), QStringLiteral("c1"));
        QCOMPARE(section->cursors().depth(), 1);
        // The range continues from the 50 already passed: 51 to 50 + 20 = 70.
        QCOMPARE(section->pager()->rangeText(), QStringLiteral("51–70"));
        QVERIFY(section->pager()->previousButton()->isEnabled());
        // A null next_cursor ends the list, so next is disabled while previous, with one step on
        // the stack, is enabled.
        QVERIFY(!section->pager()->nextButton()->isEnabled());

        // Typing: nothing is asked until 300 ms after the last keystroke.
        f.answer("GET", QStringLiteral("/admin/audit"), 200, auditAnswer(1, 3, QJsonValue::Null));
        // "admin" starts the debounce. After 200 ms ":2" restarts it, so 299 ms after the last key
        // nothing has gone out, and the request leaves at the 300th.
        QTest::keyClicks(section->actorField(), QStringLiteral("admin"));
        f.timers.advance(200);
        QTest::keyClicks(section->actorField(), QStringLiteral(":2"));
        f.timers.advance(299);
        f.settle();
        QCOMPARE(f.sentCount("GET", QStringLiteral("/admin/audit")), 2);
        // The clear button appears as soon as a field has text, before the debounced request is
        // sent.
        QVERIFY(!section->clearButton()->isHidden());
        f.timers.advance(1);
        f.settle();
        QCOMPARE(f.sentCount("GET", QStringLiteral("/admin/audit")), 3);
        const QUrlQuery query = f.lastQuery("GET", QStringLiteral("/admin/audit"));
        // The colon may travel percent-encoded, so the value is compared fully decoded.
        QCOMPARE(query.queryItemValue("actor", QUrl::FullyDecoded), QStringLiteral("admin:2"));
        QVERIFY(!query.hasQueryItem("cursor"));
        // A changed filter drops the cursor stack and goes back to the first page, hence no cursor
        // and a range from 1.
        QCOMPARE(section->cursors().depth(), 0);
        QCOMPARE(section->pager()->rangeText(), QStringLiteral("1–3"));
        shoot(f, QStringLiteral("audit-filtered"));

        // An invalid date is marked and left out; a valid one goes as epoch ms.
        QTest::keyClicks(section->fromField(), QStringLiteral("2026-02-29 10:00"));
        // The expected `to` value is the same epoch-ms base the scripted entries use.
        QTest::keyClicks(section->untilField(), QStringLiteral("2027-01-15 08:00"));
        // Both fields were typed with no time between them, so one 300 ms wait covers both.
        f.timers.advance(300);
        f.settle();
        QVERIFY(section->fromField()->property("error").toBool());
        const QUrlQuery dated = f.lastQuery("GET", QStringLiteral("/admin/audit"));
        // The invalid from date is left out of the query rather than sent empty.
        QVERIFY(!dated.hasQueryItem("from"));
        QCOMPARE(dated.queryItemValue("to"), QStringLiteral("1800000000000"));

        // Clearing empties all five and asks once more, 300 ms later.
        const int before = f.sentCount("GET", QStringLiteral("/admin/audit"));
        QTest::mouseClick(section->clearButton(), Qt::LeftButton);
        // Clearing empties the filters and hides the button at once. The request still waits for
        // the debounce.
        QCOMPARE(section->filters().any(), false);
        QVERIFY(section->clearButton()->isHidden());
        f.timers.advance(300);
        f.settle();
        QCOMPARE(f.sentCount("GET", QStringLiteral("/admin/audit")), before + 1);
        // With no filters and no cursor left, the query holds only the page size.
        QCOMPARE(f.lastQuery("GET", QStringLiteral("/admin/audit")).query(), QStringLiteral("limit=50"));
    }

    void auditShowsEmptyAndLaterPageErrors()
    {
        AdminFixture f;
        // An empty first page, to reach the empty screen.
        f.answer("GET", QStringLiteral("/admin/audit"), 200,
                 QJsonObject{{"entries", QJsonArray{}}, {"next_cursor", QJsonValue::Null}});
        f.start(QStringLiteral("/admin/audit"));
        auto* section = f.find<admin::AuditSection>();
        QCOMPARE(section->state()->screen(), widgets::PageScreen::Empty);
        // With nothing to page through, the pager is hidden.
        QVERIFY(section->pager()->isHidden());

        f.answer("GET", QStringLiteral("/admin/audit"), 200, auditAnswer(1, 50, QStringLiteral("c1")));
        // A filter change brings a full page with a next cursor, which brings back the content
        // screen and the pager.
        QTest::keyClicks(section->actionField(), QStringLiteral("sign"));
        f.timers.advance(300);
        f.settle();
        QCOMPARE(section->state()->screen(), widgets::PageScreen::Content);
        // The next page fails with a 500.
        f.answerError("GET", QStringLiteral("/admin/audit"), 500, QStringLiteral("internal"), QStringLiteral("boom"));
        // Clicking next asks for the second page, which gets the 500.
        QTest::mouseClick(section->pager()->nextButton(), Qt::LeftButton);
        f.settle();
        // The page shown stays; the failure stands under it.
        QCOMPARE(section->state()->screen(), widgets::PageScreen::Content);
        QVERIFY(!f.find<QWidget>(QStringLiteral("pageError"))->isHidden());
        // The 50 entries already shown are kept.
        QCOMPARE(section->entries().size(), 50);
    }

    void settingsDialogChecksBeforeSaving()
    {
        AdminFixture f;
        f.answer("GET", QStringLiteral("/admin/settings"), 200, settingsAnswer());
        f.start(QStringLiteral("/admin/settings"));
        auto* section = f.find<admin::SettingsSection>();
        QCOMPARE(section->state()->screen(), widgets::PageScreen::Content);
        QStringList keys;
        for (QPushButton* edit : f.frame->findChildren<QPushButton*>(QStringLiteral("editSetting")))
            keys << edit->property("key").toString();
        // Keys come out sorted, whatever order the answer listed them in.
        QCOMPARE(keys, (QStringList{"ingest.fill_deadline_s", "maintenance.banner", "signup.open"}));
        shoot(f, QStringLiteral("settings"));

        // std::nullopt opens the dialog for a new setting rather than for an existing one.
        admin::FormDialog* dialog = section->openDialog(std::nullopt);
        f.settle();
        QCOMPARE(dialog->titleText(), QStringLiteral("New setting"));
        auto* key = dialog->findChild<QLineEdit*>(QStringLiteral("settingKey"));
        auto* value = dialog->findChild<admin::JsonField*>(QStringLiteral("settingValueField"));
        // A new setting's value starts as an empty JSON object.
        QCOMPARE(value->text(), QStringLiteral("{\n}"));
        // The space breaks the key rule, and the dialog refuses before any request.
        key->setText(QStringLiteral("ingest fill"));
        dialog->save();
        f.settle();
        QCOMPARE(dialog->errorText(), QStringLiteral("The key may contain letters, digits, dot, dash and underscore."));
        // Spaces around the key are trimmed rather than refused: the PUT below goes to the trimmed
        // key.
        key->setText(QStringLiteral(" ingest.fill_deadline_s "));
        // The key is now valid, but the value is not JSON, so the value check reports the parser's
        // error under a "Value: " prefix.
        value->setText(QStringLiteral("{\"a\": }"));
        shoot(f, QStringLiteral("settings-dialog"));
        dialog->save();
        f.settle();
        QVERIFY2(dialog->errorText().startsWith(QStringLiteral("Value: Invalid JSON: ")),
                 qPrintable(dialog->errorText()));
        // Neither failed check sent anything.
        QCOMPARE(f.sentCount("PUT", QStringLiteral("/admin/settings/ingest.fill_deadline_s")), 0);

        // Any JSON is accepted as a value, here an array mixing a number and a string.
        value->setText(QStringLiteral("[1, \"two\"]"));
        dialog->save();
        f.settle();
        QCOMPARE(f.sentCount("PUT", QStringLiteral("/admin/settings/ingest.fill_deadline_s")), 1);
        // The body wraps the parsed value under "value".
        QCOMPARE(f.lastBody("PUT", QStringLiteral("/admin/settings/ingest.fill_deadline_s")),
                 (QJsonObject{{"value", QJsonArray{1, "two"}}}));
        // A successful save fetches the list again, so the start-up GET plus this one makes 2.
        QCOMPARE(f.sentCount("GET", QStringLiteral("/admin/settings")), 2);
    }

    void settingsServiceRefusalStaysInTheDialog()
    {
        AdminFixture f;
        f.answer("GET", QStringLiteral("/admin/settings"), 200, settingsAnswer());
        f.answerError("PUT", QStringLiteral("/admin/settings/signup.open"), 403, QStringLiteral("forbidden"),
                      QStringLiteral("admin role required"));
        f.start(QStringLiteral("/admin/settings"));
        // Buttons follow the sorted keys, so the last one edits signup.open, whose PUT is scripted
        // to fail.
        auto* edit = f.frame->findChildren<QPushButton*>(QStringLiteral("editSetting")).last();
        QTest::mouseClick(edit, Qt::LeftButton);
        f.settle();
        auto* dialog = f.find<admin::FormDialog>(QStringLiteral("settingDialog"));
        QVERIFY(dialog && dialog->isOpen());
        // An existing setting shows its key as the title and has no key field, so the key can't be
        // changed.
        QCOMPARE(dialog->titleText(), QStringLiteral("signup.open"));
        QVERIFY(!dialog->findChild<QLineEdit*>(QStringLiteral("settingKey")));
        QCOMPARE(dialog->findChild<admin::JsonField*>()->text(), QStringLiteral("true"));
        dialog->save();
        f.settle();
        // On refusal the dialog stays open, shows the error, lets the user try again and does not
        // reload the list.
        QVERIFY(dialog->isOpen());
        QVERIFY(!dialog->errorText().isEmpty());
        QVERIFY(dialog->saveButton()->isEnabled());
        QCOMPARE(f.sentCount("GET", QStringLiteral("/admin/settings")), 1);
    }

    void themeColoursSaveWithTheStartingVersion()
    {
        AdminFixture f;
        f.answer("GET", QStringLiteral("/indicators/catalog"), 200, catalogAnswer());
        f.answer("GET", QStringLiteral("/theme-colors"), 200,
                 QJsonObject{{"dark", savedEntry(4, "#aabbcc")}, {"light", QJsonValue::Null}});
        // The service answers the save with version 5.
        f.answer("PUT", QStringLiteral("/admin/theme-colors/dark"), 200, savedEntry(5, "#ff0000"));
        f.start(QStringLiteral("/admin/colors"));
        auto* editor = f.find<admin::ThemeColoursSection>();
        QVERIFY(editor);
        QCOMPARE(editor->state()->screen(), widgets::PageScreen::Content);
        QVERIFY(editor->dark());
        // Save waits for an edit. Reset is enabled because a saved entry exists; it is disabled
        // for the unsaved light theme in the conflict test.
        QVERIFY(!editor->saveButton()->isEnabled());
        QVERIFY(editor->resetButton()->isEnabled());
        QVERIFY(editor->statusLine()->text().startsWith(QStringLiteral("Last saved 2027-01-")));
        QCOMPARE(editor->sheet()->picker(QStringLiteral("DEMA-1a"), QStringLiteral("line"))->colour(),
                 QStringLiteral("#aabbcc"));

        // Typed in upper case. The picker keeps it in lower case, as the check after navigation
        // shows.
        editor->sheet()->picker(QStringLiteral("DEMA-1a"), QStringLiteral("line"))->type(QStringLiteral("#FF0000"));
        f.settle();
        QVERIFY(editor->saveButton()->isEnabled());
        // The draft is kept in the fixture's shared draft store, keyed by dark (true) or light
        // (false), not in the section.
        QVERIFY(f.drafts->draft(true).has_value());
        // The theme's segment label marks the unsaved edits.
        QCOMPARE(editor->themeControl()->button(QStringLiteral("dark"))->text(),
                 QStringLiteral("Dark theme · not saved"));
        shoot(f, QStringLiteral("colors-unsaved"));

        // The edits outlive leaving the console's section.
        f.frame->services().router.navigate(QStringLiteral("/admin/audit"));
        f.settle();
        f.frame->services().router.navigate(QStringLiteral("/admin/colors"));
        f.settle();
        editor = f.find<admin::ThemeColoursSection>();
        QCOMPARE(editor->sheet()->picker(QStringLiteral("DEMA-1a"), QStringLiteral("line"))->colour(),
                 QStringLiteral("#ff0000"));

        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        f.settle();
        const QJsonObject body = f.lastBody("PUT", QStringLiteral("/admin/theme-colors/dark"));
        // The save sends the version the edit started from, 4, not the version the answer will
        // bring.
        QCOMPARE(body.value("version").toInt(), 4);
        QCOMPARE(body.value("colors")
                     .toObject()
                     .value("lines")
                     .toObject()
                     .value("DEMA-1a")
                     .toObject()
                     .value("line")
                     .toString(),
                 QStringLiteral("#ff0000"));
        // After the save the draft is gone, save is disabled again, the store holds version 5 from
        // the answer and a toast confirms it.
        QVERIFY(!f.drafts->any());
        QVERIFY(!editor->saveButton()->isEnabled());
        QCOMPARE(f.stores->themeColours()->theme(true)->version, 5);
        QVERIFY(f.toastTexts().contains(QStringLiteral("Dark theme: saved for everyone")));
    }

    void closingWithUnsavedThemeColoursAsksFirst()
    {
        AdminFixture f;
        f.answer("GET", QStringLiteral("/indicators/catalog"), 200, catalogAnswer());
        f.start(QStringLiteral("/admin/colors"));
        // The guard watches the drafts and the frame's close. Parented to the frame, it is
        // destroyed with it.
        new admin::UnsavedColoursGuard(*f.drafts, *f.frame, f.frame.get());
        auto* editor = f.find<admin::ThemeColoursSection>();
        editor->sheet()->picker(QStringLiteral("DEMA-1a"), QStringLiteral("line"))->type(QStringLiteral("#00ff00"));
        f.settle();
        QVERIFY(f.drafts->any());
        // close() returns false: the window stays open while the guard asks.
        QVERIFY(!f.frame->close());
        f.settle();
        auto* ask = f.find<widgets::ConfirmDialog>(QStringLiteral("closeWithUnsavedColours"));
        QVERIFY(ask && ask->isOpen());
        QVERIFY(f.frame->isVisible());
        // Confirming throws the drafts away and lets the frame close.
        QTest::mouseClick(ask->confirmButton(), Qt::LeftButton);
        f.settle();
        QVERIFY(!f.drafts->any());
        QVERIFY(!f.frame->isVisible());
    }

    void themeColoursConflictAdoptsTheOtherAdministratorsEntry()
    {
        AdminFixture f;
        f.answer("GET", QStringLiteral("/indicators/catalog"), 200, catalogAnswer());
        f.answer("GET", QStringLiteral("/theme-colors"), 200,
                 QJsonObject{{"dark", QJsonValue::Null}, {"light", QJsonValue::Null}});
        // A 409 whose payload carries the other administrator's entry at version 2.
        f.answerError("PUT", QStringLiteral("/admin/theme-colors/light"), 409, QStringLiteral("version_conflict"),
                      QStringLiteral("the settings were changed elsewhere"),
                      QJsonObject{{"current", savedEntry(2, "#123abc")}});
        f.start(QStringLiteral("/admin/colors"));
        auto* editor = f.find<admin::ThemeColoursSection>();
        // false selects the light theme, which has no saved entry, so reset is disabled and the
        // status names the built-in colours.
        editor->showTheme(false);
        QVERIFY(!editor->resetButton()->isEnabled());
        QCOMPARE(editor->statusLine()->text(), QStringLiteral("Nothing saved: the built-in colours"));
        // An edit to the first heat colour makes the draft.
        editor->sheet()->heatPicker(0)->type(QStringLiteral("#010203"));
        f.settle();
        QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
        f.settle();
        // With nothing saved, the starting version sent is 0.
        QCOMPARE(f.lastBody("PUT", QStringLiteral("/admin/theme-colors/light")).value("version").toInt(), 0);
        // After the conflict the draft is dropped and marked as conflicted, the store takes
        // version 2, the sheet shows the other colour and the status label under it is visible.
        QVERIFY(f.drafts->conflicted(false));
        QVERIFY(!f.drafts->draft(false));
        QCOMPARE(f.stores->themeColours()->theme(false)->version, 2);
        QCOMPARE(editor->sheet()->picker(QStringLiteral("DEMA-1a"), QStringLiteral("line"))->colour(),
                 QStringLiteral("#123abc"));
        QVERIFY(editor->findChildren<QLabel*>(QStringLiteral("colourStatus")).last()->isVisible());
        shoot(f, QStringLiteral("colors-conflict"));

        // Another error keeps the edits.
        f.answerError("PUT", QStringLiteral("/admin/theme-colors/light"), 500, QStringLiteral("internal"),
                      QStringLiteral("boom"));
        editor->sheet()->heatPicker(1)->type(QStringLiteral("#0a0b0c"));
        f.settle();
        QVERIFY(!f.drafts->conflicted(false)); // an edit clears the mark
        // Calls save() directly rather than clicking, and goes through the same path.
        editor->save();
        f.settle();
        // The draft is still there after the failure, and save stays enabled for a retry.
        QVERIFY(f.drafts->draft(false).has_value());
        QVERIFY(editor->saveButton()->isEnabled());
    }
};

// Runs every slot of the suite with the given command line. It returns what QTest::qExec returns,
// which is zero when all tests pass.
int runAdminPageTests(int argc, char** argv)
{
    AdminPageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_admin_page.moc"
