// The indicator panel without a mouse: Tab order through groups, rows and sections (also after
// the rows were rebuilt), Space on headers, rows and switches, arrows between rows and chips;
// and screenshots of the panel in both themes and languages when asked for.

#include "PanelFixture.h"
#include "ui/chart/panel/GroupSection.h"
#include "ui/chart/panel/IndicatorRow.h"
#include "ui/chart/panel/PanelStyle.h"
#include "ui/i18n/Localisation.h"
#include "ui/widgets/ThemeManager.h"

#include <QApplication>
#include <QDir>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace talvo;
using namespace talvo::panel;
using indicators::ChartSettings;
using paneltest::PanelFixture;

namespace {

// Returns an empty name when nothing has focus, so a comparison fails instead of dereferencing
// null.
QString focusName()
{
    QWidget* focused = QApplication::focusWidget();
    return focused ? focused->objectName() : QString();
}

// A failing QVERIFY here returns from this helper only. The caller's next focus check then reports
// the failure.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, key, modifiers);
}

// Shows the panel in a window of its own height and puts the keyboard focus on `name`.
void showAndFocus(PanelFixture& f, const QString& name)
{
    // The panel is given a fixed 900-pixel height, then shown and activated, and the helper waits
    // for the window to become active. Without an active window, setFocus and key clicks would not
    // reach the target widget.
    f.panel->resize(f.panel->width(), 900);
    f.panel->show();
    QApplication::setActiveWindow(f.panel.get());
    QVERIFY(QTest::qWaitForWindowActive(f.panel.get()));
    auto* target = f.panel->findChild<QWidget*>(name);
    QVERIFY(target);
    target->setFocus(Qt::TabFocusReason);
    QCOMPARE(focusName(), name);
}

// The object names Tab visits from the focused widget until `last` (at most `limit` steps).
QStringList tabWalk(const QString& last, int limit = 200)
{
    QStringList visited;
    // The walk stops on `last` or after `limit` presses, so a Tab cycle that never reaches it
    // still ends. `last` itself is the final entry in the list.
    for (int i = 0; i < limit && focusName() != last; ++i) {
        press(Qt::Key_Tab);
        visited << focusName();
    }
    return visited;
}

} // namespace

class KeyboardTest final : public QObject {
    Q_OBJECT

private slots:
    // Starting from the collapse button, Tab goes to each group's header, then its switch, then
    // each row followed by that row's forward toggle. All groups are visited before the showFuture
    // setting.
    void tabReachesEveryGroupBeforeTheSettings()
    {
        PanelFixture f;
        showAndFocus(f, "panelCollapse");
        const QStringList walk = tabWalk("showFuture");
        QCOMPARE(walk.value(0), QStringLiteral("group:trend"));
        QCOMPARE(walk.value(1), QStringLiteral("groupSwitch:trend"));
        QCOMPARE(walk.value(2), QStringLiteral("row:DEMA-1a"));
        QCOMPARE(walk.value(3), QStringLiteral("forward:DEMA-1a"));
        QVERIFY(walk.contains("group:vol"));
        QVERIFY(walk.indexOf("group:vol") < walk.indexOf("showFuture"));
        QVERIFY(!walk.contains("row:ZIVIZ-1")); // a closed group's rows are skipped
    }

