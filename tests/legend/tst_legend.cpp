// The legend over the chart's panes, the tooltip and the magnifier: values at a hover time versus
// the newest, marks with and without withdrawn ones, the focus with its grace, pane requests round
// tripping through a real chart's layout report, the room button, the widgets kept through edits,
// and the tooltip's content and place.

#include "bench/chart/ChartFixture.h"
#include "ui/chart/legend/ChartLegend.h"
#include "ui/chart/legend/ChartTooltip.h"
#include "ui/chart/legend/LegendButtons.h"
#include "ui/chart/legend/LegendForward.h"
#include "ui/chart/legend/LegendItem.h"
#include "ui/chart/legend/LegendValues.h"
#include "ui/chart/legend/MagnifierChart.h"
#include "ui/chart/legend/MagnifierDrawer.h"
#include "ui/chart/legend/OhlcText.h"
#include "ui/chart/legend/PaneLegend.h"
#include "ui/core/ManualTimers.h"
#include "ui/drawing/ChartController.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/Numbers.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace talvo;
using namespace talvo::legend;

namespace {

// Indicator codes the fixture catalog is expected to hold; `kZiviz` is the one the focus checks
// treat as signal-only.
const QString kDema = QStringLiteral("DEMA-1a");
const QString kZiviz = QStringLiteral("ZIVIZ-15min");
const QString kFreq = QStringLiteral("FREQ-5min");
const QString kHull = QStringLiteral("HULL-15min");

// A real chart over the fixture scene with the legend wired to its reports, as the page wires them.
struct ChartRig final {
    // Builds in this order: the fixture, each series' `last`, the controller with callbacks that
    // forward its layout and hover reports to the legend, the legend fed the same composition,
    // then the page's pane-ask loop, and finally one `report()` so the legend starts from a real
    // layout.
    explicit ChartRig(QSize size = {1000, 700})
        : data(drawing::fixture::makeChartFixture(120, widgets::ThemeName::Dark))
    {
        // The loader fills each series' `last`; the scene leaves it to its users.
        for (auto& [code, series] : data.store.ind) {
            // An empty line has no back point, so its `last` stays unset.
            if (!series.line.empty())
                series.last = series.line.back().value;
        }
        host.resize(size);
        drawing::ChartCallbacks callbacks;
        callbacks.onLayout = [this](const std::vector<drawing::PaneBox>& boxes, int relieved) {
            legend->setLayout(boxes, relieved);
        };
        callbacks.onHover = [this](const std::optional<drawing::HoverPoint>& point) { legend->setHover(point); };
        controller = std::make_unique<drawing::ChartController>(&host, timers, callbacks);
        legend = std::make_unique<ChartLegend>(&host, timers);
        legend->setIndicators(data.composition.catalog, data.composition.panes);
        legend->setVisibleCodes(data.visibility.visible);
        legend->setTimeFrame(data.tfSec);
        legend->setStore(&data.store);
        // Every pane ask the legend emits is recorded in `asks` and handed to both the legend and
        // the controller, so a click followed by `report()` shows the chart's new layout in the
        // legend.
        QObject::connect(legend.get(), &ChartLegend::paneAskRequested, legend.get(),
                         [this](const drawing::PaneAsk& ask) {
                             asks.push_back(ask);
                             legend->setPaneAsk(ask);
                             controller->setPaneAsk(ask);
                         });
        const auto tokens = widgets::designTokens(widgets::ThemeName::Dark);
        controller->setTheme(drawing::chartThemeOf(tokens, widgets::ThemeName::Dark), QStringLiteral("dark"));
        controller->setTimeFrame(data.tfSec);
        controller->setComposition(data.composition);
        controller->setVisibility(data.visibility);
        controller->setStore(&data.store, data.future);
        host.show();
        // The canvas is sized to the host explicitly, so the chart has an area to lay panes out in
        // before the first report.
        controller->canvas()->resize(host.size());
        report();
    }
    // The chart reports its layout two frames after a fit.
    void report() { timers.advance(32); }
    // Reads the legend's copy of the boxes, not the controller's, so it shows what the legend was
    // told; a pane that is missing aborts the run via `qFatal`.
    const drawing::PaneBox& box(const QString& id) const
    {
        for (const drawing::PaneBox& b : legend->state().boxes) {
            if (b.id == id)
                return b;
        }
        qFatal("no pane %s", qPrintable(id));
    }
    // Returns an empty id when the code is not in the catalog.
    QString paneOf(const QString& code) const
    {
        for (const auto& indicator : data.composition.catalog) {
            if (indicator.code == code)
                return indicator.pane;
        }
        return {};
    }

