// The market sections of the console over a scripted service: sources and calendars with the
// rule dialog and the closure preview, crawler nodes and groups, instruments with pause, resume
// and their dialogs, and the gap log's filters; with TALVO_SHOT_DIR set, every section and
// dialog is saved there in both themes and both languages.

#include "AdminFixture.h"
#include "ui/admin/AdminControls.h"
#include "ui/admin/CalendarsCard.h"
#include "ui/admin/ClosurePreview.h"
#include "ui/admin/FormDialog.h"
#include "ui/admin/GapsSection.h"
#include "ui/admin/InstrumentsSection.h"
#include "ui/admin/NodesSection.h"
#include "ui/admin/SourcesSection.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ResourceLoader.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/StateBox.h"
#include "ui/widgets/Switch.h"
#include "ui/widgets/ThemeManager.h"

#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using namespace talvo;
using testing::AdminFixture;

namespace {

// Drives the market sections of the console through AdminFixture, which answers requests by method
// and path and records what the page sends. Each slot scripts answers with answerMarket plus its
// own routes, opens a route with start, and calls settle so that pending requests and events
// finish. Assertions then read widgets by object name, and read the fixture's sent counts, last
// bodies and last queries. Dialog tests fill fields, call save and check either the error text or
// the body sent; a second GET of a list shows that it was reloaded. kMidnight and kHour build the
// closure and gap timestamps.
constexpr qint64 kMidnight = 1'799'971'200'000; // 2027-01-15 00:00 UTC, the fixture's day
// One hour in milliseconds, added to kMidnight for the closure, gap and filter times.
constexpr qint64 kHour = 3'600'000;

// Every screenshot of this suite is filed under the "admin" name.
void shoot(AdminFixture& f, const QString& name)
{
    f.shoot(QStringLiteral("admin"), name);
}

// Two sources. The first is enabled, with a base URL, caps and limits. The second is disabled,
// with a null base URL and empty objects, so the table must show both states and a dash for the
// missing URL.
QJsonArray sourcesAnswer()
{
    return QJsonArray{QJsonObject{{"id", 1},
                                  {"code", "BINANCE"},
                                  {"name", "Binance Spot"},
                                  {"kind", "crypto_exchange"},
                                  {"adapter", "binance_spot"},
                                  {"base_url", "https://api.binance.com"},
                                  {"caps", QJsonObject{{"book", true}}},
                                  {"limits", QJsonObject{{"weight_per_min", 1200}}},
                                  {"enabled", true}},
                      QJsonObject{{"id", 2},
                                  {"code", "FILE"},
                                  {"name", "File import"},
                                  {"kind", "file"},
                                  {"adapter", "file"},
                                  {"base_url", QJsonValue::Null},
                                  {"caps", QJsonObject{}},
                                  {"limits", QJsonObject{}},
                                  {"enabled", false}}};
}

// Two calendars. The first has no rules. The second has a weekly rule from day 5 to day 1 and a
// one-off rule. The weekly rule's from_time has seconds and its to_time does not, yet the rules
// table must show both as hours and minutes.
QJsonArray calendarsAnswer()
{
    return QJsonArray{QJsonObject{{"id", 1},
                                  {"code", "CRYPTO_24_7"},
                                  {"name", "Crypto"},
                                  {"tz", "UTC"},
                                  {"note", QJsonValue::Null},
                                  {"rules", QJsonArray{}}},
                      QJsonObject{{"id", 2},
                                  {"code", "NYSE"},
                                  {"name", "New York Stock Exchange"},
                                  {"tz", "America/New_York"},
                                  {"note", "Regular session only"},
                                  {"rules", QJsonArray{QJsonObject{{"id", 11},
                                                                   {"kind", "weekly"},
                                                                   {"from_dow", 5},
                                                                   {"to_dow", 1},
                                                                   {"from_time", "16:00:00"},
                                                                   {"to_time", "09:30"},
                                                                   {"valid_from", "2026-01-01"},
                                                                   {"note", "Weekend"}},
                                                       QJsonObject{{"id", 12},
                                                                   {"kind", "once"},
                                                                   {"from_date", "2027-01-18"},
                                                                   {"to_date", "2027-01-19"},
                                                                   {"from_time", "00:00"},
                                                                   {"to_time", "00:00"},
                                                                   {"note", "Martin Luther King Jr. Day"}}}}}};
}

// The only group, id 5. The add dialog must pick it, as the sent group_id checks.
QJsonArray groupsAnswer()
{
    return QJsonArray{QJsonObject{{"id", 5},
                                  {"name", "crypto-main"},
                                  {"range_id", 1},
                                  {"data_db", "talvo_data_crypto"},
                                  {"max_instruments", 20},
                                  {"enabled", true}}};
}

// Two instruments with last-minute times offset from a fixed value. Instrument 21 is active, with
// a book and indicators on. Instrument 22 is paused, with a group id (99) that is not in the
// groups list, a null book, indicators off and its own display zone.
QJsonArray instrumentsAnswer()
{
    const double now = 1'800'000'030'000.0;
    return QJsonArray{QJsonObject{{"id", 21},
                                  {"canonical", "BINANCE:BTCUSDT"},
                                  {"asset_class", "crypto"},
                                  {"calendar_id", 1},
                                  {"group_id", 5},
                                  {"status", "active"},
                                  {"indicators_enabled", true},
                                  {"book", QJsonObject{{"step", 10}, {"range_pct", 2}}},
                                  {"history_from_ms", 1'767'225'600'000.0},
                                  {"display_tz", QJsonValue::Null},
                                  {"quote", "USDT"},
                                  {"last_minute_ms", now - 180'000}},
                      QJsonObject{{"id", 22},
                                  {"canonical", "BINANCE:SOLUSDT"},
                                  {"asset_class", "crypto"},
                                  {"calendar_id", 2},
                                  {"group_id", 99},
                                  {"status", "paused"},
                                  {"indicators_enabled", false},
                                  {"book", QJsonValue::Null},
                                  {"history_from_ms", 1'767'225'600'000.0},
                                  {"display_tz", "America/New_York"},
                                  {"quote", "USDT"},
                                  {"last_minute_ms", now - 3 * kHour}}};
}

// Scripts the five lists the market sections load; the indicators list is empty. A later answer
// for the same route replaces one of these, as the empty-groups case relies on.
void answerMarket(AdminFixture& f)
{
    f.answer("GET", QStringLiteral("/admin/sources"), 200, sourcesAnswer());
    f.answer("GET", QStringLiteral("/admin/calendars"), 200, calendarsAnswer());
    f.answer("GET", QStringLiteral("/admin/groups"), 200, groupsAnswer());
    f.answer("GET", QStringLiteral("/admin/instruments"), 200, instrumentsAnswer());
    f.answer("GET", QStringLiteral("/admin/indicators"), 200, QJsonArray{});
}

// Collects the text of every QLabel below root, or only those with the given object name. The
// table checks work on these cell texts.
QStringList labelTexts(QWidget* root, const QString& name = {})
{
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>(name))
        texts << label->text();
    return texts;
}

// Finds a dialog field by object name and widget type.
template <typename T> T* dialogField(admin::FormDialog* dialog, const QString& name)
{
    return dialog->findChild<T*>(name);
}

} // namespace

class AdminMarketPageTest final : public QObject {
    Q_OBJECT

private slots:
    // Expected texts are English, and the locale can be changed elsewhere in the same process.
    void init() { i18n::setLocale(QStringLiteral("en")); }