    // Shift+Tab from showFuture lands on the vol group's switch, which must therefore be the last
    // stop before the settings, even after the rebuild.
    void tabOrderHoldsAfterTheRowsAreRebuilt()
    {
        PanelFixture f;
        ChartSettings curve;
        curve.mfCurve = true; // MFRACTAL draws a line now: the rows are built again
        f.feedBack(curve);
        showAndFocus(f, "group:hull");
        const QStringList walk = tabWalk("showFuture");
        QVERIFY(walk.contains("group:mfractal"));
        QVERIFY(walk.contains("group:vol"));
        press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focusName(), QStringLiteral("groupSwitch:vol"));
    }

    // Space, Right and Left open and close a header, and the open state is also saved in the
    // preferences. Down moves from a header through its rows to the next header, and Up walks
    // back. Space on a row hides that code while focus stays on it, and the group switch hides the
    // group's codes.
    void spaceAndArrowsOnGroupsAndRows()
    {
        PanelFixture f;
        QSignalSpy visible(f.panel.get(), &IndicatorPanel::visibleCodesChanged);
        showAndFocus(f, "group:trend");
        auto* trend = f.panel->findChild<GroupHeader*>("group:trend");

        press(Qt::Key_Space);
        QVERIFY(!trend->isOpen());
        QVERIFY(!f.prefs.isOpen("trend"));
        press(Qt::Key_Right);
        QVERIFY(trend->isOpen());
        press(Qt::Key_Left);
        QVERIFY(!trend->isOpen());
        press(Qt::Key_Right);

        press(Qt::Key_Down);
        QCOMPARE(focusName(), QStringLiteral("row:DEMA-1a"));
        press(Qt::Key_Space);
        QVERIFY(!visible.last().at(0).value<QSet<QString>>().contains("DEMA-1a"));
        QCOMPARE(focusName(), QStringLiteral("row:DEMA-1a"));
        press(Qt::Key_Down);
        QCOMPARE(focusName(), QStringLiteral("row:DEMA-2a"));
        press(Qt::Key_Down);
        QCOMPARE(focusName(), QStringLiteral("group:chan"));
        press(Qt::Key_Up);
        press(Qt::Key_Up);
        QCOMPARE(focusName(), QStringLiteral("row:DEMA-1a"));
        press(Qt::Key_Up);
        press(Qt::Key_Up); // the first header stays put
        QCOMPARE(focusName(), QStringLiteral("group:trend"));

        press(Qt::Key_Tab);
        QCOMPARE(focusName(), QStringLiteral("groupSwitch:trend"));
        press(Qt::Key_Space);
        QVERIFY(!visible.last().at(0).value<QSet<QString>>().contains("DEMA-2a"));
    }

    // Space on the forward toggle turns forward lines on for DEMA-1a. After two Right presses from
    // chip 1, focus is on chip 3, and Space there leaves leads 1, 2, 4 and 5.
    void forwardLinesByKeyboard()
    {
        PanelFixture f;
        QSignalSpy settings(f.panel.get(), &IndicatorPanel::settingsChanged);
        showAndFocus(f, "forward:DEMA-1a");
        press(Qt::Key_Space);
        QVERIFY(indicators::codeForwardOn(settings.last().at(0).value<ChartSettings>().forward, "DEMA-1a"));
        // Tab passes the magnifier and the quick choices to the first chip; arrows move along the chips.
        const QStringList walk = tabWalk("chip:DEMA-1a#1", 10);
        QCOMPARE(walk.first(), QStringLiteral("magnifier:DEMA-1a"));
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        QCOMPARE(focusName(), QStringLiteral("chip:DEMA-1a#3"));
        press(Qt::Key_Space);
        const ChartSettings after = settings.last().at(0).value<ChartSettings>();
        QCOMPARE(after.forward.codes.value("DEMA-1a").leads, (QList<int>{1, 2, 4, 5}));
        press(Qt::Key_Left);
        QCOMPARE(focusName(), QStringLiteral("chip:DEMA-1a#2"));
    }

    // Each switch is focused on the same panel and pressed once. The last settings emitted have
    // all six flags opposite to their defaults, so each press builds on the ones before.
    void settingsSwitchesBySpace()
    {
        PanelFixture f;
        QSignalSpy settings(f.panel.get(), &IndicatorPanel::settingsChanged);
        for (const char* name : {"oscGuides", "valueLabels", "withdrawn", "focus", "boldLines", "heatmap"}) {
            showAndFocus(f, QString::fromLatin1(name));
            press(Qt::Key_Space);
        }
        const ChartSettings s = settings.last().at(0).value<ChartSettings>();
        const ChartSettings defaults;
        QCOMPARE(s.oscGuides, !defaults.oscGuides);
        QCOMPARE(s.valueLabels, !defaults.valueLabels);
        QCOMPARE(s.withdrawn, !defaults.withdrawn);
        QCOMPARE(s.focus, !defaults.focus);
        QCOMPARE(s.boldLines, !defaults.boldLines);
        QCOMPARE(s.heatmap, !defaults.heatmap);

        // The settings are reset, so the heat threshold and fan steps are measured from the
        // defaults.
        f.panel->setSettings({});
        showAndFocus(f, "heatThreshold");
        press(Qt::Key_Right);
        QCOMPARE(settings.last().at(0).value<ChartSettings>().heatThreshold, 0.15);
        showAndFocus(f, "fan");
        press(Qt::Key_Left);
        QCOMPARE(settings.last().at(0).value<ChartSettings>().fan, 4);
    }

    // The theme is set to dark before the fixture exists, so the panel starts with the dark rules.
    // QTRY_COMPARE waits for the switch to light, which may be applied later.
    void followsTheTheme()
    {
        core::MemoryLocalStore themeStore;
        widgets::ThemeManager themes(themeStore);
        themes.setTheme(widgets::ThemeName::Dark);
        PanelFixture f;
        f.panel->show();
        QCOMPARE(f.panel->styleSheet(), panelStyleSheet(widgets::designTokens(widgets::ThemeName::Dark)));
        themes.setTheme(widgets::ThemeName::Light);
        QTRY_COMPARE(f.panel->styleSheet(), panelStyleSheet(widgets::designTokens(widgets::ThemeName::Light)));
        QVERIFY2(!f.panel->styleSheet().contains(u'@'), "a token of the panel's rules has no value");
    }

    // Skipped unless TALVO_PANEL_SHOTS names a folder. For each shot, the theme and locale are set
    // before the fixture is built, so the panel starts in them. Forward lines for DEMA-1a, a shown
    // FREQ-15min, two opened groups, the magnifier, the focused code and forward errors are all
    // set, so these appear in the images.
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("TALVO_PANEL_SHOTS");
        if (folder.isEmpty())
            QSKIP("set TALVO_PANEL_SHOTS to a folder to write the panel's screenshots");
        QDir().mkpath(folder);
        core::MemoryLocalStore themeStore;
        widgets::ThemeManager themes(themeStore);
        const struct {
            widgets::ThemeName theme;
            const char* locale;
            const char* name;
        } shots[] = {{widgets::ThemeName::Dark, "en", "dark-en"}, {widgets::ThemeName::Light, "hu", "light-hu"}};
        for (const auto& shot : shots) {
            themes.setTheme(shot.theme);
            i18n::setLocale(QString::fromLatin1(shot.locale));
            PanelFixture f;
            ChartSettings settings;
            settings.forward.on = true;
            settings.forward =
                indicators::toggleCodeForward(settings.forward, "DEMA-1a", *indicators::forwardSpec("DEMA-1a"));
            settings.shown.insert("FREQ-15min", true);
            f.feedBack(settings);
            f.prefs.setOpen("mom", true);
            f.prefs.setOpen("mfractal", true);
            f.panel->setMagnifierCode(QStringLiteral("DEMA-1a"));
            f.panel->setFocusedCode(QStringLiteral("NWE-60min"));
            f.panel->setForwardErrors({{"DEMA-1a", {{1, 12.5, 4}, {2, 20.25, 4}, {3, std::nullopt, 0}}}});
            // At 3000 pixels the whole panel is laid out. The check waits until the DEMA-1a row is
            // taller than 100 pixels before grabbing the scroll area's contents.
            f.panel->resize(f.panel->width(), 3000);
            f.panel->show();
            QWidget* row = f.panel->findChild<QWidget*>("indicator:DEMA-1a");
            QTRY_VERIFY2(row->height() > 100, qPrintable(QString::number(row->height())));
            const QString base = folder + QLatin1Char('/') + QString::fromLatin1(shot.name);
            QVERIFY(f.panel->findChild<QScrollArea*>()->widget()->grab().save(base + QStringLiteral("-full.png")));
            // The panel is cut back to 900 pixels, and the 50 ms wait lets the layout settle
            // before the window-sized shot is taken.
            f.panel->resize(f.panel->width(), 900);
            QTest::qWait(50);
            QVERIFY(f.panel->grab().save(base + QStringLiteral(".png")));
        }
        // The locale is put back to en so that later tests do not run in hu.
        i18n::setLocale(QStringLiteral("en"));
    }
};

// Runs every slot of KeyboardTest and returns QTest::qExec's result.
int runKeyboardTest(int argc, char** argv)
{
    KeyboardTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keyboard.moc"
