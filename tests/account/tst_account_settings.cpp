// The chart-settings and colours tabs over the signed-in user's stores: the per-time-frame table,
// resets, "Reset all" behind its confirmation, the colour store's load error with retry, schemes,
// and an edit that reaches the colours the chart draws with.

#include "AccountFixture.h"
#include "ui/account/ChartSettingsTab.h"
#include "ui/account/ColourSheet.h"
#include "ui/account/ColourWidgets.h"
#include "ui/account/ColoursTab.h"
#include "ui/chart/ChartWiring.h"
#include "ui/i18n/Localisation.h"
#include "ui/indicators/ChartSettingsStore.h"
#include "ui/indicators/ColourStores.h"
#include "ui/widgets/ConfirmDialog.h"
#include "ui/widgets/ErrorBox.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/SegmentedControl.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace talvo;

namespace {

// Row index passed to settingsText and resetButton. The tests expect row 0 to be a time frame with
// nothing saved and row 4 to be 1h, so the table's row order must keep 1h at position 4.
constexpr int kOneHour = 4; // index of 1h among the time frames

// Indicator catalogue served to both tabs: three indicators of different types, where only the
// DEMA entry sets has_prediction. The scheme test relies on that flag when it expects a prediction
// preview for DEMA and none for NWE.
QJsonArray catalog()
{
    return QJsonArray{
        QJsonObject{{"code", "DEMA-1a"}, {"type", "DEMA"}, {"name", "DEMA 1a"}, {"has_prediction", true}},
        QJsonObject{{"code", "NWE-15min"}, {"type", "NWE"}, {"name", "NWE 15"}},
        QJsonObject{{"code", "ZIVIZ-15min"}, {"type", "ZIVIZ"}, {"name", "ZIVIZ 15"}},
    };
}

// Queues the three GET answers the chart-settings tab reads before it shows its content screen.
// Without the instrument list or the catalogue, the tab would not have the symbol, source or
// setting names that the compared texts use.
void answerSettings(testing::AccountFixture& f)
{
    // Two 1h rows: a general one with no "instrument" key, and one for a single instrument whose
    // settings equal the general ones. That equality is why the instrument row is expected to read
    // "Same as the general settings" rather than listing changes.
    f.answer("GET", QStringLiteral("/me/chart-settings"), 200,
             QJsonObject{{"items", QJsonArray{QJsonObject{{"tf", "1h"},
                                                          {"settings", QJsonObject{{"fan", 2}}},
                                                          {"version", 3},
                                                          {"updated_at", QJsonValue::Null}},
                                              QJsonObject{{"tf", "1h"},
                                                          {"instrument", "BINANCE:BTCUSDT"},
                                                          {"settings", QJsonObject{{"fan", 2}}},
                                                          {"version", 1}}}}});
    // Maps the canonical name used in the second settings row to the symbol and source that appear
    // in that row's reset tooltip ("BTCUSDT · Binance").
    f.answer("GET", QStringLiteral("/instruments"), 200,
             QJsonArray{QJsonObject{{"canonical", "BINANCE:BTCUSDT"}, {"symbol", "BTCUSDT"}, {"source", "Binance"}}});
    f.answer("GET", QStringLiteral("/indicators/catalog"), 200, catalog());
}

} // namespace

// Each slot builds its own AccountFixture, so queued answers, sent counts, toasts, dialogs and
// fake timers never carry over from one test to the next.
class AccountSettingsTest final : public QObject {
    Q_OBJECT

private slots:
    // Runs before every slot, so every compared label and toast is the English text whatever the
    // machine's locale is.
    void init() { i18n::setLocale(QStringLiteral("en")); }

    void chartSettingsTable()
    {
        testing::AccountFixture f;
        answerSettings(f);
        f.start(QStringLiteral("/account/chart-settings"));
        auto* tab = f.find<account::ChartSettingsTab>();
        // No settle() is called before this check, so start() must already have processed the
        // initial replies for the content screen to be showing.
        QCOMPARE(tab->state()->screen(), widgets::PageScreen::Content);
        // Row 0 has no saved entry, so it reads "Defaults" and its reset button stays disabled
        // because there is nothing to delete.
        QCOMPARE(tab->settingsText(0), QStringLiteral("Defaults"));
        QVERIFY(!tab->resetButton(0)->isEnabled());
        // The general 1h row differs from the defaults only in "fan", so the summary names exactly
        // that one changed setting.
        QCOMPARE(tab->settingsText(kOneHour), QStringLiteral("Saved · Changed: Fan depth"));
        QVERIFY(tab->resetButton(kOneHour)->isEnabled());
        // The second argument selects the instrument-specific row of the same time frame instead
        // of the general row.
        QCOMPARE(tab->settingsText(kOneHour, QStringLiteral("BINANCE:BTCUSDT")),
                 QStringLiteral("Saved · Same as the general settings"));
        QCOMPARE(tab->resetButton(kOneHour, QStringLiteral("BINANCE:BTCUSDT"))->toolTip(),
                 QStringLiteral("Delete the separate 1h settings of BTCUSDT · Binance: the general ones apply again"));
        // Reset all is enabled while at least one saved row exists.
        QVERIFY(tab->resetAllButton()->isEnabled());
    }