    // Declared before the controller and legend, which are built from them, so they are destroyed
    // after those two.
    core::ManualTimers timers;
    QWidget host;
    drawing::fixture::ChartFixture data;
    std::unique_ptr<drawing::ChartController> controller;
    std::unique_ptr<ChartLegend> legend;
    std::vector<drawing::PaneAsk> asks;
};

// Searches every block's items; returns null when no item has the code, as for a hidden indicator.
LegendItem* itemOf(const ChartLegend& legend, const QString& code)
{
    for (PaneLegend* block : legend.blocks()) {
        for (LegendItem* item : block->items()) {
            if (item->code() == code)
                return item;
        }
    }
    return nullptr;
}

// Enter and leave events are sent straight to the widget, so hover focus and its grace are driven
// without moving a real pointer.
void enter(QWidget* widget)
{
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(widget, &event);
}

void leave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

// Every widget of the legend's blocks, the blocks among them.
QList<QPointer<QWidget>> legendWidgets(const ChartLegend& legend)
{
    // Guarded pointers turn null when their widget is deleted, which is how `changeBetween` tells
    // a deleted widget from a kept one.
    QList<QPointer<QWidget>> widgets;
    for (PaneLegend* block : legend.blocks()) {
        widgets << block;
        for (QWidget* child : block->findChildren<QWidget*>())
            widgets << child;
    }
    return widgets;
}

// The widgets of `after` that `before` lacks, and those of `before` gone from `after` or deleted.
struct WidgetChange final {
    QList<QWidget*> made;
    int dropped = 0;
};

WidgetChange changeBetween(const QList<QPointer<QWidget>>& before, const ChartLegend& legend)
{
    // Dropped widgets are deleted once control is back in the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Flushing deferred deletes first matters: without it, widgets dropped with `deleteLater`
    // would still be alive and be counted as kept.
    const QList<QPointer<QWidget>> after = legendWidgets(legend);
    WidgetChange change;
    for (const QPointer<QWidget>& widget : after) {
        if (!before.contains(widget))
            change.made << widget.data();
    }
    for (const QPointer<QWidget>& widget : before) {
        // A null pointer means the widget was deleted; a live one missing from `after` has left
        // the blocks. Both count as dropped, so hiding one indicator whose item was one widget
        // among forty gives `dropped == 1`.
        if (!widget || !after.contains(widget))
            ++change.dropped;
    }
    return change;
}

// Defaults put the hover in the price pane at a fixed point.
drawing::HoverPoint hoverAt(qint64 timeSec, const QString& pane = QStringLiteral("price"), double x = 300,
                            double y = 200)
{
    return {timeSec, pane, x, y};
}

} // namespace

class LegendTest final : public QObject {
    Q_OBJECT

private slots:
    // The language row switches to Hungarian; resetting here keeps the English texts that later
    // tests compare against, such as the "Collapse " tooltip.
    void cleanup() { i18n::setLocale(QStringLiteral("en")); }

    void valuesAtTheHoverTimeVersusTheNewest()
    {
        ChartRig rig;
        LegendItem* dema = itemOf(*rig.legend, kDema);
        QVERIFY(dema);
        const market::IndicatorSeries& series = rig.data.store.ind.at(kDema);
        const auto demaIndicator =
            *std::find_if(rig.data.composition.catalog.begin(), rig.data.composition.catalog.end(),
                          [](const auto& i) { return i.code == kDema; });
        QVERIFY(series.last.has_value());
        // No hover yet, so the item shows the newest value, the `last` the rig filled from the
        // line's back point.
        QCOMPARE(dema->valueText(), indicatorNumber(series.last, demaIndicator));
        // The block widens with its values: no item is cut.
        LegendItem* freq = itemOf(*rig.legend, kFreq);
        // Hovering in FREQ's own pane at bar 40 must give it a number, not the dash.
        rig.legend->setHover(hoverAt(rig.data.store.bars[40].time, rig.paneOf(kFreq)));
        QVERIFY(freq->valueText() != QStringLiteral("—"));
        QVERIFY(freq->width() >= freq->sizeHint().width());

        // Inside a candle (not on a point) the legend reads the last point at or before it.
        const market::SeriesPoint& middle = series.line[series.line.size() / 2];
        // One second past a point lies between points; the legend must fall back to that point,
        // not step to the next.
        rig.legend->setHover(hoverAt(middle.time + 1));
        QCOMPARE(dema->valueText(), indicatorNumber(middle.value, demaIndicator));
        QVERIFY(dema->valueText() != indicatorNumber(series.last, demaIndicator));
        // Before the first point there is nothing to show.
        rig.legend->setHover(hoverAt(series.line.front().time - 1));
        QCOMPARE(dema->valueText(), QStringLiteral("—"));
        rig.legend->setHover(std::nullopt);
        // Clearing the hover returns the item to the newest value.
        QCOMPARE(dema->valueText(), indicatorNumber(series.last, demaIndicator));
        // A code the store has no series for shows the dash, never a stale number.
        QCOMPARE(legendValue(rig.data.store, QStringLiteral("NOPE-1"), std::nullopt), std::nullopt);
    }

