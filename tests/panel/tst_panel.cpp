// The indicator panel: preferences on this device, the settling of the forward error range, and
// the panel's switches, rows, forward controls and keyboard operation over a sample catalog, with
// its widgets kept through edits.

#include "PanelFixture.h"
#include "ui/chart/panel/DisplaySection.h"
#include "ui/chart/panel/ForwardErrorRange.h"
#include "ui/chart/panel/GroupSection.h"
#include "ui/chart/panel/IndicatorRow.h"
#include "ui/chart/panel/LeadChooser.h"
#include "ui/chart/panel/PanelControls.h"
#include "ui/chart/panel/PanelStyle.h"
#include "ui/chart/panel/PanelValues.h"
#include "ui/chart/panel/PredictionsSection.h"
#include "ui/core/ManualTimers.h"
#include "ui/i18n/Localisation.h"
#include "ui/widgets/SegmentedControl.h"
#include "ui/widgets/Switch.h"
#include "ui/widgets/ThemeManager.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

using namespace talvo;
using namespace talvo::panel;
using indicators::ChartSettings;
using paneltest::PanelFixture;

// Tests the indicator panel and its helpers. ChartPrefsStore reads and writes this device's
// preference record in a MemoryLocalStore, ForwardErrorRange settles a visible span on manual
// timers, and forwardErrorsInView averages forward errors. Most tests work on the IndicatorPanel
// that PanelFixture builds over a sample catalog: they find widgets by object names such as
// "row:CODE", click them, read the panel's signals through QSignalSpy, and pass emitted settings
// back with feedBack when a later step depends on them. QPointer snapshots of the panel's children
// show which widgets each edit made or dropped. SecondsRange is registered as a metatype here, so
// QSignalSpy can hold it as a signal argument.
Q_DECLARE_METATYPE(talvo::market::SecondsRange)

namespace {

// Searches the whole widget tree under the panel by object name. A null result is how tests assert
// that a control is absent.
template <typename T> T* child(const PanelFixture& f, const QString& name)
{
    return f.panel->findChild<T*>(name);
}

// Reads the first argument of the spy's most recent emission. The spy must have caught at least
// one signal before this is called.
ChartSettings lastSettings(const QSignalSpy& spy)
{
    return spy.last().at(0).value<ChartSettings>();
}

QSet<QString> lastCodes(const QSignalSpy& spy)
{
    return spy.last().at(0).value<QSet<QString>>();
}

// Holds the panel's widgets as QPointers, so any widget deleted later reads as null instead of a
// dangling pointer.
QList<QPointer<QWidget>> panelWidgets(const PanelFixture& f)
{
    QList<QPointer<QWidget>> widgets;
    for (QWidget* widget : f.panel->findChildren<QWidget*>())
        widgets << widget;
    return widgets;
}

// The panel's widgets made since `before`, and the number of those dropped (deleted or gone).
struct WidgetChange final {
    QList<QWidget*> made;
    int dropped = 0;
};

WidgetChange changeBetween(const QList<QPointer<QWidget>>& before, const PanelFixture& f)
{
    // Dropped widgets are deleted once control is back in the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<QPointer<QWidget>> after = panelWidgets(f);
    WidgetChange change;
    // A widget counts as made when the earlier snapshot lacks it; QPointer comparison is by
    // address.
    for (const QPointer<QWidget>& widget : after) {
        if (!before.contains(widget))
            change.made << widget.data();
    }
    // A widget counts as dropped when it was deleted, so its pointer is now null, or when it is no
    // longer among the panel's children.
    for (const QPointer<QWidget>& widget : before) {
        if (!widget || !after.contains(widget))
            ++change.dropped;
    }
    return change;
}

// Takes the list by value, so the caller's catalog stays whole for the later re-adding step.
QList<indicators::ChartIndicator> withoutCode(QList<indicators::ChartIndicator> list, const QString& code)
{
    list.removeIf([&](const indicators::ChartIndicator& i) { return i.code == code; });
    return list;
}

} // namespace