    void chartSettingsLoadFailureRetries()
    {
        testing::AccountFixture f;
        // A 500 on the settings read leaves the tab on its error screen; the other two reads are
        // not answered at all here.
        f.answerError("GET", QStringLiteral("/me/chart-settings"), 500, QStringLiteral("internal"),
                      QStringLiteral("x"));
        f.start(QStringLiteral("/account/chart-settings"));
        auto* tab = f.find<account::ChartSettingsTab>();
        QCOMPARE(tab->state()->screen(), widgets::PageScreen::Error);
        // The good answers are queued before load() is called, so the retried requests find them.
        // settle() then lets the replies arrive before the screen is checked.
        answerSettings(f);
        tab->load();
        f.settle();
        QCOMPARE(tab->state()->screen(), widgets::PageScreen::Content);
        QVERIFY(tab->resetAllButton()->isEnabled());
    }

    void resetOneRow()
    {
        testing::AccountFixture f;
        answerSettings(f);
        f.start(QStringLiteral("/account/chart-settings"));
        auto* tab = f.find<account::ChartSettingsTab>();
        // Resets only the general 1h row. Exactly one DELETE goes to the time-frame path, the row
        // falls back to "Defaults", and a toast names the time frame.
        tab->resetButton(kOneHour)->click();
        f.settle();
        QCOMPARE(f.sentCount("DELETE", QStringLiteral("/me/chart-settings/1h")), 1);
        QCOMPARE(tab->settingsText(kOneHour), QStringLiteral("Defaults"));
        QCOMPARE(f.toastTexts().last(), QStringLiteral("1h: back to the default settings"));
    }

    void resetAllAsksFirstAndReachesTheStore()
    {
        testing::AccountFixture f;
        answerSettings(f);
        f.start(QStringLiteral("/account/chart-settings"));
        auto* tab = f.find<account::ChartSettingsTab>();
        // Holding the shared store shows that the reset reaches state other parts of the app read,
        // not only the table widget.
        indicators::ChartSettingsStore* store = f.stores->chartSettings();
        QVERIFY(store->entry(market::TimeFrame::H1));
        // The first click only opens the confirmation dialog. The DELETE count stays 0 until the
        // confirm button is pressed.
        tab->resetAllButton()->click();
        f.settle();
        auto* dialog = f.find<widgets::ConfirmDialog>(QStringLiteral("resetAllDialog"));
        QVERIFY(dialog && dialog->isOpen());
        QCOMPARE(dialog->titleText(), QStringLiteral("Reset every time frame?"));
        QCOMPARE(f.sentCount("DELETE", QStringLiteral("/me/chart-settings")), 0);
        dialog->confirmButton()->click();
        f.settle();
        QCOMPARE(f.sentCount("DELETE", QStringLiteral("/me/chart-settings")), 1);
        // After confirming, the store holds neither the general 1h entry nor any
        // instrument-specific 1h rows.
        QVERIFY(!store->entry(market::TimeFrame::H1));
        QVERIFY(store->ownRows(market::TimeFrame::H1).isEmpty());
        // The dialog must be gone after confirming, not merely closed, since the lookup by object
        // name returns null.
        QVERIFY(!f.find<widgets::ConfirmDialog>(QStringLiteral("resetAllDialog")));
        QCOMPARE(f.toastTexts().last(), QStringLiteral("Every time frame shows its defaults again"));
        // With no saved rows left, Reset all disables itself and the 1h row shows "Defaults"
        // again.
        QVERIFY(!tab->resetAllButton()->isEnabled());
        QCOMPARE(tab->settingsText(kOneHour), QStringLiteral("Defaults"));
    }

    void resetAllCancelledSendsNothing()
    {
        testing::AccountFixture f;
        answerSettings(f);
        f.start(QStringLiteral("/account/chart-settings"));
        // askToResetAll returns the same dialog the button opens, so the test can cancel it
        // directly.
        widgets::ConfirmDialog* dialog = f.find<account::ChartSettingsTab>()->askToResetAll();
        dialog->cancelButton()->click();
        f.settle();
        QCOMPARE(f.sentCount("DELETE", QStringLiteral("/me/chart-settings")), 0);
        // Cancelling sends no DELETE and leaves the store's 1h entry in place.
        QVERIFY(f.stores->chartSettings()->entry(market::TimeFrame::H1));
    }