    void headBarFollowsTheHover()
    {
        ChartRig rig;
        const market::ChartStore& store = rig.data.store;
        const market::Bar& some = store.bars[10];
        // Unlike the indicator values, the bar lookup only matches an exact bar time: one second
        // after bar 10 finds nothing.
        QCOMPARE(headBar(store, std::nullopt, some.time), some);
        QCOMPARE(headBar(store, std::nullopt, some.time + 1), std::nullopt);
        QCOMPARE(headBar(store, std::nullopt, std::nullopt), store.bars.back());
        const market::FormingBar forming = drawing::fixture::formingBar(rig.data, 3);
        // Without hover the forming bar wins over the last closed one; hovering its time also
        // yields it, and hovering an older time yields that closed bar.
        QCOMPARE(headBar(store, forming, std::nullopt), forming.bar);
        QCOMPARE(headBar(store, forming, forming.bar.time), forming.bar);
        QCOMPARE(headBar(store, forming, some.time), some);

        // The head row shows the newest bar's prices, the hovered bar's while hovering, and
        // takes the width its texts need.
        auto* ohlc = rig.host.findChild<OhlcText*>(QStringLiteral("legendOhlc"));
        QVERIFY(ohlc);
        const int decimals = rig.legend->state().head.priceDecimals;
        // Builds the expected head text with the legend's own price decimals, two spaces between
        // the four parts.
        const auto textOf = [decimals](const market::Bar& bar) {
            return QStringLiteral("O %1  H %2  L %3  C %4")
                .arg(i18n::localDecimals(bar.open, decimals), i18n::localDecimals(bar.high, decimals),
                     i18n::localDecimals(bar.low, decimals), i18n::localDecimals(bar.close, decimals));
        };
        QCOMPARE(ohlc->text(), textOf(store.bars.back()));
        rig.legend->setHover(hoverAt(some.time));
        QCOMPARE(ohlc->text(), textOf(some));
        QCOMPARE(ohlc->accessibleName(), textOf(some));
        QVERIFY(ohlc->width() >= ohlc->sizeHint().width() && ohlc->sizeHint().width() > 0);
        // Setting the same again reports no change (the legend keeps its sizes then).
        QVERIFY(ohlc->setParts({{QStringLiteral("O"), QStringLiteral("1")}}, Qt::gray, Qt::green));
        QVERIFY(!ohlc->setParts({{QStringLiteral("O"), QStringLiteral("1")}}, Qt::gray, Qt::green));
    }

    void withdrawnMarksOnlyWhileShown()
    {
        market::ChartStore store;
        market::IndicatorSeries ziviz;
        // With withdrawn marks hidden the latest is the mark at 1000; when they are shown, the
        // later one at 4000 takes over, so that second mark is the withdrawn one.
        ziviz.marks = {{1000, 1, true, false}, {4000, -1, false, false}};
        store.ind[kZiviz] = ziviz;
        QCOMPARE(latestMark(store, kZiviz, std::nullopt, 3600, false)->time, qint64(1000));
        QCOMPARE(latestMark(store, kZiviz, std::nullopt, 3600, true)->time, qint64(4000));
        // Hovering the candle from 0 to 3599 sees only the first; the candle from 3600 sees both.
        QCOMPARE(latestMark(store, kZiviz, 0, 3600, true)->time, qint64(1000));
        QCOMPARE(latestMark(store, kZiviz, 3600, 3600, true)->time, qint64(4000));
        // With a 600 s frame the candle at 0 ends at 599, before the mark at 1000, so no mark is
        // found.
        QCOMPARE(latestMark(store, kZiviz, 0, 600, true), std::nullopt);

        // The legend fades the withdrawn mark and titles it.
        ChartRig rig;
        rig.data.store.ind[kZiviz].marks = ziviz.marks;
        // Set again so the legend reads the marks added to the store after the rig was built.
        rig.legend->setStore(&rig.data.store);
        LegendItem* item = itemOf(*rig.legend, kZiviz);
        QVERIFY(item);
        // While withdrawn marks are hidden the item has no title.
        QVERIFY(item->toolTip().isEmpty());
        rig.legend->setWithdrawn(true);
        QCOMPARE(item->toolTip(), QStringLiteral("Withdrawn before the period closed"));
        // The value now comes from the mark at 4000 and opens with the down arrow.
        QVERIFY(item->valueText().startsWith(QStringLiteral("▼")));
    }

