// The chart page's tabs: a click selects, the arrows wrap, Home and End, the focus follows the
// selection and only the selected tab is reached by Tab.

#include "ui/chart/top/ChartTabs.h"
#include "ui/i18n/Localisation.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace talvo;
using top::ChartTab;

// Registers ChartTab with the meta-type system so it can be a QTest column and be read back from
// QSignalSpy arguments with value<ChartTab>().
Q_DECLARE_METATYPE(talvo::top::ChartTab)

namespace {

struct Window {
    QWidget window;
    // Created after window, as members initialise in declaration order, and owned by it.
    top::ChartTabs* tabs = new top::ChartTabs(&window);

    Window()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(tabs);
        window.show();
        window.activateWindow();
    }
};

} // namespace

class TabsTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { i18n::setLocale(i18n::kEnglish); }

    void textsAndGroupName()
    {
        // An unshown ChartTabs is enough for the texts; it starts on the Chart tab.
        top::ChartTabs tabs;
        QCOMPARE(tabs.accessibleName(), QStringLiteral("Chart views"));
        QCOMPARE(tabs.button(ChartTab::Chart)->text(), QStringLiteral("Chart"));
        QCOMPARE(tabs.button(ChartTab::Forecast)->text(), QStringLiteral("Forecast"));
        QCOMPARE(tabs.button(ChartTab::Evaluation)->text(), QStringLiteral("Evaluation"));
        QCOMPARE(tabs.current(), ChartTab::Chart);
    }

    void clickSelects()
    {
        Window w;
        QSignalSpy selected(w.tabs, &top::ChartTabs::selected);
        QTest::mouseClick(w.tabs->button(ChartTab::Evaluation), Qt::LeftButton);
        QCOMPARE(w.tabs->current(), ChartTab::Evaluation);
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.at(0).at(0).value<ChartTab>(), ChartTab::Evaluation);
        QTest::mouseClick(w.tabs->button(ChartTab::Evaluation), Qt::LeftButton);
        // Clicking the tab that is already current emits no second selected signal.
        QCOMPARE(selected.size(), 1); // already selected
    }

    void keys_data()
    {
        QTest::addColumn<ChartTab>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<ChartTab>("to");
        QTest::newRow("right") << ChartTab::Chart << int(Qt::Key_Right) << ChartTab::Forecast;
        // Right from the last tab, Evaluation, wraps to the first, Chart; Left from Chart wraps to
        // Evaluation.
        QTest::newRow("right wraps") << ChartTab::Evaluation << int(Qt::Key_Right) << ChartTab::Chart;
        QTest::newRow("left") << ChartTab::Evaluation << int(Qt::Key_Left) << ChartTab::Forecast;
        QTest::newRow("left wraps") << ChartTab::Chart << int(Qt::Key_Left) << ChartTab::Evaluation;
        // Home goes to the first tab, Chart, and End to the last, Evaluation.
        QTest::newRow("home") << ChartTab::Evaluation << int(Qt::Key_Home) << ChartTab::Chart;
        QTest::newRow("end") << ChartTab::Chart << int(Qt::Key_End) << ChartTab::Evaluation;
    }

    void keys()
    {
        QFETCH(ChartTab, from);
        QFETCH(int, key);
        QFETCH(ChartTab, to);
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        // setCurrent runs before the spy exists, so only the key's selection is counted.
        w.tabs->setCurrent(from);
        w.tabs->button(from)->setFocus(Qt::TabFocusReason);
        QSignalSpy selected(w.tabs, &top::ChartTabs::selected);
        QTest::keyClick(w.tabs->button(from), Qt::Key(key));
        QCOMPARE(w.tabs->current(), to);
        // Every row moves to a different tab, so exactly one selected signal is expected.
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.at(0).at(0).value<ChartTab>(), to);
        QVERIFY(w.tabs->button(to)->hasFocus());
        // Only the selected tab keeps Qt::TabFocus in its policy, which is what lets Tab stop on
        // it alone.
        for (ChartTab tab : top::kChartTabs)
            QCOMPARE(bool(w.tabs->button(tab)->focusPolicy() & Qt::TabFocus), tab == to);
    }

    void tabReachesOnlyTheSelectedTab()
    {
        QWidget window;
        auto* before = new QPushButton(QStringLiteral("before"), &window);
        auto* tabs = new top::ChartTabs(&window);
        auto* after = new QPushButton(QStringLiteral("after"), &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(tabs);
        layout->addWidget(after);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // With Forecast selected, Tab from before lands on Forecast, passing Chart, and the next
        // Tab leaves the group for after.
        tabs->setCurrent(ChartTab::Forecast);
        before->setFocus(Qt::TabFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(tabs->button(ChartTab::Forecast)->hasFocus());
        QTest::keyClick(tabs->button(ChartTab::Forecast), Qt::Key_Tab);
        QVERIFY(after->hasFocus());
    }
};

int runTabsTests(int argc, char** argv)
{
    TabsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tabs.moc"