    void colourLoadErrorRetries()
    {
        testing::AccountFixture f;
        f.answer("GET", QStringLiteral("/indicators/catalog"), 200, catalog());
        // The catalogue loads but the colour read fails. The error is recorded on the colour store
        // itself as well as shown by the tab.
        f.answerError("GET", QStringLiteral("/me/colors"), 500, QStringLiteral("internal"), QStringLiteral("x"));
        f.start(QStringLiteral("/account/colors"));
        auto* tab = f.find<account::ColoursTab>();
        QCOMPARE(tab->state()->screen(), widgets::PageScreen::Error);
        QVERIFY(f.stores->colours()->loadError());
        // The successful answer is queued before retrying so the retried read picks it up.
        f.answer("GET", QStringLiteral("/me/colors"), 200, QJsonObject{{"settings", QJsonObject{}}, {"version", 2}});
        // Counting catalogue reads before the retry lets the test check that retrying also reads
        // the catalogue again, exactly once more.
        const int catalogReads = f.sentCount("GET", QStringLiteral("/indicators/catalog"));
        // The first QPushButton inside the error box is used as the retry button.
        tab->state()->errorBox()->findChild<QPushButton*>()->click();
        f.settle();
        QCOMPARE(tab->state()->screen(), widgets::PageScreen::Content);
        QVERIFY(!f.stores->colours()->loadError());
        QCOMPARE(f.sentCount("GET", QStringLiteral("/indicators/catalog")), catalogReads + 1);
        // After a clean load with no pending edit, the save indicator shows the saved text.
        QCOMPARE(tab->saveState()->text(), QStringLiteral("Saved in your account"));
    }

    void fixedSchemesAreReadOnly()
    {
        testing::AccountFixture f;
        f.answer("GET", QStringLiteral("/indicators/catalog"), 200, catalog());
        // The saved dark theme picks the "classic" scheme, which the scheme control must reflect
        // on load.
        f.answer("GET", QStringLiteral("/me/colors"), 200,
                 QJsonObject{{"settings", QJsonObject{{"dark", QJsonObject{{"scheme", "classic"}}}}}, {"version", 1}});
        f.start(QStringLiteral("/account/colors"));
        auto* tab = f.find<account::ColoursTab>();
        QCOMPARE(tab->schemeControl()->value(), QStringLiteral("classic"));
        account::ColourPicker* picker = tab->sheet()->picker(QStringLiteral("DEMA-1a"), QStringLiteral("line"));
        QVERIFY(picker);
        // Under a fixed scheme the picker has no code field, so colours cannot be typed in. It
        // still reports the scheme's colour for that line.
        QVERIFY(!picker->codeField());
        QCOMPARE(picker->colour(), QStringLiteral("#1a6222"));
        // NWE exposes an "upper" colour slot; only its presence is checked.
        QVERIFY(tab->sheet()->picker(QStringLiteral("NWE-15min"), QStringLiteral("upper")));
        // There is no "alone" preview for ZIVIZ. The prediction preview exists only for the
        // catalogue entry with has_prediction set.
        QVERIFY(!tab->sheet()->preview(QStringLiteral("ZIVIZ-15min"), QStringLiteral("alone")));
        QVERIFY(tab->sheet()->preview(QStringLiteral("DEMA-1a"), QStringLiteral("prediction")));
        QVERIFY(!tab->sheet()->preview(QStringLiteral("NWE-15min"), QStringLiteral("prediction")));
    }