    void sourcesListAndSourceDialog()
    {
        AdminFixture f;
        answerMarket(f);
        // The first calendar is selected on start, so its closures are requested. Here they are
        // answered with an empty list.
        f.answer("GET", QStringLiteral("/admin/calendars/1/closures"), 200, QJsonObject{{"closures", QJsonArray{}}});
        f.start(QStringLiteral("/admin/sources"));
        auto* section = f.find<admin::SourcesSection>();
        QVERIFY(section);
        // With every list answered, the section must reach its content screen rather than loading
        // or error.
        QCOMPARE(section->state()->screen(), widgets::PageScreen::Content);
        const QStringList cells = labelTexts(f.find<QWidget>(QStringLiteral("sourcesTable")));
        QVERIFY(cells.contains(QStringLiteral("https://api.binance.com")));
        QVERIFY(cells.contains(QStringLiteral("—"))); // no base URL
        QVERIFY(cells.contains(QStringLiteral("enabled")) && cells.contains(QStringLiteral("disabled")));
        shoot(f, QStringLiteral("sources"));

        // nullopt opens the dialog for a new source, and its enabled switch starts on.
        admin::FormDialog* dialog = section->openDialog(std::nullopt);
        QCOMPARE(dialog->titleText(), QStringLiteral("New source"));
        QVERIFY(dialogField<widgets::Switch>(dialog, QStringLiteral("sourceEnabled"))->isChecked());
        dialogField<QLineEdit>(dialog, QStringLiteral("sourceCode"))->setText(QStringLiteral(" KRAKEN "));
        dialogField<QLineEdit>(dialog, QStringLiteral("sourceName"))->setText(QStringLiteral("Kraken"));
        // The adapter is still empty, so save is refused by the required-fields check before any
        // request.
        dialog->save();
        f.settle();
        QCOMPARE(dialog->errorText(), QStringLiteral("Code, name and adapter are required."));
        dialogField<QLineEdit>(dialog, QStringLiteral("sourceAdapter"))->setText(QStringLiteral("kraken"));
        // Malformed JSON in the limits field gives a parse error that starts with the field's
        // label.
        dialog->findChild<admin::JsonField*>(QStringLiteral("sourceLimits"))->setText(QStringLiteral("{"));
        dialog->save();
        f.settle();
        QVERIFY(dialog->errorText().startsWith(QStringLiteral("Limits: Invalid JSON: ")));
        shoot(f, QStringLiteral("source-dialog"));
        dialog->findChild<admin::JsonField*>(QStringLiteral("sourceLimits"))->setText(QStringLiteral("{\"rps\": 5}"));
        // Only now is the POST answered. The 201 answer leads to the list being fetched again,
        // checked at the end.
        f.answer("POST", QStringLiteral("/admin/sources"), 201, QJsonObject{{"id", 3}});
        dialog->save();
        f.settle();
        const QJsonObject sent = f.lastBody("POST", QStringLiteral("/admin/sources"));
        // The code goes out trimmed, the empty base URL goes as null, kind keeps its default, and
        // the empty caps field becomes an empty object.
        QCOMPARE(sent.value("code").toString(), QStringLiteral("KRAKEN"));
        QVERIFY(sent.value("base_url").isNull());
        QCOMPARE(sent.value("kind").toString(), QStringLiteral("crypto_exchange"));
        QCOMPARE(sent.value("limits").toObject().value("rps").toInt(), 5);
        QCOMPARE(sent.value("caps").toObject(), QJsonObject{});
        QCOMPARE(f.sentCount("GET", QStringLiteral("/admin/sources")), 2); // reloaded
    }