    // Timeline: leaving DEMA starts a grace and it is still DEMA at 100 ms; entering FREQ switches
    // at once; after leaving FREQ it holds for 179 ms and clears at 180. The spy sees three
    // changes: DEMA, FREQ, then none.
    void focusWithItsGrace()
    {
        ChartRig rig;
        QSignalSpy pointed(rig.legend.get(), &ChartLegend::pointedCodeChanged);
        LegendItem* dema = itemOf(*rig.legend, kDema);
        LegendItem* freq = itemOf(*rig.legend, kFreq);
        QVERIFY(dema && freq);
        enter(dema);
        QCOMPARE(rig.legend->pointedCode(), kDema);
        leave(dema);
        rig.timers.advance(100);
        QCOMPARE(rig.legend->pointedCode(), kDema);
        // Another item within the grace takes over without a gap.
        enter(freq);
        QCOMPARE(rig.legend->pointedCode(), kFreq);
        rig.timers.advance(200);
        QCOMPARE(rig.legend->pointedCode(), kFreq);
        leave(freq);
        rig.timers.advance(179);
        QCOMPARE(rig.legend->pointedCode(), kFreq);
        rig.timers.advance(1);
        QCOMPARE(rig.legend->pointedCode(), std::nullopt);
        QCOMPARE(pointed.count(), 3);

        // With `focus` off nothing is focused; a signal-only code or a hidden one never is.
        const auto& catalog = rig.data.composition.catalog;
        const QSet<QString>& visible = rig.data.visibility.visible;
        // Per these cases the first code wins and the second is the fallback, while a code that is
        // hidden or signal-only falls through; with `focus` false nothing is returned.
        QCOMPARE(resolvedFocus(false, kDema, kFreq, catalog, visible), std::nullopt);
        QCOMPARE(resolvedFocus(true, kDema, kFreq, catalog, visible), kDema);
        QCOMPARE(resolvedFocus(true, kZiviz, kFreq, catalog, visible), kFreq);
        QCOMPARE(resolvedFocus(true, kDema, kFreq, catalog, {kFreq}), kFreq);
        QCOMPARE(resolvedFocus(true, std::nullopt, kZiviz, catalog, visible), std::nullopt);
    }

    // The toggle only emits an ask; the rig passes it to the controller, and only after `report()`
    // does the legend's box show the strip.
    void paneCollapseAndExpandRoundTrip()
    {
        ChartRig rig;
        const QString pane = rig.paneOf(kHull);
        QCOMPARE(rig.box(pane).state, drawing::PaneState::Open);
        PaneLegend* block = rig.legend->block(pane);
        QVERIFY(block && block->paneToggle());
        QVERIFY(block->paneToggle()->toolTip().startsWith(QStringLiteral("Collapse ")));
        block->paneToggle()->click();
        QCOMPARE(rig.asks.size(), std::size_t(1));
        QVERIFY(rig.asks.back().collapsed.contains(pane));
        rig.report();
        QCOMPARE(rig.box(pane).state, drawing::PaneState::Strip);
        block = rig.legend->block(pane);
        // A strip block holds a single row.
        QCOMPARE(block->rows(), 1);
        QVERIFY(isStrip(block->box()));
        // The strip sits at the vertical middle of its box.
        QCOMPARE(block->y(), blockTop(rig.box(pane)));
        QCOMPARE(block->paneToggle()->toolTip().left(7), QStringLiteral("Expand "));

        // Expanding removes it from the collapsed panes and pins it last.
        block->paneToggle()->click();
        QVERIFY(!rig.asks.back().collapsed.contains(pane));
        QCOMPARE(rig.asks.back().pinned, QStringList{pane});
        rig.report();
        QCOMPARE(rig.box(pane).state, drawing::PaneState::Open);
    }