    void customEditReachesTheChart()
    {
        testing::AccountFixture f;
        f.answer("GET", QStringLiteral("/indicators/catalog"), 200, catalog());
        f.answer("GET", QStringLiteral("/me/colors"), 200, QJsonObject{{"settings", QJsonObject{}}, {"version", 1}});
        // The PUT answer is queued up front, but it is only sent once the store's save delay has
        // passed.
        f.answer("PUT", QStringLiteral("/me/colors"), 200, QJsonObject{{"version", 2}});
        f.start(QStringLiteral("/account/colors"));
        auto* tab = f.find<account::ColoursTab>();
        // Switching to "custom" changes the store's dark scheme. The picker is fetched afterwards
        // and now has a code field.
        tab->schemeControl()->button(QStringLiteral("custom"))->click();
        f.settle();
        QCOMPARE(f.stores->colours()->colours().dark.scheme, indicators::Scheme::Custom);
        account::ColourPicker* picker = tab->sheet()->picker(QStringLiteral("DEMA-1a"), QStringLiteral("line"));
        QVERIFY(picker->codeField());
        // Without "#" nothing changes; a full code is taken in lower case.
        picker->type(QStringLiteral("abcdef"));
        // The unprefixed text must not have become the DEMA line colour in the custom record.
        QVERIFY(f.stores->colours()->colours().dark.custom->lines.value(QStringLiteral("DEMA-1a")).line !=
                QStringLiteral("#abcdef"));
        // Selecting all first makes keyClicks replace the field's text instead of appending to it.
        picker->codeField()->selectAll();
        QTest::keyClicks(picker->codeField(), QStringLiteral("#ABCDEF"));
        f.settle();
        const indicators::ThemeRecord record = f.stores->colours()->colours().dark;
        // The chart resolves its colours from the same store.
        const indicators::ColourResolver resolve = chart::colourResolverOf(tab->palette(), record);
        // A definition with only code and type set is enough for the resolver to find the custom
        // line colour.
        market::IndicatorDefinition dema;
        dema.code = QStringLiteral("DEMA-1a");
        dema.type = QStringLiteral("DEMA");
        QCOMPARE(resolve(dema, 0).line, QColor(QStringLiteral("#abcdef")));
        // The edit is already live, but the save is still pending: the indicator reads "Saving…"
        // and no PUT has gone out.
        QCOMPARE(tab->saveState()->text(), QStringLiteral("Saving…"));
        QCOMPARE(f.sentCount("PUT", QStringLiteral("/me/colors")), 0);
        // Advancing the fake timers by exactly the store's save delay sends one PUT. Its reply
        // turns the indicator back to the saved text.
        f.timers.advance(indicators::ColourStore::kSaveDelayMs);
        f.settle();
        QCOMPARE(f.sentCount("PUT", QStringLiteral("/me/colors")), 1);
        QCOMPARE(tab->saveState()->text(), QStringLiteral("Saved in your account"));
        // Leaving the field shows the current colour again.
        picker->codeField()->setText(QStringLiteral("#12"));
        // editingFinished is emitted by hand because setText alone does not fire it. The
        // incomplete "#12" is replaced by the stored lower-case colour.
        emit picker->codeField()->editingFinished();
        QCOMPARE(picker->codeField()->text(), QStringLiteral("#abcdef"));
    }

    void heatStopEdit()
    {
        testing::AccountFixture f;
        f.answer("GET", QStringLiteral("/indicators/catalog"), 200, catalog());
        f.answer("GET", QStringLiteral("/me/colors"), 200,
                 QJsonObject{{"settings", QJsonObject{{"dark", QJsonObject{{"scheme", "custom"}}}}}, {"version", 1}});
        f.start(QStringLiteral("/account/colors"));
        auto* tab = f.find<account::ColoursTab>();
        // Heat picker 2 is edited, and heatStops must show the change at index 2 of its five
        // stops.
        tab->sheet()->heatPicker(2)->type(QStringLiteral("#00ff00"));
        f.settle();
        // heatStops is computed from the palette and the store's current record, the same inputs a
        // consumer of the heat colours would pass.
        const std::array<QString, 5> stops = indicators::heatStops(tab->palette(), f.stores->colours()->colours().dark);
        QCOMPARE(stops[2], QStringLiteral("#00ff00"));
    }

    void restartFromClassicAsksFirst()
    {
        testing::AccountFixture f;
        f.answer("GET", QStringLiteral("/indicators/catalog"), 200, catalog());
        f.answer("GET", QStringLiteral("/me/colors"), 200,
                 QJsonObject{{"settings", QJsonObject{{"dark", QJsonObject{{"scheme", "custom"}}}}}, {"version", 1}});
        f.start(QStringLiteral("/account/colors"));
        auto* tab = f.find<account::ColoursTab>();
        // Under the custom scheme the base control is visible. Choosing a base asks for
        // confirmation before anything changes.
        QVERIFY(tab->baseControl()->isVisible());
        tab->baseControl()->button(QStringLiteral("classic"))->click();
        f.settle();
        // The dialog is looked up by its object name after settle(); the confirm step below is
        // what applies the new base.
        auto* dialog = f.find<widgets::ConfirmDialog>(QStringLiteral("restartDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->titleText(), QStringLiteral("Custom from Classic's colours?"));
        dialog->confirmButton()->click();
        f.settle();
        const indicators::ThemeRecord& record = f.stores->colours()->colours().dark;
        // After confirming, the custom base is Classic and the custom lines are reseeded with
        // Classic's colours. The DEMA line equals the value the fixed-scheme test reads.
        QCOMPARE(record.custom->base, indicators::Scheme::Classic);
        QCOMPARE(record.custom->lines.value(QStringLiteral("DEMA-1a")).line, QStringLiteral("#1a6222"));
        QCOMPARE(f.toastTexts().last(), QStringLiteral("Custom now starts from Classic."));
        QCOMPARE(tab->baseControl()->value(), QStringLiteral("classic"));
    }
};

// Runs every private slot of the test object with Qt Test's command-line handling and returns
// qExec's result, which is non-zero when any test fails.
int runAccountSettingsTests(int argc, char** argv)
{
    AccountSettingsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_account_settings.moc"