class PanelTest final : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the raw stored bytes, the width handed to the store, the open groups expected
    // (joined with commas), and the expected panel, speed and thenNow. When nothing usable is
    // stored, the defaults are chan, freq and trend open, speed 2 and thenNow 10, with the panel
    // open at 1280 px wide but closed at 1200 px.
    void prefsRead_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("widthPx");
        QTest::addColumn<QString>("openGroups");
        QTest::addColumn<bool>("panel");
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("thenNow");
        QTest::newRow("nothing stored, wide") << QByteArray() << 1280 << "chan,freq,trend" << true << 2 << 10;
        QTest::newRow("nothing stored, narrow") << QByteArray() << 1200 << "chan,freq,trend" << false << 2 << 10;
        QTest::newRow("not JSON") << QByteArray("{oops") << 1440 << "chan,freq,trend" << true << 2 << 10;
        QTest::newRow("a list") << QByteArray("[1,2]") << 1440 << "chan,freq,trend" << true << 2 << 10;
        // A valid "open" object replaces the default set outright: only mom is open, trend is
        // closed and chan is absent.
        QTest::newRow("all members")
            << QByteArray(R"({"open":{"mom":true,"trend":false},"panel":false,"speed":5,"thenNow":20})") << 1440
            << "mom" << false << 5 << 20;
        // Each rejected member falls back to its own default: "open" as a list, "panel" as a
        // string, a fractional thenNow, and speed 3, which is not an accepted speed even though 5
        // is.
        QTest::newRow("unaccepted members") << QByteArray(R"({"open":["trend"],"panel":"yes","speed":3,"thenNow":7.5})")
                                            << 1200 << "chan,freq,trend" << false << 2 << 10;
        QTest::newRow("speed as a fraction")
            << QByteArray(R"({"speed":1.5})") << 1440 << "chan,freq,trend" << true << 2 << 10;
        // A number is not taken as a boolean, so hull:1 is dropped, freq is false, and only vol is
        // open.
        QTest::newRow("open keeps booleans only")
            << QByteArray(R"({"open":{"vol":true,"hull":1,"freq":false}})") << 1440 << "vol" << true << 2 << 10;
    }

    void prefsRead()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, widthPx);
        QFETCH(QString, openGroups);
        QFETCH(bool, panel);
        QFETCH(int, speed);
        QFETCH(int, thenNow);
        core::MemoryLocalStore store;
        // A null QByteArray leaves the key unset, which is a different case from storing empty
        // text.
        if (!stored.isNull())
            store.setText(kChartPrefsKey, QString::fromUtf8(stored));
        const ChartPrefsStore prefs(store, widthPx);
        QStringList open;
        // Collects the keys whose value is true, in the container's iteration order, which the
        // expected strings follow.
        for (auto it = prefs.prefs().open.cbegin(); it != prefs.prefs().open.cend(); ++it) {
            if (it.value())
                open << it.key();
        }
        QCOMPARE(open.join(u','), openGroups);
        QCOMPARE(prefs.prefs().panel, panel);
        QCOMPARE(prefs.prefs().speed, speed);
        QCOMPARE(prefs.prefs().thenNow, thenNow);
    }

    void prefsWriteTheWholeRecord()
    {
        core::MemoryLocalStore store;
        // The stored speed 10 is valid and kept. "bad" for panel is rejected, so at 1440 px the
        // panel falls back to open.
        store.setText(kChartPrefsKey, QStringLiteral(R"({"speed":10,"panel":"bad"})"));
        ChartPrefsStore prefs(store, 1440);
        QSignalSpy changed(&prefs, &ChartPrefsStore::changed);
        prefs.setOpen(QStringLiteral("hull"), true);
        prefs.setPanel(false);
        prefs.setSpeed(3); // not accepted: nothing changes
        prefs.setPanel(false);
        // Only two signals fire: one for opening hull and one for the first setPanel(false). The
        // rejected speed and the repeated panel value emit nothing.
        QCOMPARE(changed.size(), 2);
        const QJsonObject written = store.json(kChartPrefsKey).toObject();
        // The whole record is written, so untouched members such as thenNow and the default open
        // trend are in it along with the edits.
        QCOMPARE(written.value("speed").toInt(), 10);
        QCOMPARE(written.value("thenNow").toInt(), 10);
        QCOMPARE(written.value("panel").toBool(true), false);
        QCOMPARE(written.value("open").toObject().value("hull").toBool(), true);
        QCOMPARE(written.value("open").toObject().value("trend").toBool(), true);
        // Read back at 800 px the stored panel value still wins over the width's default, so the
        // two records match.
        QCOMPARE(ChartPrefsStore(store, 800).prefs(), prefs.prefs());
    }

    void prefsSurviveAFailedWrite()
    {
        core::MemoryLocalStore store;
        // Every write to the store fails from here on.
        store.setFailWrites(true);
        ChartPrefsStore prefs(store, 1440);
        prefs.setPanel(false);
        // The in-memory value still changes even though the write failed, and nothing reaches the
        // store.
        QCOMPARE(prefs.prefs().panel, false);
        QVERIFY(store.values().isEmpty());
    }

    void errorRangeSettles()
    {
        core::ManualTimers timers;
        ForwardErrorRange range(timers);
        QSignalSpy taken(&range, &ForwardErrorRange::rangeChanged);
        const market::SecondsRange a{1000, 2000};
        const market::SecondsRange b{1060, 2060};

        range.setVisibleSpan(a);
        // The settle wait is 200 ms: nothing is taken at 199 ms, and the span is taken at exactly
        // 200 ms.
        timers.advance(199);
        QCOMPARE(taken.size(), 0);
        QVERIFY(!range.range());
        timers.advance(1);
        QCOMPARE(taken.size(), 1);
        QCOMPARE(range.range(), a);

        // A moving view restarts the wait with every new span.
        range.setVisibleSpan(b);
        // b, a and b again each differ from the span set just before them, so the wait restarts
        // each time. That is 450 ms in all, but never 200 ms since the last change, so nothing new
        // is taken.
        timers.advance(150);
        range.setVisibleSpan(a);
        timers.advance(150);
        range.setVisibleSpan(b);
        timers.advance(150);
        QCOMPARE(taken.size(), 1);
        // The same span again does not restart it.
        range.setVisibleSpan(b);
        // Setting b again did not restart the wait, so 150 + 50 = 200 ms after b was set the span
        // is taken.
        timers.advance(50);
        QCOMPARE(taken.size(), 2);
        QCOMPARE(range.range(), b);

        // An equal span changes nothing; back to the taken span within the wait is no change either.
        range.setVisibleSpan(b);
        // Setting the span that was already taken leaves no timer pending.
        QCOMPARE(timers.pending(), 0);
        range.setVisibleSpan(a);
        timers.advance(100);
        // Going from a back to the taken b within 100 ms cancels the wait, so even 200 ms later
        // nothing new is emitted.
        range.setVisibleSpan(b);
        timers.advance(200);
        QCOMPARE(taken.size(), 2);
    }

    void errorRangeStopsWithItsOwner()
    {
        core::ManualTimers timers;
        {
            ForwardErrorRange range(timers);
            range.setVisibleSpan({1, 2});
            // The wait is one pending timer on the shared timers.
            QCOMPARE(timers.pending(), 1);
        }
        // Destroying the range cancels its pending timer.
        QCOMPARE(timers.pending(), 0);
    }

    void forwardErrorsOverTheRange()
    {
        market::ChartStore store;
        market::IndicatorSeries dema;
        dema.code = "DEMA-1a";
        dema.last = 103;
        // The DEMA line has points at 1000 + 900t with values 100 + t for t = 0 to 4, and `last`
        // is set apart at 103.
        for (qint64 t = 0; t < 5; ++t)
            dema.line.push_back({1000 + 900 * t, 100.0 + t});
        store.ind["DEMA-1a"] = dema;
        market::ForwardState state;
        state.leads = {1, 2};
        state.finalTime = 1000 + 900 * 3; // the last point is not final yet
        for (qint64 t = 0; t < 5; ++t)
            state.lines[1].push_back({1000 + 900 * t, 100.0 + t + (t % 2 ? 3 : -1)});
        store.fwd = std::map<QString, market::ForwardState>{{"DEMA-1a", state}};

        const QList<indicators::ChartIndicator> list = paneltest::sampleIndicators({}, market::TimeFrame::M15);
        indicators::ForwardPrefs prefs;
        prefs = indicators::setCodeLeads(prefs, "DEMA-1a", {1, 2});
        // The range runs from 1900 to 4600. That covers t = 1 to 4, and t = 4 lies past finalTime
        // (3700).
        const market::SecondsRange range{1000 + 900, 1000 + 900 * 4};
        const auto errors = forwardErrorsInView(store, list, prefs, indicators::forwardAccess(true, true), range);
        QCOMPARE(errors.size(), 1);
        // Points 1, 2 and 3 are in range and final: |+3|, |−1|, |+3|.
        QCOMPARE(errors.value("DEMA-1a"), (std::vector<indicators::LeadError>{{1, 7.0 / 3, 3}, {2, std::nullopt, 0}}));
        // With the second forwardAccess flag false, nothing is reported for the same data.
        QVERIFY(forwardErrorsInView(store, list, prefs, indicators::forwardAccess(true, false), range).isEmpty());
        // lastValues uses each series' `last` field (103), not the final line point (104).
        QCOMPARE(lastValues(store), (QHash<QString, double>{{"DEMA-1a", 103}}));
    }

    void rowClickShowsAndHides()
    {
        PanelFixture f;
        QSignalSpy settings(f.panel.get(), &IndicatorPanel::settingsChanged);
        QSignalSpy visible(f.panel.get(), &IndicatorPanel::visibleCodesChanged);
        QSignalSpy changed(f.panel.get(), &IndicatorPanel::visibilityChanged);
        QVERIFY(!f.panel->visibleCodes().contains("FREQ-15min"));

        auto* row = child<IndicatorRowButton>(f, "row:FREQ-15min");
        QVERIFY(row);
        // A hidden indicator shows a dash instead of its value.
        QCOMPARE(row->valueText(), QStringLiteral("—"));
        row->click();
        QCOMPARE(changed.size(), 1);
        // visibilityChanged carries just the codes that changed with this click.
        QCOMPARE(changed.last().at(0).toStringList(), QStringList{"FREQ-15min"});
        QVERIFY(lastCodes(visible).contains("FREQ-15min"));
        QCOMPARE(lastSettings(settings).shown.value("FREQ-15min", false), true);
        QCOMPARE(row->valueText(), QStringLiteral("72.3")); // bounded: one decimal

        // Back to its default: the departure is dropped from the settings again.
        f.feedBack(lastSettings(settings));
        // The row is looked up again after feedBack before the second click.
        row = child<IndicatorRowButton>(f, "row:FREQ-15min");
        row->click();
        QVERIFY(!lastCodes(visible).contains("FREQ-15min"));
        // Going back to the default removes the entry instead of storing false, which leaves shown
        // empty.
        QVERIFY(lastSettings(settings).shown.isEmpty());
    }

    void groupSwitchShowsAndHidesTheGroup()
    {
        PanelFixture f;
        QSignalSpy settings(f.panel.get(), &IndicatorPanel::settingsChanged);
        QSignalSpy visible(f.panel.get(), &IndicatorPanel::visibleCodesChanged);
        auto* trend = child<widgets::Switch>(f, "groupSwitch:trend");
        QVERIFY(trend->isChecked());
        trend->click();
        QVERIFY(!lastCodes(visible).contains("DEMA-1a"));
        QVERIFY(!lastCodes(visible).contains("DEMA-2a"));
        // NWE-60min belongs to another group and stays visible.
        QVERIFY(lastCodes(visible).contains("NWE-60min"));
        QVERIFY(!trend->isChecked());
        // The header's description counts the group's shown members over its total.
        QCOMPARE(child<GroupHeader>(f, "group:trend")->accessibleDescription(), QStringLiteral("0/2"));

        // FREQ is hidden by default: the switch is off and turns the whole group on.
        auto* freq = child<widgets::Switch>(f, "groupSwitch:freq");
        QVERIFY(!freq->isChecked());
        freq->click();
        QVERIFY(lastCodes(visible).contains("FREQ-15min"));
        QVERIFY(lastCodes(visible).contains("FREQ-60min"));
        // With no feedBack in between, shown holds four departures from the defaults: DEMA-1a and
        // DEMA-2a set false, FREQ-15min and FREQ-60min set true.
        QCOMPARE(lastSettings(settings).shown.size(), 4);
    }

    void groupsOpenAndThePanelClosesThroughThePrefs()
    {
        PanelFixture f;
        auto* mom = child<GroupHeader>(f, "group:mom");
        auto* ziviz = child<IndicatorRowButton>(f, "row:ZIVIZ-1");
        // mom is not among the default open groups, so its rows start hidden.
        QVERIFY(!mom->isOpen());
        QVERIFY(!ziviz->isVisibleTo(f.panel.get()));
        mom->click();
        QVERIFY(mom->isOpen());
        QVERIFY(ziviz->isVisibleTo(f.panel.get()));
        QCOMPARE(ziviz->valueText(), QStringLiteral("arrows"));
        // Opening a group is written to the stored prefs straight away.
        QCOMPARE(f.store.json(kChartPrefsKey).toObject().value("open").toObject().value("mom").toBool(), true);

        f.panel->collapseButton()->click();
        QCOMPARE(f.prefs.prefs().panel, false);
        // The default of true makes this pass only when the stored key is explicitly false.
        QCOMPARE(f.store.json(kChartPrefsKey).toObject().value("panel").toBool(true), false);
    }

    void forwardControls()
    {
        PanelFixture f;
        QSignalSpy settings(f.panel.get(), &IndicatorPanel::settingsChanged);
        QSignalSpy magnifier(f.panel.get(), &IndicatorPanel::magnifierRequested);
        auto* plus = child<QToolButton>(f, "forward:DEMA-1a");
        QVERIFY(plus);
        // Only some codes get a forward button; ATR14-5min and ZIVIZ-1 have none.
        QVERIFY(!child<QToolButton>(f, "forward:ATR14-5min"));
        QVERIFY(!child<QToolButton>(f, "forward:ZIVIZ-1"));
        QVERIFY(!plus->isChecked());

        // The code's button turns the master switch on with it.
        plus->click();
        const ChartSettings on = lastSettings(settings);
        QVERIFY(on.forward.on);
        QVERIFY(indicators::codeForwardOn(on.forward, "DEMA-1a"));
        QVERIFY(plus->isChecked());
        // A newly enabled code starts with all of its leads 1 to 5 chosen, and the button shows
        // that span.
        QCOMPARE(plus->text(), QStringLiteral("+1…5"));
        auto* chip = child<LeadChip>(f, "chip:DEMA-1a#3");
        QVERIFY(chip && chip->isVisibleTo(f.panel.get()) && chip->isChecked());
        chip->click();
        // Unchecking chip 3 leaves leads 1, 2, 4 and 5 chosen.
        QCOMPARE(
            indicators::chosenLeads(lastSettings(settings).forward, "DEMA-1a", *indicators::forwardSpec("DEMA-1a")),
            (QList<int>{1, 2, 4, 5}));
        QVERIFY(!chip->isChecked());

        // Clicking the magnifier only emits a request. Its checked state comes from
        // setMagnifierCode afterwards.
        child<QToolButton>(f, "magnifier:DEMA-1a")->click();
        QCOMPARE(magnifier.size(), 1);
        QCOMPARE(magnifier.last().at(0).toString(), QStringLiteral("DEMA-1a"));
        f.panel->setMagnifierCode(QStringLiteral("DEMA-1a"));
        QVERIFY(child<QToolButton>(f, "magnifier:DEMA-1a")->isChecked());

        // Errors over the settled range, each lead with the indicator's precision.
        QLabel* errors = child<IndicatorRow>(f, "indicator:DEMA-1a")->chooser()->errorRow();
        // The error row stays hidden until errors are set.
        QVERIFY(!errors->isVisibleTo(f.panel.get()));
        f.panel->setForwardErrors({{"DEMA-1a", {{1, 12.5, 4}, {2, std::nullopt, 0}}}});
        QVERIFY(errors->isVisibleTo(f.panel.get()));
        // Each lead is printed with two decimals here, and a lead with no mean is shown as a dash.
        QCOMPARE(errors->text(), QStringLiteral("avg. error in view: +1 12.50 · +2 —"));

        // Without forward lines in the plan the rows have no forward controls.
        panel::PanelContext context = paneltest::fullContext();
        // An empty forward member in the context removes every row's forward controls.
        context.forward = {};
        f.panel->setContext(context);
        QVERIFY(!child<QToolButton>(f, "forward:DEMA-1a"));
    }

    void futureBandSavesTheViewFirst()
    {
        PanelFixture f;
        QStringList order;
        // Records the order in which the two signals arrive.
        connect(f.panel.get(), &IndicatorPanel::futureBandChanged, this, [&] { order << "band"; });
        connect(f.panel.get(), &IndicatorPanel::settingsChanged, this,
                [&](const ChartSettings& s) { order << indicators::futureBandId(s.futureBand); });
        f.panel->predictions()->futureBand()->button("25")->click();
        // futureBandChanged fires before settingsChanged, which carries the new band id "25".
        QCOMPARE(order, (QStringList{"band", "25"}));
    }

    void fanFollowsShowFuture()
    {
        PanelFixture f;
        QSignalSpy settings(f.panel.get(), &IndicatorPanel::settingsChanged);
        QSlider* fan = f.panel->predictions()->fan()->slider();
        QVERIFY(fan->isEnabledTo(f.panel.get()));
        f.panel->predictions()->showFuture()->toggle()->click();
        QVERIFY(!lastSettings(settings).showFuture);
        // With showFuture off, the fan slider is disabled.
        QVERIFY(!fan->isEnabledTo(f.panel.get()));
    }

    void lockedIndicators()
    {
        PanelFixture f;
        panel::PanelContext context = paneltest::fullContext();
        context.locked = true;
        // A locked context hides the indicator groups, the predictions section and the oscillator
        // layout.
        f.panel->setContext(context);
        QVERIFY(!child<GroupHeader>(f, "group:trend")->isVisibleTo(f.panel.get()));
        QVERIFY(!f.panel->predictions()->isVisibleTo(f.panel.get()));
        QVERIFY(!f.panel->display()->oscLayout()->isVisibleTo(f.panel.get()));
    }

    void keepsItsWidgetsThroughEdits_data()
    {
        QTest::addColumn<QString>("edit");
        // One row for each kind of edit the panel must absorb without rebuilding widgets.
        for (const char* edit :
             {"settings", "colours", "theme", "language", "same inputs", "values", "focus", "magnifier", "errors"})
            QTest::newRow(edit) << QString::fromLatin1(edit);
    }

    void keepsItsWidgetsThroughEdits()
    {
        QFETCH(QString, edit);
        core::MemoryLocalStore themeStore;
        widgets::ThemeManager themes(themeStore);
        // Starting from Dark makes the "theme" row a real change. The test ends by setting Dark
        // again, and the "language" row switches back to English, so each row starts from the same
        // state.
        themes.setTheme(widgets::ThemeName::Dark);
        PanelFixture f;
        ChartSettings forwardOn;
        forwardOn.forward = indicators::toggleCodeForward({}, "DEMA-1a", *indicators::forwardSpec("DEMA-1a"));
        // Forward is switched on before the snapshot, so that the forward controls are counted
        // among the kept widgets.
        f.feedBack(forwardOn);
        f.panel->show();
        const QList<QPointer<QWidget>> before = panelWidgets(f);
        QList<indicators::ChartIndicator> list = paneltest::sampleIndicators(forwardOn, f.tf);
        const QColor otherColour(0x12, 0x34, 0x56);
        if (edit == QLatin1String("settings")) {
            ChartSettings settings = forwardOn;
            settings.shown.insert("FREQ-15min", true);
            f.feedBack(settings);
        } else if (edit == QLatin1String("colours")) {
            list[0].colour = otherColour; // DEMA-1a
            f.panel->setIndicators(list);
        } else if (edit == QLatin1String("theme")) {
            themes.setTheme(widgets::ThemeName::Light);
            // Waits, running the event loop, until the panel's style sheet matches the Light
            // tokens.
            QTRY_COMPARE(f.panel->styleSheet(), panelStyleSheet(widgets::designTokens(widgets::ThemeName::Light)));
        } else if (edit == QLatin1String("language")) {
            i18n::setLocale(QStringLiteral("hu"));
        } else if (edit == QLatin1String("same inputs")) {
            f.feedBack(forwardOn);
            f.panel->setContext(paneltest::fullContext());
        } else if (edit == QLatin1String("values")) {
            f.panel->setLastValues({{"DEMA-1a", 65000.75}});
        } else if (edit == QLatin1String("focus")) {
            f.panel->setFocusedCode(QStringLiteral("DEMA-1a"));
        } else if (edit == QLatin1String("magnifier")) {
            f.panel->setMagnifierCode(QStringLiteral("DEMA-1a"));
        } else if (edit == QLatin1String("errors")) {
            f.panel->setForwardErrors({{"DEMA-1a", {{1, 12.5, 4}}}});
        }
        const WidgetChange change = changeBetween(before, f);
        // On failure, the message names the first new widget.
        QVERIFY2(change.made.isEmpty(), qPrintable(change.made.isEmpty() ? QString() : change.made[0]->objectName()));
        QCOMPARE(change.dropped, 0);

        // What the kept widgets show follows the edit.
        auto* dema = child<IndicatorRow>(f, "indicator:DEMA-1a");
        if (edit == QLatin1String("settings")) {
            auto* freq = child<IndicatorRowButton>(f, "row:FREQ-15min");
            QVERIFY(freq->shownVisible());
            QCOMPARE(freq->valueText(), QStringLiteral("72.3"));
        } else if (edit == QLatin1String("colours")) {
            QCOMPARE(dema->indicator().colour, otherColour);
            for (LeadChip* chip : dema->chooser()->chips())
                QCOMPARE(chip->sampleColour().rgb(), otherColour.rgb());
        } else if (edit == QLatin1String("language")) {
            QCOMPARE(dema->button()->toolTip(),
                     i18n::text(QStringLiteral("panel.hide"), {{QStringLiteral("name"), dema->indicator().name}}));
            // The tooltip comes from the current locale, so under "hu" it is not the English text.
            QVERIFY(!dema->button()->toolTip().startsWith(QStringLiteral("Hide")));
            i18n::setLocale(QStringLiteral("en"));
        } else if (edit == QLatin1String("values")) {
            // The value is shown with thousands grouping and its two decimals.
            QCOMPARE(dema->button()->valueText(), QStringLiteral("65,000.75"));
        } else if (edit == QLatin1String("magnifier")) {
            QVERIFY(dema->magnifierButton()->isChecked());
        } else if (edit == QLatin1String("errors")) {
            QVERIFY(dema->chooser()->errorRow()->text().contains(QStringLiteral("12.50")));
        }
        themes.setTheme(widgets::ThemeName::Dark);
    }

    void forwardControlsComeAndGoOnTheirRow()
    {
        PanelFixture f;
        auto* dema = child<IndicatorRow>(f, "indicator:DEMA-1a");
        QVERIFY(dema->forwardButton());
        QList<QPointer<QWidget>> before = panelWidgets(f);
        panel::PanelContext context = paneltest::fullContext();
        context.forward = {};
        f.panel->setContext(context);
        WidgetChange change = changeBetween(before, f);
        QVERIFY(change.made.isEmpty());
        // Removing forward only drops widgets, and the row object itself stays the same.
        QVERIFY(change.dropped > 0);
        QCOMPARE(child<IndicatorRow>(f, "indicator:DEMA-1a"), dema);
        // The row's forward accessors return null once forward is off.
        QVERIFY(!dema->forwardButton() && !dema->magnifierButton() && !dema->chooser());
        QVERIFY(!child<LeadChip>(f, "chip:DEMA-1a#1"));

        before = panelWidgets(f);
        f.panel->setContext(paneltest::fullContext());
        change = changeBetween(before, f);
        QCOMPARE(change.dropped, 0);
        QVERIFY(change.made.contains(dema->forwardButton()));
        QVERIFY(change.made.contains(dema->chooser()));
        // Bringing forward back creates only the forward and magnifier buttons, the chooser and
        // the chooser's direct children.
        QVERIFY(std::all_of(change.made.begin(), change.made.end(), [](QWidget* w) {
            return w->objectName().startsWith(QStringLiteral("forward:")) ||
                   w->objectName().startsWith(QStringLiteral("magnifier:")) || qobject_cast<LeadChooser*>(w) ||
                   qobject_cast<LeadChooser*>(w->parentWidget());
        }));
        QCOMPARE(child<IndicatorRow>(f, "indicator:DEMA-1a"), dema);
        // Tab goes from the row to its new "+k" button and on to the magnifier.
        QCOMPARE(dema->button()->nextInFocusChain(), dema->forwardButton());
        QCOMPARE(dema->forwardButton()->nextInFocusChain(), dema->magnifierButton());
    }

    void anIndicatorComingOrGoingMakesOrDropsOnlyItsRow()
    {
        PanelFixture f;
        const QList<indicators::ChartIndicator> all = paneltest::sampleIndicators({}, f.tf);
        GroupSection* trend = nullptr;
        for (GroupSection* group : f.panel->groups()) {
            // Finds the trend group's section, to check that its first row survives changes to
            // other rows.
            if (group->group() == indicators::IndicatorGroup::Trend)
                trend = group;
        }
        QVERIFY(trend);
        IndicatorRow* first = trend->rows().front();
        QList<QPointer<QWidget>> before = panelWidgets(f);
        f.panel->setIndicators(withoutCode(all, "DEMA-2a"));
        WidgetChange change = changeBetween(before, f);
        QVERIFY(change.made.isEmpty());
        // Only DEMA-2a's widgets are dropped; the first trend row stays the same object.
        QVERIFY(change.dropped > 0);
        QVERIFY(!child<IndicatorRow>(f, "indicator:DEMA-2a"));
        QCOMPARE(trend->rows().front(), first);

        before = panelWidgets(f);
        f.panel->setIndicators(all);
        change = changeBetween(before, f);
        QCOMPARE(change.dropped, 0);
        auto* again = child<IndicatorRow>(f, "indicator:DEMA-2a");
        QVERIFY(again && change.made.contains(again));
        // Everything newly made is the DEMA-2a row or a widget inside it.
        QVERIFY(std::all_of(change.made.begin(), change.made.end(),
                            [again](QWidget* w) { return w == again || again->isAncestorOf(w); }));
        // The re-added row takes its catalog place, second in the group.
        QCOMPARE(trend->rows().indexOf(again), 1); // in the catalog's order
        QCOMPARE(trend->rows().front(), first);

        // The only member of a group: the group goes with it and comes back in its place.
        const QList<GroupSection*> groups = f.panel->groups();
        // ATR14-5min is the only member of the Vol group, so removing it removes the whole
        // section.
        f.panel->setIndicators(withoutCode(all, "ATR14-5min"));
        QCOMPARE(f.panel->groups().size(), groups.size() - 1);
        f.panel->setIndicators(all);
        QCOMPARE(f.panel->groups().size(), groups.size());
        // The group count and order are restored. Every section except Vol is the same object as
        // before, and Vol is a newly made one in its old place.
        for (qsizetype i = 0; i < groups.size(); ++i) {
            if (groups[i]->group() != indicators::IndicatorGroup::Vol)
                QCOMPARE(f.panel->groups()[i], groups[i]);
            else
                QVERIFY(f.panel->groups()[i] != groups[i]);
        }
    }
};

int runPanelTest(int argc, char** argv)
{
    PanelTest test;
    // Returns what QTest::qExec reports for this class, where zero means every test passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_panel.moc"