    void calendarSelectionRulesAndPreview()
    {
        AdminFixture f;
        answerMarket(f);
        // NYSE: closed from yesterday evening, and 30 seconds on Monday.
        f.answer("GET", QStringLiteral("/admin/calendars/2/closures"), 200,
                 QJsonObject{{"closures", QJsonArray{QJsonObject{{"from_ms", kMidnight - 3 * kHour},
                                                                 {"to_ms", kMidnight + 14 * kHour}},
                                                     QJsonObject{{"from_ms", kMidnight + 3 * 86'400'000.0},
                                                                 {"to_ms", kMidnight + 3 * 86'400'000.0 + 30'000}}}}});
        // The first calendar's preview fails with 404, so the test can check that the failure
        // stays inside the preview.
        f.answerError("GET", QStringLiteral("/admin/calendars/1/closures"), 404, QStringLiteral("not_found"),
                      QStringLiteral("calendar not found"));
        f.start(QStringLiteral("/admin/sources"));
        admin::CalendarsCard* card = f.find<admin::CalendarsCard>();
        QVERIFY(card);
        QCOMPARE(card->selectedId(), QStringLiteral("1")); // the first
        // The first calendar has no rules, so the noRules label is shown.
        QVERIFY(f.find<QLabel>(QStringLiteral("noRules")));
        // The preview's failure stays in the preview.
        QCOMPARE(card->preview()->shown(), admin::ClosurePreview::Shown::Failed);
        QCOMPARE(f.find<QLabel>(QStringLiteral("previewStatus"))->text(), QStringLiteral("Preview unavailable."));

        // Looks for the row button whose calendarId property is "2". If several rows match, the
        // loop keeps the last one.
        QPushButton* nyse = nullptr;
        for (QPushButton* row : f.frame->findChildren<QPushButton*>(QStringLiteral("calendarRow")))
            nyse = row->property("calendarId").toString() == u"2" ? row : nyse;
        QVERIFY(nyse);
        QTest::mouseClick(nyse, Qt::LeftButton);
        f.settle();
        QCOMPARE(card->selectedId(), QStringLiteral("2"));
        const QStringList rules = labelTexts(f.find<QWidget>(QStringLiteral("rulesTable")), QStringLiteral("ruleText"));
        // The weekly rule shows day names, HH:mm times and an open-ended validity. The one-off
        // rule shows both dates with their times.
        QCOMPARE(rules,
                 (QStringList{"Fri 16:00 → Mon 09:30 (valid 2026-01-01 – …)", "2027-01-18 00:00 → 2027-01-19 00:00"}));
        admin::ClosurePreview* preview = card->preview();
        QCOMPARE(preview->shown(), admin::ClosurePreview::Shown::Closures);
        // The preview asks for closures from the fixture's midnight onward.
        QCOMPARE(f.lastQuery("GET", QStringLiteral("/admin/calendars/2/closures")).queryItemValue("from"),
                 QString::number(kMidnight));
        // Eight axis labels, the first one the selected day in month-day form.
        QCOMPARE(preview->axisLabels().size(), 8);
        QCOMPARE(preview->axisLabels().first(), QStringLiteral("01-15"));
        const std::vector<admin::PreviewBlock> blocks = preview->timeline()->blocks();
        QCOMPARE(int(blocks.size()), 2);
        // The closure that began before the window is cut at the left edge, so its block starts at
        // x 0.
        QCOMPARE(blocks.front().x, 0.0);
        // The 30-second closure still gets a block at least 2 wide.
        QVERIFY(blocks.back().width >= 2.0);
        // Closures are listed in the calendar's own zone, labelled with its offset, here five
        // hours behind UTC.
        QVERIFY(labelTexts(f.find<QWidget>(QStringLiteral("closuresTable")))
                    .contains(QStringLiteral("2027-01-14 16:00 → 2027-01-15 09:00 UTC−5")));
        shoot(f, QStringLiteral("calendars"));

        // A new rule defaults to Friday 22:00 → Sunday 22:00; a once rule needs both dates.
        admin::FormDialog* dialog = card->openRuleDialog(calendarsAnswer().at(1).toObject(), std::nullopt);
        QCOMPARE(dialog->titleText(), QStringLiteral("New rule · NYSE"));
        // The default from day is 5 and the default to day is 7, as the comment above describes.
        QCOMPARE(dialogField<QComboBox>(dialog, QStringLiteral("ruleFromDay"))->currentData().toInt(), 5);
        QCOMPARE(dialogField<QComboBox>(dialog, QStringLiteral("ruleToDay"))->currentData().toInt(), 7);
        QCOMPARE(dialogField<QLineEdit>(dialog, QStringLiteral("ruleFromTime"))->text(), QStringLiteral("22:00"));
        shoot(f, QStringLiteral("rule-dialog"));
        auto* kind = dialogField<QComboBox>(dialog, QStringLiteral("ruleKind"));
        // Switching the kind to once makes the date fields required. Only the from date is filled
        // at first.
        kind->setCurrentIndex(kind->findData(QStringLiteral("once")));
        dialogField<QLineEdit>(dialog, QStringLiteral("ruleFromDate"))->setText(QStringLiteral("2027-07-03"));
        dialog->save();
        f.settle();
        QCOMPARE(dialog->errorText(), QStringLiteral("A one-off closure needs both dates."));
        // The refused save sent nothing to the rules route.
        QCOMPARE(f.sentCount("POST", QStringLiteral("/admin/calendars/2/rules")), 0);
        dialogField<QLineEdit>(dialog, QStringLiteral("ruleToDate"))->setText(QStringLiteral("2027-07-05"));
        dialog->save();
        f.settle();
        const QJsonObject rule = f.lastBody("POST", QStringLiteral("/admin/calendars/2/rules"));
        QCOMPARE(rule.value("kind").toString(), QStringLiteral("once"));
        // Weekly-only fields are sent as null for a once rule.
        QVERIFY(rule.value("from_dow").isNull() && rule.value("valid_from").isNull());
        QCOMPARE(rule.value("to_date").toString(), QStringLiteral("2027-07-05"));
        // A saved rule makes the card fetch the calendar list again.
        QCOMPARE(f.sentCount("GET", QStringLiteral("/admin/calendars")), 2);

        // Delete at once, with a toast; the selection stays.
        QPushButton* remove = f.find<QPushButton>(QStringLiteral("deleteRule"));
        // find returns the first deleteRule button, which belongs to rule 11, the weekly one.
        QTest::mouseClick(remove, Qt::LeftButton);
        f.settle();
        // Deleting asks for no confirmation: the DELETE goes out on the click.
        QCOMPARE(f.sentCount("DELETE", QStringLiteral("/admin/calendars/2/rules/11")), 1);
        QVERIFY(f.toastTexts().contains(QStringLiteral("Rule deleted")));
        QCOMPARE(card->selectedId(), QStringLiteral("2"));
    }

    void calendarDialogChecksTheZone()
    {
        AdminFixture f;
        answerMarket(f);
        f.start(QStringLiteral("/admin/sources"));
        admin::FormDialog* dialog = f.find<admin::CalendarsCard>()->openCalendarDialog(std::nullopt);
        // A new calendar starts in UTC.
        QCOMPARE(dialogField<QLineEdit>(dialog, QStringLiteral("calendarZone"))->text(), QStringLiteral("UTC"));
        dialogField<QLineEdit>(dialog, QStringLiteral("calendarCode"))->setText(QStringLiteral("XBUD"));
        dialogField<QLineEdit>(dialog, QStringLiteral("calendarZone"))->setText(QStringLiteral("Mars/Olympus"));
        dialog->save();
        f.settle();
        // The zone is checked against known IANA names before anything is sent.
        QCOMPARE(dialog->errorText(), QStringLiteral("Unknown time zone (IANA name, e.g. America/New_York)."));
        shoot(f, QStringLiteral("calendar-dialog"));
        // The trailing space is trimmed, and the trimmed name passes the zone check.
        dialogField<QLineEdit>(dialog, QStringLiteral("calendarZone"))->setText(QStringLiteral("Europe/Budapest "));
        dialog->save();
        f.settle();
        const QJsonObject sent = f.lastBody("POST", QStringLiteral("/admin/calendars"));
        QCOMPARE(sent.value("tz").toString(), QStringLiteral("Europe/Budapest"));
        // An empty note is sent as null.
        QVERIFY(sent.value("note").isNull());
    }

    void nodesShowRolesIgnoringCaseAndAGroupWithoutLeader()
    {
        AdminFixture f;
        answerMarket(f);
        const double now = 1'800'000'030'000.0;
        // Two groups. The first has a leader whose role is in upper case and a follower in mixed
        // case. The second has a null leader and no nodes, which must read "no leader".
        f.answer("GET", QStringLiteral("/admin/nodes"), 200,
                 QJsonArray{QJsonObject{{"group", "crypto-main"},
                                        {"range_id", 1},
                                        {"leader", "n1"},
                                        {"nodes", QJsonArray{QJsonObject{{"node_id", "n1"},
                                                                         {"role", "LEADER"},
                                                                         {"term", 7},
                                                                         {"ip", "10.0.0.1"},
                                                                         {"grpc_port", 7443}},
                                                             QJsonObject{{"node_id", "n2"},
                                                                         {"role", "Follower"},
                                                                         {"term", 7},
                                                                         {"ip", "10.0.0.2"},
                                                                         {"grpc_port", 7443}}}},
                                        {"instruments", QJsonArray{QJsonObject{{"canonical", "BINANCE:BTCUSDT"},
                                                                               {"last_minute_ms", now - 600'000}}}}},
                            QJsonObject{{"group", "spare"},
                                        {"range_id", 2},
                                        {"leader", QJsonValue::Null},
                                        {"nodes", QJsonArray{}},
                                        {"instruments", QJsonArray{}}}});
        f.start(QStringLiteral("/admin/nodes"));
        auto* section = f.find<admin::NodesSection>();
        QVERIFY(section);
        QLabel* leader = nullptr;
        for (QLabel* badge : f.frame->findChildren<QLabel*>(QStringLiteral("badge")))
            leader = badge->property("role").toString() == u"leader" ? badge : leader;
        QVERIFY(leader);
        QCOMPARE(leader->text(), QStringLiteral("leader"));
        // The leader badge uses the good tone.
        QCOMPARE(leader->property("badgeTone").toString(), QStringLiteral("good"));
        const QStringList texts = labelTexts(f.find<QWidget>(QStringLiteral("nodeStatus")));
        QVERIFY(texts.contains(QStringLiteral("no leader")));
        QVERIFY(texts.contains(QStringLiteral("leader n1")));
        QVERIFY(texts.contains(QStringLiteral("10.0.0.2:7443")));
        // The lag of the group's one instrument appears in the status block, measured against the
        // fixture's clock.
        QVERIFY(texts.contains(QStringLiteral("9 min behind")));
        QVERIFY(
            labelTexts(f.find<QWidget>(QStringLiteral("groupsTable"))).contains(QStringLiteral("talvo_data_crypto")));
        shoot(f, QStringLiteral("nodes"));
        // Refresh fetches the nodes again.
        QTest::mouseClick(section->refreshButton(), Qt::LeftButton);
        f.settle();
        QCOMPARE(f.sentCount("GET", QStringLiteral("/admin/nodes")), 2);

        admin::FormDialog* dialog = section->openDialog(std::nullopt);
        // A new group's instrument cap starts at 20.
        QCOMPARE(dialog->findChild<QSpinBox*>(QStringLiteral("groupMax"))->value(), 20);
        dialogField<QLineEdit>(dialog, QStringLiteral("groupName"))->setText(QStringLiteral("fx"));
        dialog->save();
        f.settle();
        // A name alone is not enough: range id and data DB are required too.
        QCOMPARE(dialog->errorText(), QStringLiteral("Name, range id and data DB are required."));
        shoot(f, QStringLiteral("group-dialog"));
    }

    void instrumentsListFilterAndPause()
    {
        AdminFixture f;
        answerMarket(f);
        f.start(QStringLiteral("/admin/instruments"));
        auto* section = f.find<admin::InstrumentsSection>();
        QVERIFY(section);
        // With sources, calendars and groups all loaded, Add is enabled.
        QVERIFY(section->addButton()->isEnabled());
        QCOMPARE(section->filterField()->width(), 220);
        QCOMPARE(section->filterField()->accessibleName(), QStringLiteral("Filter instruments"));
        QStringList texts = labelTexts(f.find<QWidget>(QStringLiteral("instrumentsTable")));
        QVERIFY(texts.contains(QStringLiteral("CRYPTO_24_7"))); // the calendar's code
        QVERIFY(texts.contains(QStringLiteral("99")));          // an unknown group: its id
        // The book shows as its step and a ± range percentage.
        QVERIFY(texts.contains(QStringLiteral("10 · ±2%")));
        // "off" and "no indicators" come from the paused instrument, which has no book and
        // indicators off.
        QVERIFY(texts.contains(QStringLiteral("off")));
        QVERIFY(texts.contains(QStringLiteral("no indicators")));
        QVERIFY(texts.contains(QStringLiteral("2 min behind")));       // the lag of the active one
        // Only the active instrument gets a LagBadge; the paused one gets none.
        QCOMPARE(f.frame->findChildren<admin::LagBadge*>().size(), 1); // none for the paused one
        shoot(f, QStringLiteral("instruments"));

        // The filter ignores case: "sol" keeps the SOLUSDT row and hides the other.
        section->filterField()->setText(QStringLiteral("sol"));
        f.settle();
        texts = labelTexts(f.find<QWidget>(QStringLiteral("instrumentsTable")));
        QVERIFY(texts.contains(QStringLiteral("BINANCE:SOLUSDT")));
        QVERIFY(!texts.contains(QStringLiteral("BINANCE:BTCUSDT")));
        QCOMPARE(f.sentCount("GET", QStringLiteral("/admin/instruments")), 1); // filtered in place

        // The only resume button belongs to paused instrument 22.
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("resumeInstrument")), Qt::LeftButton);
        f.settle();
        // Resume sends only the new status, then a toast appears and the list is fetched again.
        QCOMPARE(f.lastBody("PATCH", QStringLiteral("/admin/instruments/22")), (QJsonObject{{"status", "active"}}));
        QVERIFY(f.toastTexts().contains(QStringLiteral("BINANCE:SOLUSDT resumed")));
        QCOMPARE(f.sentCount("GET", QStringLiteral("/admin/instruments")), 2);

        // Pausing instrument 21 is answered with 409, so the failure path is checked.
        f.answerError("PATCH", QStringLiteral("/admin/instruments/21"), 409, QStringLiteral("conflict"),
                      QStringLiteral("the instrument is retired"));
        section->setStatus(instrumentsAnswer().at(0).toObject(), QStringLiteral("paused"));
        f.settle();
        QCOMPARE(f.sentCount("GET", QStringLiteral("/admin/instruments")), 2); // no reload after a failure
        QVERIFY(!f.toastTexts().contains(QStringLiteral("BINANCE:BTCUSDT paused")));
    }

    void addInstrumentNeedsEveryListAndSendsTheCanonicalName()
    {
        {
            // The inner block destroys this fixture before the main one is built.
            AdminFixture empty;
            answerMarket(empty);
            // Replaces the groups answer from answerMarket with an empty list.
            empty.answer("GET", QStringLiteral("/admin/groups"), 200, QJsonArray{});
            empty.start(QStringLiteral("/admin/instruments"));
            QVERIFY(!empty.find<admin::InstrumentsSection>()->addButton()->isEnabled()); // no groups
        }
        AdminFixture f;
        answerMarket(f);
        f.start(QStringLiteral("/admin/instruments"));
        auto* section = f.find<admin::InstrumentsSection>();
        QVERIFY(section->addButton()->isEnabled());

        admin::FormDialog* dialog = section->openAddDialog();
        QCOMPARE(dialog->titleText(), QStringLiteral("Add instrument"));
        // The button says that saving also starts the backfill.
        QCOMPARE(dialog->saveButton()->text(), QStringLiteral("Add and start backfill"));
        QCOMPARE(dialogField<QLineEdit>(dialog, QStringLiteral("instrumentHistory"))->text(),
                 QStringLiteral("2026-01-01 00:00"));
        // Symbol, base and quote are typed in lower case. The canonical hint joins the source code
        // and the upper-cased symbol.
        dialogField<QLineEdit>(dialog, QStringLiteral("instrumentSymbol"))->setText(QStringLiteral("btcusdt"));
        dialogField<QLineEdit>(dialog, QStringLiteral("instrumentBase"))->setText(QStringLiteral("btc"));
        dialogField<QLineEdit>(dialog, QStringLiteral("instrumentQuote"))->setText(QStringLiteral("usdt"));
        dialogField<QLineEdit>(dialog, QStringLiteral("zoneField"))->setText(QStringLiteral("Europe/Budapest "));
        const QStringList hints = labelTexts(dialog);
        QVERIFY(hints.contains(QStringLiteral("Canonical: BINANCE:BTCUSDT")));
        // The space estimate box is visible in the add dialog.
        QVERIFY(dialog->findChild<admin::SpaceEstimateBox*>()->isVisibleTo(dialog));
        shoot(f, QStringLiteral("add-instrument"));
        dialog->save();
        f.settle();
        const QJsonObject sent = f.lastBody("POST", QStringLiteral("/admin/instruments"));
        QCOMPARE(sent.value("canonical").toString(), QStringLiteral("BINANCE:BTCUSDT"));
        QCOMPARE(sent.value("symbol").toString(), QStringLiteral("BTCUSDT"));
        // The display zone is sent trimmed.
        QCOMPARE(sent.value("display_tz").toString(), QStringLiteral("Europe/Budapest"));
        // Group and calendar default to the first ones listed, and price decimals come out as 2.
        QCOMPARE(sent.value("group_id").toInt(), 5);
        QCOMPARE(sent.value("calendar_id").toInt(), 1);
        QCOMPARE(sent.value("price_decimals").toInt(), 2);
        // Adding an instrument fetches the list again.
        QCOMPARE(f.sentCount("GET", QStringLiteral("/admin/instruments")), 2);
    }

    void backfillBookAndZoneDialogs()
    {
        AdminFixture f;
        answerMarket(f);
        f.start(QStringLiteral("/admin/instruments"));
        auto* section = f.find<admin::InstrumentsSection>();
        const QJsonObject btc = instrumentsAnswer().at(0).toObject();
        const QJsonObject sol = instrumentsAnswer().at(1).toObject();

        admin::FormDialog* backfill = section->openBackfill(btc);
        QCOMPARE(backfill->titleText(), QStringLiteral("Backfill BINANCE:BTCUSDT"));
        shoot(f, QStringLiteral("backfill-dialog"));
        // Month 13 does not parse, so the start counts as unset.
        dialogField<QLineEdit>(backfill, QStringLiteral("backfillFrom"))->setText(QStringLiteral("2026-13-01 00:00"));
        backfill->save();
        f.settle();
        QCOMPARE(backfill->errorText(), QStringLiteral("Set the start."));
        dialogField<QLineEdit>(backfill, QStringLiteral("backfillFrom"))->setText(QStringLiteral("2026-06-01 00:00"));
        backfill->save();
        f.settle();
        // The sent from_ms is the entered start in epoch milliseconds.
        QCOMPARE(f.lastBody("POST", QStringLiteral("/admin/instruments/21/backfill")).value("from_ms").toDouble(),
                 1'780'272'000'000.0);
        QVERIFY(f.toastTexts().contains(QStringLiteral("Backfill started")));
        QCOMPARE(f.sentCount("GET", QStringLiteral("/admin/instruments")), 1); // not reloaded

        admin::FormDialog* book = section->openBook(sol);
        auto* step = dialogField<QLineEdit>(book, QStringLiteral("bookStep"));
        auto* range = dialogField<QLineEdit>(book, QStringLiteral("bookRange"));
        // Instrument 22 has no book, so the step field starts disabled. The range shows 2 even
        // though no book was stored.
        QVERIFY(!step->isEnabled());
        QCOMPARE(range->text(), QStringLiteral("2"));
        // Turning collection on enables the step field.
        dialogField<widgets::Switch>(book, QStringLiteral("bookCollect"))->click();
        QVERIFY(step->isEnabled());
        book->save();
        f.settle();
        // With collection on and the step empty, the positive-number check fails.
        QCOMPARE(book->errorText(), QStringLiteral("Step and range must be positive numbers."));
        shoot(f, QStringLiteral("book-dialog"));
        step->setText(QStringLiteral("0.01"));
        book->save();
        f.settle();
        // The book is sent as an object with numeric step and range.
        QCOMPARE(f.lastBody("PATCH", QStringLiteral("/admin/instruments/22")).value("book").toObject(),
                 (QJsonObject{{"step", 0.01}, {"range_pct", 2}}));

        admin::FormDialog* zone = section->openZone(sol);
        auto* field = dialogField<QLineEdit>(zone, QStringLiteral("zoneField"));
        QCOMPARE(field->text(), QStringLiteral("America/New_York"));
        // The label shows the zone's current UTC offset.
        QCOMPARE(dialogField<QLabel>(zone, QStringLiteral("zoneOffset"))->text(), QStringLiteral("UTC−5 now"));
        shoot(f, QStringLiteral("zone-dialog"));
        field->setText(QStringLiteral("Mars/Olympus"));
        zone->save();
        f.settle();
        // An unknown zone is refused. The message says that an empty zone is allowed.
        QCOMPARE(zone->errorText(),
                 QStringLiteral("Exchange time zone: an IANA zone name such as America/New_York, or empty."));
        field->clear();
        zone->save();
        f.settle();
        // An empty zone clears the display zone, so null is sent.
        QVERIFY(f.lastBody("PATCH", QStringLiteral("/admin/instruments/22")).value("display_tz").isNull());
    }

    void gapFiltersAskAgainAtOnce()
    {
        AdminFixture f;
        answerMarket(f);
        // Two gaps. The first names its instrument, lasts 42 minutes and is still open. The second
        // has only instrument_id 77, lasts 3 hours and is resolved.
        f.answer("GET", QStringLiteral("/admin/gaps"), 200,
                 QJsonArray{QJsonObject{{"id", 1},
                                        {"instrument", "BINANCE:BTCUSDT"},
                                        {"kind", "downtime"},
                                        {"from_ms", kMidnight - 86'400'000.0},
                                        {"to_ms", kMidnight - 86'400'000.0 + 42 * 60'000},
                                        {"detected_at", kMidnight - 80'000'000.0},
                                        {"resolved_at", QJsonValue::Null},
                                        {"note", "Exchange maintenance"}},
                            QJsonObject{{"id", 2},
                                        {"instrument_id", 77},
                                        {"kind", "filled"},
                                        {"from_ms", kMidnight - 3 * kHour},
                                        {"to_ms", kMidnight},
                                        {"detected_at", kMidnight},
                                        {"resolved_at", kMidnight + kHour},
                                        {"note", ""}}});
        f.start(QStringLiteral("/admin/gaps"));
        auto* section = f.find<admin::GapsSection>();
        QVERIFY(section);
        QUrlQuery query = f.lastQuery("GET", QStringLiteral("/admin/gaps"));
        // From defaults to now − 7 days (to the minute); the empty filters are left out.
        QCOMPARE(query.queryItemValue("from"), QString::number(1'799'395'200'000));
        QVERIFY(!query.hasQueryItem("to") && !query.hasQueryItem("kind") && !query.hasQueryItem("instrument"));
        const QStringList texts = labelTexts(f.find<QWidget>(QStringLiteral("gapsTable")));
        // A gap without an instrument name shows its id instead.
        QVERIFY(texts.contains(QStringLiteral("77")));
        QVERIFY(texts.contains(QStringLiteral("42 min")));
        QVERIFY(texts.contains(QStringLiteral("3 h")));
        QVERIFY(texts.contains(QStringLiteral("open")));
        // The instrument filter offers three entries.
        QCOMPARE(section->instrumentFilter()->count(), 3);
        shoot(f, QStringLiteral("gaps"));

        // GETs are counted from here, so each filter change must add exactly one request.
        const int before = f.sentCount("GET", QStringLiteral("/admin/gaps"));
        section->kindFilter()->setCurrentIndex(section->kindFilter()->findData(QStringLiteral("downtime")));
        f.settle();
        QCOMPARE(f.sentCount("GET", QStringLiteral("/admin/gaps")), before + 1);
        QCOMPARE(f.lastQuery("GET", QStringLiteral("/admin/gaps")).queryItemValue("kind"), QStringLiteral("downtime"));
        // Index 1 in the instrument filter is the active instrument.
        section->instrumentFilter()->setCurrentIndex(1);
        f.settle();
        // FullyDecoded turns the escaped colon in the name back into a literal colon for the
        // comparison.
        QCOMPARE(f.lastQuery("GET", QStringLiteral("/admin/gaps")).queryItemValue("instrument", QUrl::FullyDecoded),
                 QStringLiteral("BINANCE:BTCUSDT"));
        // The to field is parsed like from, which gives kMidnight minus 12 hours.
        section->toFilter()->setText(QStringLiteral("2027-01-14 12:00"));
        f.settle();
        QCOMPARE(f.lastQuery("GET", QStringLiteral("/admin/gaps")).queryItemValue("to"),
                 QString::number(kMidnight - 12 * kHour));
        // Three filter changes, three requests: each change asks again at once.
        QCOMPARE(f.sentCount("GET", QStringLiteral("/admin/gaps")), before + 3);
    }
};

// Called from the combined runner. It returns qExec's result for this suite.
int runAdminMarketPageTests(int argc, char** argv)
{
    AdminMarketPageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_admin_market_page.moc"