    void roomButtonForcesAndFits()
    {
        // Too short for every sub-pane: some collapse for room.
        ChartRig rig({1000, 330});
        const auto autoCount = std::count_if(rig.legend->state().boxes.begin(), rig.legend->state().boxes.end(),
                                             [](const auto& b) { return b.state == drawing::PaneState::Auto; });
        QVERIFY(autoCount > 0);
        const auto room = roomButton(rig.legend->state().boxes, rig.legend->state().relieved, false);
        QVERIFY(room && !room->fit);
        FlatTextButton* button = rig.legend->block(room->paneId)->roomButton();
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("+%1").arg(autoCount));
        // Clicking asks the chart to force panes open; after the report some were relieved, the
        // button turns into "Fit", and clicking that drops the force.
        button->click();
        QVERIFY(rig.asks.back().force);
        rig.report();
        QVERIFY(rig.legend->state().relieved > 0);
        const auto fit = roomButton(rig.legend->state().boxes, rig.legend->state().relieved, true);
        QVERIFY(fit && fit->fit);
        button = rig.legend->block(fit->paneId)->roomButton();
        QCOMPARE(button->text(), QStringLiteral("Fit"));
        button->click();
        QVERIFY(!rig.asks.back().force);
    }

    // Every row starts from collapsed {a}, pinned {p, b} and force on. Opening p collapses it and
    // drops it from the pins, leaving {b}; from either kind of strip, p ends uncollapsed and moves
    // to the end of the pins, giving {b, p}.
    void paneToggleRequests_data()
    {
        QTest::addColumn<int>("state"); // 0 open, 1 strip (the user's), 2 auto (for room)
        QTest::addColumn<QStringList>("collapsed");
        QTest::addColumn<QStringList>("pinned");
        QTest::newRow("open collapses and unpins")
            << 0 << QStringList{QStringLiteral("a"), QStringLiteral("p")} << QStringList{QStringLiteral("b")};
        QTest::newRow("the user's strip opens, pinned last")
            << 1 << QStringList{QStringLiteral("a")} << QStringList{QStringLiteral("b"), QStringLiteral("p")};
        QTest::newRow("collapsed for room: pinned last")
            << 2 << QStringList{QStringLiteral("a")} << QStringList{QStringLiteral("b"), QStringLiteral("p")};
    }

    void paneToggleRequests()
    {
        QFETCH(int, state);
        QFETCH(QStringList, collapsed);
        QFETCH(QStringList, pinned);
        const drawing::PaneAsk before{{QStringLiteral("a")}, {QStringLiteral("p"), QStringLiteral("b")}, true};
        drawing::PaneAsk ask = before;
        // Only the user's strip is listed in `collapsed`; an `Auto` pane is not, yet it toggles to
        // the same result.
        if (state == 1)
            ask.collapsed.insert(QStringLiteral("p"));
        const drawing::PaneAsk after = toggledPane(ask, {QStringLiteral("p"), 400, 22, drawing::PaneState(state)});
        QCOMPARE(after.collapsed, QSet<QString>(collapsed.begin(), collapsed.end()));
        QCOMPARE(after.pinned, pinned);
        // Toggling a pane never touches `force`.
        QCOMPARE(after.force, before.force);
    }

    void roomButtonRules_data()
    {
        QTest::addColumn<QList<int>>("states"); // per sub-pane: 0 open, 1 strip, 2 auto
        QTest::addColumn<int>("relieved");
        QTest::addColumn<bool>("force");
        // The rules as the rows show them: `Auto` panes with no force give "+n" on the first such
        // pane; force with relieved panes gives "Fit", here on p0; force with none relieved, all
        // panes open, or only the user's strips give no button.
        QTest::addColumn<QString>("expected"); // "", "Fit" or "+n@pane"
        QTest::newRow("all open") << QList<int>{0, 0} << 0 << false << QString();
        QTest::newRow("two for room") << QList<int>{0, 2, 2} << 0 << false << QStringLiteral("+2@p1");
        QTest::newRow("forced, one opened") << QList<int>{0, 0} << 1 << true << QStringLiteral("Fit@p0");
        QTest::newRow("forced, nothing opened") << QList<int>{0, 1} << 0 << true << QString();
        QTest::newRow("user strips only") << QList<int>{1, 1} << 0 << false << QString();
    }

    void roomButtonRules()
    {
        QFETCH(QList<int>, states);
        QFETCH(int, relieved);
        QFETCH(bool, force);
        QFETCH(QString, expected);
        std::vector<drawing::PaneBox> boxes{{QStringLiteral("price"), 0, 300, drawing::PaneState::Open}};
        for (int i = 0; i < states.size(); ++i) {
            boxes.push_back({QStringLiteral("p%1").arg(i), 300 + 80 * i, 80, drawing::PaneState(states[i])});
        }
        const auto room = roomButton(boxes, relieved, force);
        // Folds the optional result into one string, so a single column can check presence, kind,
        // count and pane.
        const QString got = !room       ? QString()
                            : room->fit ? QStringLiteral("Fit@") + room->paneId
                                        : QStringLiteral("+%1@%2").arg(room->collapsed).arg(room->paneId);
        QCOMPARE(got, expected);
    }

    void focusedForwardLineRow()
    {
        ChartRig rig;
        PaneLegend* price = rig.legend->block(QStringLiteral("price"));
        const int rows = price->rows();
        const market::Series& lead4 = rig.data.store.fwd->at(kDema).lines.at(4);
        // Focusing lead 4 of DEMA with an error of −1.5 adds one row to the price block; the error
        // prints with two decimals and a true minus sign, "−1.50".
        rig.legend->setForwardFocus(ForwardFocus{kDema, 4, -1.5, market::ForwardAt::Target});
        price = rig.legend->block(QStringLiteral("price"));
        QCOMPARE(price->rows(), rows + 1);
        auto* label = price->findChild<QLabel*>(QStringLiteral("legendForward"));
        QVERIFY(label);
        const auto text = forwardRowText(rig.legend->state());
        QVERIFY(text);
        QVERIFY(text->name.endsWith(QStringLiteral(" +4")));
        QVERIFY2(text->value.contains(QStringLiteral("error −1.50")), qPrintable(text->value));
        QVERIFY(!text->caption.isEmpty());
        // Not hovering: the line's last point; hovering: the point at that time.
        QVERIFY(text->value.startsWith(QStringLiteral("· ") + i18n::localDecimals(lead4.back().value, 2)));
        rig.legend->setHover(hoverAt(lead4[10].time));
        QVERIFY(forwardRowText(rig.legend->state())
                    ->value.startsWith(QStringLiteral("· ") + i18n::localDecimals(lead4[10].value, 2)));
        // The row sits only in its code's pane.
        rig.legend->setForwardFocus(ForwardFocus{kFreq, 1, std::nullopt, market::ForwardAt::Target});
        QCOMPARE(rig.legend->block(QStringLiteral("price"))->rows(), rows);
        QVERIFY(rig.legend->block(rig.paneOf(kFreq))->findChild<QLabel*>(QStringLiteral("legendForward")));
    }

    // The band runs from 571 to 590 on a 600 px chart. Reading the first two arguments as top and
    // height, a block at 560 of 18 px reaches 578 and one at 555 of 21 px reaches 576, both inside
    // the band, so they shift; one at 540 of 21 px ends at 561 and keeps its place.
    void blockLeavesTheBottomLeftCornerFree()
    {
        // The band 29 to 10 px above the bottom of a 600 px chart.
        QCOMPARE(blockLeft(100, 42, 600), kBlockLeftPx);
        QCOMPARE(blockLeft(560, 18, 600), kShiftedLeftPx);
        QCOMPARE(blockLeft(555, 21, 600), kShiftedLeftPx);
        QCOMPARE(blockLeft(540, 21, 600), kBlockLeftPx);
        QCOMPARE(blockLeft(590, 18, 600), kBlockLeftPx);
    }

    void tooltipInTheFuture()
    {
        ChartRig rig;
        const qint64 future = rig.data.future.at(2);
        LegendState state = rig.legend->state();
        state.hover = hoverAt(future);
        // The first option turns predictions on; at a future time there is no bar, so every row
        // must come from the prediction.
        const TooltipContent content = tooltipContent(state, {true, 2});
        QVERIFY(content.prediction);
        QVERIFY(!content.bar);
        QVERIFY(!content.rows.empty());
        for (const TooltipRow& row : content.rows) {
            QVERIFY(row.predicted);
            QCOMPARE(row.indicator.dash, indicators::Dash::Dotted);
        }
        // Without predictions shown the future has no rows.
        QVERIFY(tooltipContent(state, {false, 2}).rows.empty());

        // In the past: the bar, and exact values only.
        state.hover = hoverAt(rig.data.store.bars[50].time);
        const TooltipContent past = tooltipContent(state, {true, 2});
        QVERIFY(!past.prediction);
        QCOMPARE(past.bar, rig.data.store.bars[50]);
        QVERIFY(std::none_of(past.rows.begin(), past.rows.end(), [](const auto& row) { return row.predicted; }));

        ChartTooltip tooltip(&rig.host);
        tooltip.showFor(state, {true, 2});
        QVERIFY(tooltip.isVisible());
        // Without hover, `showFor` must hide the tooltip it showed before.
        state.hover.reset();
        tooltip.showFor(state, {true, 2});
        QVERIFY(!tooltip.isVisible());
    }

    // In numbers: the tooltip sits 18 px right of and below the pointer (100 → 118). Near the
    // right edge it goes to the left, and both flipped rows land 214 px left of the pointer (900 →
    // 686, 690 → 476). It is pulled up to stay above the bottom and never starts above y = 8.
    void tooltipPlace_data()
    {
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("right and below") << QPointF(100, 100) << 2 << QSize(1200, 800) << QPoint(118, 118);
        QTest::newRow("near the right edge") << QPointF(900, 100) << 2 << QSize(1200, 800) << QPoint(686, 118);
        QTest::newRow("kept above the bottom") << QPointF(100, 700) << 4 << QSize(1200, 800) << QPoint(118, 598);
        QTest::newRow("never above 8") << QPointF(100, -50) << 1 << QSize(1200, 800) << QPoint(118, 8);
        QTest::newRow("unmeasured") << QPointF(690, 100) << 0 << QSize() << QPoint(476, 118);
    }

    void tooltipPlace()
    {
        QFETCH(QPointF, pointer);
        QFETCH(int, rows);
        QFETCH(QSize, area);
        QFETCH(QPoint, expected);
        QCOMPARE(tooltipPosition(pointer.x(), pointer.y(), rows, area), expected);
    }

    void magnifierReadsTheLineThenThePrediction()
    {
        ChartRig rig;
        const market::IndicatorSeries& series = rig.data.store.ind.at(kDema);
        const qint64 future = rig.data.future.at(1);
        // Reading DEMA at a future time with leads 1 and 4 gives a predicted value and one readout
        // per lead.
        const Readout atFuture = magnifierReadout(rig.data.store, kDema, future, {1, 4});
        QVERIFY(atFuture.predicted);
        QVERIFY(atFuture.value.has_value());
        QCOMPARE(atFuture.leads.size(), std::size_t(2));
        // With no time and no leads it reads the line's newest point.
        const Readout latest = magnifierReadout(rig.data.store, kDema, std::nullopt, {});
        QCOMPARE(latest.timeSec, series.line.back().time);
        QVERIFY(!latest.predicted);
        QVERIFY(!latest.loading);

        // The first view spans 120 periods back and the predictions ahead.
        const auto first = magnifierView(rig.data.store, kDema, rig.data.tfSec, 1000);
        QVERIFY(first);
        // Spacing follows from the width: 1000 / (120 + ahead). If the prediction reached 10
        // periods ahead, each bar would get 1000 / 130 ≈ 7.69 px.
        const double ahead = double(series.current->middle.back().time - *rig.data.store.nowTime) / rig.data.tfSec;
        QCOMPARE(first->futureBars, ahead);
        QVERIFY(qAbs(first->barSpacing * (120 + ahead) - 1000) < 1e-6);

        MagnifierDrawer drawer(rig.timers);
        drawer.resize(420, 360);
        QSignalSpy closed(&drawer, &MagnifierDrawer::closeRequested);
        const auto indicator = *std::find_if(rig.data.composition.catalog.begin(), rig.data.composition.catalog.end(),
                                             [](const auto& i) { return i.code == kFreq; });
        drawer.setIndicator(indicator);
        drawer.setTimeFrame(rig.data.tfSec);
        drawer.setStore(&rig.data.store, rig.data.future);
        // Once indicator, time frame and store are all set, the drawer holds a built chart;
        // clearing the indicator removes it.
        QVERIFY(drawer.chart() && drawer.chart()->isBuilt());
        QVERIFY(drawer.readoutText().contains(indicator.name));
        drawer.setIndicator(std::nullopt);
        QVERIFY(!drawer.chart());
        drawer.show();
        drawer.activateWindow();
        // Waits for activation so the Escape press reaches a shown, active drawer; it must request
        // closing exactly once.
        QVERIFY(QTest::qWaitForWindowActive(&drawer));
        QTest::keyClick(&drawer, Qt::Key_Escape);
        QCOMPARE(closed.count(), 1);
    }

    void keepsItsWidgetsThroughEdits_data()
    {
        // Each row is one edit that must update the legend's existing widgets in place, neither
        // making nor deleting any.
        QTest::addColumn<QString>("edit");
        for (const char* edit : {"colours", "theme", "language", "same inputs", "head", "hover", "focus", "store"})
            QTest::newRow(edit) << QString::fromLatin1(edit);
    }

    void keepsItsWidgetsThroughEdits()
    {
        QFETCH(QString, edit);
        ChartRig rig;
        const QList<QPointer<QWidget>> before = legendWidgets(*rig.legend);
        // More than 30 widgets, so a single rebuilt block would show up as made and dropped.
        QVERIFY(before.size() > 30);
        QList<indicators::ChartIndicator> catalog = rig.data.composition.catalog;
        const QString hullPane = rig.paneOf(kHull);
        if (edit == QLatin1String("colours")) {
            // Each indicator takes its successor's colour, the last wrapping to the first, so with
            // distinct colours every one changes.
            for (qsizetype i = 0; i < catalog.size(); ++i)
                catalog[i].colour = rig.data.composition.catalog[(i + 1) % catalog.size()].colour;
            rig.legend->setIndicators(catalog, rig.data.composition.panes);
        } else if (edit == QLatin1String("theme")) {
            rig.legend->setTheme(widgets::designTokens(widgets::ThemeName::Light));
        } else if (edit == QLatin1String("language")) {
            // Only the locale changes; the legend must retranslate what it shows without new
            // widgets. `cleanup` switches back to English.
            i18n::setLocale(QStringLiteral("hu"));
        } else if (edit == QLatin1String("same inputs")) {
            // Feeding the same theme, catalog, visibility and ask again, followed by a report,
            // must leave the widget tree as it was.
            rig.legend->setTheme(widgets::designTokens(widgets::ThemeName::Dark));
            rig.legend->setIndicators(catalog, rig.data.composition.panes);
            rig.legend->setVisibleCodes(rig.data.visibility.visible);
            rig.legend->setPaneAsk(rig.legend->state().ask);
            rig.report();
        } else if (edit == QLatin1String("head")) {
            rig.legend->setHead({QStringLiteral("ETHUSDT"), QStringLiteral("5m"), QStringLiteral("BINANCE"), {}, 2});
        } else if (edit == QLatin1String("hover")) {
            rig.legend->setHover(hoverAt(rig.data.store.bars[30].time));
        } else if (edit == QLatin1String("focus")) {
            rig.legend->setFocusedCode(kFreq);
        } else if (edit == QLatin1String("store")) {
            rig.legend->setData(&rig.data.store, drawing::fixture::formingBar(rig.data, 2));
        }
        const WidgetChange change = changeBetween(before, *rig.legend);
        // On failure, the first made widget's object name tells which part was rebuilt.
        QVERIFY2(change.made.isEmpty(), qPrintable(change.made.isEmpty() ? QString() : change.made[0]->objectName()));
        QCOMPARE(change.dropped, 0);

        // What the kept widgets show follows the edit.
        PaneLegend* price = rig.legend->block(kPricePaneId);
        if (edit == QLatin1String("colours")) {
            for (const indicators::ChartIndicator& indicator : catalog) {
                if (LegendItem* item = itemOf(*rig.legend, indicator.code))
                    QCOMPARE(item->indicator().colour, indicator.colour);
            }
        } else if (edit == QLatin1String("theme")) {
            QCOMPARE(price->palette().color(QPalette::WindowText),
                     widgets::designTokens(widgets::ThemeName::Light).text);
        } else if (edit == QLatin1String("language")) {
            // The expected text is built from the Hungarian catalogue and must differ from the
            // English "Collapse".
            const QString tip = i18n::text(QStringLiteral("legend.collapse"),
                                           {{QStringLiteral("pane"), paneLabel(hullPane, rig.data.composition.panes)}});
            QCOMPARE(rig.legend->block(hullPane)->paneToggle()->toolTip(), tip);
            QVERIFY(!tip.startsWith(QStringLiteral("Collapse")));
        } else if (edit == QLatin1String("head")) {
            QCOMPARE(price->findChild<QLabel*>(QStringLiteral("legendSymbol"))->text(), QStringLiteral("ETHUSDT"));
        } else if (edit == QLatin1String("hover")) {
            // The hovered value must match the legend's own lookup at bar 30, formatted for DEMA.
            QCOMPARE(itemOf(*rig.legend, kDema)->valueText(),
                     indicatorNumber(legendValue(rig.data.store, kDema, rig.data.store.bars[30].time),
                                     itemOf(*rig.legend, kDema)->indicator()));
        }
    }

    // Hiding DEMA-4a must drop exactly one widget, its item; showing it again must make exactly
    // one, a visible `LegendItem` for that code.
    void anIndicatorShownOrHiddenMakesOrDropsOnlyItsItem()
    {
        ChartRig rig;
        const QString dema4 = QStringLiteral("DEMA-4a");
        QSet<QString> visible = rig.data.visibility.visible;
        QVERIFY(itemOf(*rig.legend, dema4));
        QList<QPointer<QWidget>> before = legendWidgets(*rig.legend);
        visible.remove(dema4);
        rig.legend->setVisibleCodes(visible);
        WidgetChange change = changeBetween(before, *rig.legend);
        QVERIFY(change.made.isEmpty());
        QCOMPARE(change.dropped, 1);
        QVERIFY(!itemOf(*rig.legend, dema4));

        before = legendWidgets(*rig.legend);
        visible.insert(dema4);
        rig.legend->setVisibleCodes(visible);
        change = changeBetween(before, *rig.legend);
        QCOMPARE(change.dropped, 0);
        QCOMPARE(change.made.size(), 1);
        auto* made = qobject_cast<LegendItem*>(change.made.front());
        QVERIFY(made);
        QCOMPARE(made->code(), dema4);
        QVERIFY(made->isVisible());
        // In its group's row, after the group's first item, with its value.
        LegendItem* dema1 = itemOf(*rig.legend, kDema);
        QCOMPARE(made->parentWidget(), dema1->parentWidget());
        QApplication::processEvents(); // the row lays its new part out
        QVERIFY(made->x() > dema1->x());
        // The new item shows its newest value at once, not the dash.
        QCOMPARE(made->valueText(), indicatorNumber(rig.data.store.ind.at(dema4).last, made->indicator()));
    }

    // Uses the trend eye of the price pane. Hiding all its codes keeps the same button but shows
    // it as off and fades its row; clicking then asks to show the group's codes, and once they are
    // back a click asks to hide them.
    void eyeShowsWhatItsGroupListsNow()
    {
        ChartRig rig;
        QSignalSpy wanted(rig.legend.get(), &ChartLegend::visibilityRequested);
        PaneLegend* price = rig.legend->block(kPricePaneId);
        auto* eye = price->findChild<EyeButton*>(QStringLiteral("legendEye:trend"));
        QVERIFY(eye && eye->shown());
        QSet<QString> visible = rig.data.visibility.visible;
        QStringList trend;
        for (const indicators::ChartIndicator& indicator : rig.data.composition.catalog) {
            if (indicator.group == indicators::IndicatorGroup::Trend && indicator.pane == kPricePaneId) {
                trend << indicator.code;
                visible.remove(indicator.code);
            }
        }
        rig.legend->setVisibleCodes(visible);
        QCOMPARE(price->findChild<EyeButton*>(QStringLiteral("legendEye:trend")), eye);
        QVERIFY(!eye->shown());
        QVERIFY(eye->parentWidget()->graphicsEffect()); // the row is faded
        eye->click();
        QCOMPARE(wanted.size(), 1);
        // The request carries the codes in catalog order, followed by the wanted visibility.
        QCOMPARE(wanted.last().at(0).toStringList(), trend);
        QCOMPARE(wanted.last().at(1).toBool(), true);

        rig.legend->setVisibleCodes(rig.data.visibility.visible);
        QVERIFY(eye->shown());
        QVERIFY(!eye->parentWidget()->graphicsEffect());
        eye->click();
        QCOMPARE(wanted.last().at(1).toBool(), false);
    }
};

// The legend uses widgets, so it needs a full application object.
QTEST_MAIN(LegendTest)
#include "tst_legend.moc"
