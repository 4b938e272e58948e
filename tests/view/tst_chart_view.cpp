// The chart view: limits, defaults, storage on the device (corrupt values give defaults), the
// future band, zoom to now, the gestures on the axes and applying a view to a canvas.

#include "ViewTests.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/drawing/canvas/ChartCanvas.h"
#include "ui/drawing/view/AxisGestures.h"
#include "ui/drawing/view/SavedChartViews.h"
#include "ui/drawing/view/UserMoves.h"
#include "ui/drawing/view/ViewAdoption.h"
#include "ui/drawing/view/ViewMechanics.h"

#include <QTest>

#include <limits>

using namespace talvo::view;
using talvo::market::TimeFrame;

namespace {

// Used in clamps_data to show that a member which is not a number takes the fallback view's member
// rather than a limit.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A canvas 800 px wide with `points` one-minute candles from epoch second 60'000.
talvo::canvas::CandleSeries& fillCanvas(talvo::canvas::ChartCanvas& canvas, int points)
{
    auto& candles = canvas.model().addCandleSeries(0);
    // Record i has time 60'000 + 60·i, so 200 points run from 60'000 to 71'940 and the last index
    // is 199.
    std::vector<talvo::canvas::CandleRecord> records;
    for (int i = 0; i < points; ++i)
        records.push_back({60'000 + i * 60, 10, 11, 9, 10.5});
    // The data goes in before the resize and layout, so the layout already has the candles and the
    // 800 px width to work with.
    candles.setData(records);
    canvas.resize(800, 400);
    canvas.canvasLayout();
    return candles;
}

} // namespace

// Each slot checks the view functions directly. Only the two appliesToTheCanvas-style slots build
// a ChartCanvas, and the timing slot uses ManualTimers, so nothing waits on real time.
class ChartViewTest final : public QObject {
    Q_OBJECT

private slots:
    // The rows trace the limits: spacing is held to 0.5..60, future bars to -100000..2000 and
    // rounded to six decimals, and margin to 0..0.42. A NaN member takes the fallback's member,
    // here the H12 default {9, 16, 0.08}.
    void clamps_data()
    {
        QTest::addColumn<double>("spacing");
        QTest::addColumn<double>("future");
        QTest::addColumn<double>("margin");
        QTest::addColumn<ChartView>("expected");
        QTest::newRow("inside") << 7.0 << 12.5 << 0.1 << ChartView{7, 12.5, 0.1};
        QTest::newRow("above") << 100.0 << 2500.0 << 0.5 << ChartView{60, 2000, 0.42};
        QTest::newRow("below") << 0.1 << -200000.0 << -1.0 << ChartView{0.5, -100000, 0};
        QTest::newRow("future bars to six decimals") << 5.0 << 1.23456789 << 0.08 << ChartView{5, 1.234568, 0.08};
        QTest::newRow("not a number takes the fallback") << kNaN << kNaN << kNaN << ChartView{9, 16, 0.08};
    }

    void clamps()
    {
        QFETCH(double, spacing);
        QFETCH(double, future);
        QFETCH(double, margin);
        QFETCH(ChartView, expected);
        // The second argument is the fallback, used member by member for values that are not
        // numbers.
        QCOMPARE(clampedView({spacing, future, margin}, defaultView(TimeFrame::H12)), expected);
    }

    void defaultsPerTimeFrame()
    {
        // The pairs are spacing and future bars, in the order of kTimeFrames. Every default margin
        // is 0.08.
        const std::vector<std::pair<double, double>> expected{{5, 44}, {4, 56}, {5, 44}, {6, 36},
                                                              {7, 30}, {8, 20}, {9, 16}, {10, 14}};
        for (std::size_t i = 0; i < talvo::market::kTimeFrames.size(); ++i) {
            const ChartView view = defaultView(talvo::market::kTimeFrames[i]);
            QCOMPARE(view, (ChartView{expected[i].first, expected[i].second, 0.08}));
        }
    }

    void priceMargins()
    {
        // The cases show the top margin clamped to 0..0.42. The bottom is the top plus 0.08, so
        // 0.08 gives 0.16 and 0.3 gives 0.38, except at the cap, where it is 0.9 - 0.42 = 0.48.
        QCOMPARE(priceMarginsFor(0.42), (PriceMargins{0.42, 0.9 - 0.42}));
        QCOMPARE(priceMarginsFor(0.08), (PriceMargins{0.08, 0.16}));
        QCOMPARE(priceMarginsFor(0.7), (PriceMargins{0.42, 0.9 - 0.42}));
        QCOMPARE(priceMarginsFor(-1), (PriceMargins{0, 0.08}));
    }

    void storageRoundTrip()
    {
        talvo::core::MemoryLocalStore store;
        SavedChartViews views(store);
        QCOMPARE(views.saved(TimeFrame::M5), std::nullopt);
        QCOMPARE(views.viewOrDefault(TimeFrame::M5), defaultView(TimeFrame::M5));
        // Saving clamps before storing: spacing 100 is read back as 60, and 12.3456789 future bars
        // as 12.345679.
        QVERIFY(views.save(TimeFrame::M5, {7.5, 12.3456789, 0.2}));
        QVERIFY(views.save(TimeFrame::D1, {100, 3, 0.1}));
        // A fresh reader sees what was written, clamped.
        const SavedChartViews reread(store);
        QCOMPARE(reread.saved(TimeFrame::M5), std::optional<ChartView>(ChartView{7.5, 12.345679, 0.2}));
        QCOMPARE(reread.saved(TimeFrame::D1), std::optional<ChartView>(ChartView{60, 3, 0.1}));
        QCOMPARE(reread.savedTimeFrames(), (QList<TimeFrame>{TimeFrame::M5, TimeFrame::D1}));

        views.reset(TimeFrame::M5);
        QCOMPARE(views.saved(TimeFrame::M5), std::nullopt);
        QCOMPARE(views.savedTimeFrames(), QList<TimeFrame>{TimeFrame::D1});
        // resetAll leaves an empty JSON object under kChartViewsKey instead of removing the key.
        views.resetAll();
        QCOMPARE(store.text(kChartViewsKey), std::optional<QString>(QStringLiteral("{}")));
        QVERIFY(views.savedTimeFrames().isEmpty());
    }

    void refusedWriteIsReported()
    {
        talvo::core::MemoryLocalStore store;
        // With writes failing, save returns false and saved() stays empty, so the in-memory view
        // never runs ahead of the store.
        store.setFailWrites(true);
        SavedChartViews views(store);
        QVERIFY(!views.save(TimeFrame::M1, defaultView(TimeFrame::M1)));
        QCOMPARE(views.saved(TimeFrame::M1), std::nullopt);
    }

    void corruptStorage_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("hasEntry");
        QTest::addColumn<ChartView>("read");
        const ChartView fallback = defaultView(TimeFrame::M1);
        QTest::newRow("not JSON") << QStringLiteral("{\"1m\":") << false << fallback;
        QTest::newRow("an array") << QStringLiteral("[1,2]") << false << fallback;
        QTest::newRow("a number") << QStringLiteral("42") << false << fallback;
        QTest::newRow("other time frame") << QStringLiteral(R"({"2m":{"barSpacing":9}})") << false << fallback;
        QTest::newRow("entry not an object") << QStringLiteral(R"({"1m":"wide"})") << true << fallback;
        // Spacing 100 is clamped to 60. Future bars given as the text "12" are not read, so they
        // take the default 44, and margin 0.1 stays.
        QTest::newRow("spacing 100, future bars as text")
            << QStringLiteral(R"({"1m":{"barSpacing":100,"futureBars":"12","margin":0.1}})") << true
            << ChartView{60, 44, 0.1};
        // Missing spacing gives 5 and null future bars give 44. Margin -3 is clamped to 0 rather
        // than replaced.
        QTest::newRow("members missing or null")
            << QStringLiteral(R"({"1m":{"futureBars":null,"margin":-3}})") << true << ChartView{5, 44, 0};
        // A boolean spacing is not read and gives 5. -7.25 future bars lie within the limits and
        // stay, and the missing margin gives 0.08.
        QTest::newRow("booleans") << QStringLiteral(R"({"1m":{"barSpacing":true,"futureBars":-7.25}})") << true
                                  << ChartView{5, -7.25, 0.08};
    }

    void corruptStorage()
    {
        QFETCH(QString, stored);
        QFETCH(bool, hasEntry);
        QFETCH(ChartView, read);
        talvo::core::MemoryLocalStore store;
        store.setText(kChartViewsKey, stored);
        SavedChartViews views(store);
        QCOMPARE(views.saved(TimeFrame::M1).has_value(), hasEntry);
        QCOMPARE(views.viewOrDefault(TimeFrame::M1), read);
        // Saving over a corrupt value starts a clean object.
        QVERIFY(views.save(TimeFrame::M1, {6, 1, 0.1}));
        QCOMPARE(views.saved(TimeFrame::M1), std::optional<ChartView>(ChartView{6, 1, 0.1}));
    }

    void viewAgainstIndexes()
    {
        // Now candle at 100, 20 future points after it: the view's 30 future bars are 10 bars of scroll.
        const ChartView view{6, 30, 0.1};
        // The right offset is now index + future bars - base index: 100 + 30 - 120 = 10.
        QCOMPARE(rightOffsetFor(view, 100, 120.0), std::optional<double>(10));
        // currentViewOf inverts that: future bars are offset + base - now = 10 + 120 - 100 = 30,
        // and spacing and margin pass through.
        QCOMPARE(currentViewOf(6, 10, 0.1, 100, 120.0), std::optional<ChartView>(view));
        // An offset of 10.1234567 gives 30.1234567 future bars, rounded to six decimals.
        QCOMPARE(currentViewOf(6, 10.1234567, 0.1, 100, 120.0)->futureBars, 30.123457);
        // Without a now index or a base index there is no view to derive in either direction.
        QCOMPARE(rightOffsetFor(view, std::nullopt, 120.0), std::nullopt);
        QCOMPARE(currentViewOf(6, 10, 0.1, 100, std::nullopt), std::nullopt);
    }

    void futureBand()
    {
        const ChartView pending{5, 44, 0.08};
        // The band is a share of the plot width, turned into bars at the view's spacing: 0.25 ×
        // 800 / 5 = 40 future bars.
        QCOMPARE(withFutureBand(pending, 0.25, 800), std::optional<ChartView>(ChartView{5, 40, 0.08}));
        // 0.3 × 700 / 5 = 42 future bars.
        QCOMPARE(withFutureBand(pending, 0.3, 700)->futureBars, 42.0);
        QCOMPARE(withFutureBand(pending, 0.25, 0), std::nullopt); // no width yet: stays pending
        // No band leaves the view as given, even at width 0.
        QCOMPARE(withFutureBand(pending, std::nullopt, 0), std::optional<ChartView>(pending));
        // A measured width of 0 falls back to the second argument less 78 px, so 878 gives 800. A
        // nonzero width is taken as is, and 50 - 78 is floored at 0.
        QCOMPARE(plotWidthFor(0, 878), 800.0);
        QCOMPARE(plotWidthFor(640, 878), 640.0);
        QCOMPARE(plotWidthFor(0, 50), 0.0);
    }

    void zoomToNow_data()
    {
        QTest::addColumn<QVariant>("band"); // a double, or invalid for automatic
        QTest::addColumn<int>("futureTimes");
        QTest::addColumn<double>("plotWidth");
        QTest::addColumn<ChartView>("expected");
        // Automatic band of 1m: 44 × 5 px of 1000 px = 0.22.
        QTest::newRow("automatic band") << QVariant() << 50 << 1000.0 << ChartView{4.4, 50, 0.2};
        // A given band 0.3 gives 300 px / 50 = spacing 6.
        QTest::newRow("given band") << QVariant(0.3) << 50 << 1000.0 << ChartView{6, 50, 0.2};
        // 44 × 5 / 400 = 0.55 is capped at 0.4, and 0.4 × 400 / 40 = spacing 4.
        QTest::newRow("automatic band capped at 0.4") << QVariant() << 40 << 400.0 << ChartView{4, 40, 0.2};
        // 220 / 4000 = 0.055 is raised to 0.1, and 0.1 × 4000 / 100 = spacing 4.
        QTest::newRow("automatic band at least 0.1") << QVariant() << 100 << 4000.0 << ChartView{4, 100, 0.2};
        // 300 px over 1 future time would be spacing 300, which is clamped to 60. The future bars
        // then follow the band: 300 / 60 = 5.
        QTest::newRow("spacing within its limits") << QVariant(0.3) << 1 << 1000.0 << ChartView{60, 5, 0.2};
        // The current spacing 6 stays, and the automatic band 0.22 × 1000 / 6 gives 36.666667
        // future bars.
        QTest::newRow("no future times keep the spacing") << QVariant() << 0 << 1000.0 << ChartView{6, 36.666667, 0.2};
    }

    void zoomToNow()
    {
        QFETCH(QVariant, band);
        QFETCH(int, futureTimes);
        QFETCH(double, plotWidth);
        QFETCH(ChartView, expected);
        const std::optional<double> share = band.isValid() ? std::optional<double>(band.toDouble()) : std::nullopt;
        const ChartView current{6, 10, 0.2};
        const auto view = zoomToNowView(current, share, futureTimes, defaultView(TimeFrame::M1), plotWidth);
        QVERIFY(view);
        QCOMPARE(view->barSpacing, expected.barSpacing);
        QCOMPARE(view->futureBars, expected.futureBars);
        QCOMPARE(view->margin, expected.margin);
    }

    void zoomToNowNeedsAViewAndAWidth()
    {
        // Without a current view, or with a plot width of 0, there is nothing to zoom.
        QCOMPARE(zoomToNowView(std::nullopt, 0.2, 10, defaultView(TimeFrame::M1), 800), std::nullopt);
        QCOMPARE(zoomToNowView(ChartView{}, 0.2, 10, defaultView(TimeFrame::M1), 0), std::nullopt);
    }

    void axisDoubleClicks()
    {
        const ChartView current{12, -40, 0.3};
        const ChartView fallback = defaultView(TimeFrame::H1);
        // A double click on the time axis takes the fallback's spacing and future bars (H1: 7, 30)
        // but keeps the current margin.
        QCOMPARE(timeAxisResetView(current.margin, fallback), (ChartView{7, 30, 0.3}));
        // A double click on the price axis keeps spacing and future bars and takes only the
        // fallback margin.
        QCOMPARE(priceAxisResetView(current, fallback), (ChartView{12, -40, 0.08}));
    }

    void marginDrag()
    {
        const MarginDrag drag{0.08, 400};
        // A drag adds 0.6 of margin per full start height: 100 / 400 × 0.6 = 0.15. The result is
        // clamped to 0..0.42.
        QCOMPARE(drag.marginAt(100), 0.08 + 0.15);
        QCOMPARE(drag.marginAt(400), 0.42); // a full pane height adds 0.6, capped
        QCOMPARE(drag.marginAt(-400), 0.0);
        // A start height of 0 leaves the margin where it started.
        QCOMPARE((MarginDrag{0.2, 0}).marginAt(50), 0.2);
    }

    void axisHits()
    {
        // The arguments are an 800 px width, a time axis 28 px tall and 1 px separators, with a 78
        // px price axis, giving a plot width of 800 - 78 = 722.
        const talvo::canvas::CanvasLayout layout = talvo::canvas::computeLayout(QSize(800, 600), {3, 1}, 78, 28, 1);
        const QRect price = layout.panes.front();
        QCOMPARE(layout.plotWidth, 722);
        // x = 722 is the first price axis pixel and 721 the last plot pixel. A hit returns the
        // pane's height, which a MarginDrag scales by.
        QCOMPARE(priceAxisAt(layout, QPointF(722, 10)), std::optional<double>(price.height()));
        QCOMPARE(priceAxisAt(layout, QPointF(721, 10)), std::nullopt);
        // Only the top pane's price axis counts, so the same x on the lowest pane is no hit.
        QCOMPARE(priceAxisAt(layout, QPointF(760, layout.panes.back().top() + 5)), std::nullopt);
        QVERIFY(onTimeAxis(layout, QPointF(100, 590)));
        // y = 590 lies in the bottom strip, but x = 760 is under the price axis column, which is
        // not part of the time axis.
        QVERIFY(!onTimeAxis(layout, QPointF(760, 590)));
        QVERIFY(!onTimeAxis(layout, QPointF(100, 10)));
    }

    void priceAxisDragSetsTheMargin()
    {
        const talvo::canvas::CanvasLayout layout = talvo::canvas::computeLayout(QSize(800, 428), {1}, 78, 28, 1);
        const double paneHeight = layout.panes.front().height();
        PriceAxisDrag drag;
        QVERIFY(!drag.press(layout, QPointF(300, 50), 0.08)); // on the plot: the canvas scrolls instead
        QCOMPARE(drag.move(QPointF(300, 90)), std::nullopt);
        QVERIFY(drag.press(layout, QPointF(760, 50), 0.08));
        // A quarter of the pane height adds 0.6 / 4 = 0.15, the same as MarginDrag.
        QCOMPARE(drag.move(QPointF(760, 50 + paneHeight / 4)), std::optional<double>(0.08 + 0.15));
        QCOMPARE(drag.move(QPointF(760, 50 + paneHeight)), std::optional<double>(0.42));
        const PriceMargins squeezed = priceMarginsFor(*drag.move(QPointF(760, 50 + paneHeight)));
        QCOMPARE(squeezed.top, 0.42);
        QCOMPARE(squeezed.bottom, 0.48);
        // release reports true only when a drag was active, so the second call and active() are
        // both false.
        QVERIFY(drag.release());
        QVERIFY(!drag.release());
        QVERIFY(!drag.active());
    }

    void rangeChecks()
    {
        // A left edge at 14.5 asks for older history and one at 15 does not, whatever the right
        // edge.
        QVERIFY(needsHistory({14.5, 80}));
        QVERIFY(!needsHistory({15, 80}));
        QVERIFY(nowOnScreen({10, 80}, 80));
        // The right edge must reach the now index: 79.5 falls short of 80, and without a now index
        // the result is always false.
        QVERIFY(!nowOnScreen({10, 79.5}, 80));
        QVERIFY(!nowOnScreen({10, 80}, std::nullopt));
    }

    void appliesToTheCanvas()
    {
        talvo::canvas::ChartCanvas canvas;
        auto& candles = fillCanvas(canvas, 200);
        const auto& scale = canvas.model().timeScale();
        // The time is 25 s past candle 150's minute, so that candle is the nearest.
        const auto now = nowIndexOf(scale, 60'000 + 150 * 60 + 25); // nearest candle: 150
        QCOMPARE(now, std::optional<int>(150));
        applyView(canvas, {8, 20, 0.3}, now);
        QCOMPARE(scale.barSpacing(), 8.0);
        // The offset is now + future bars - last index: 150 + 20 - 199 = -29, so the view stays
        // tied to the now candle and not to the last one.
        QCOMPARE(scale.rightOffset(), 150 + 20 - 199.0);
        QCOMPARE(canvas.model().pane(0).priceScale.topMargin(), 0.3);
        // priceMarginsFor(0.3) gives 0.38, as in priceMargins.
        QCOMPARE(canvas.model().pane(0).priceScale.bottomMargin(), 0.38);
        QCOMPARE(currentViewOf(canvas, now), std::optional<ChartView>(ChartView{8, 20, 0.3}));
        QCOMPARE(currentViewOf(canvas, std::nullopt), std::nullopt);
        // Re-applied after a new candle, the view moves with the now candle.
        candles.setData({{60'000, 10, 11, 9, 10.5}, {60'060, 10, 11, 9, 10.5}, {60'120, 10, 11, 9, 10.5}});
        // With three candles the last index is 2 and now is 2, so -1 future bars give an offset of
        // 2 - 1 - 2 = -1.
        applyView(canvas, {8, -1, 0.3}, 2);
        QCOMPARE(scale.rightOffset(), -1.0);
        QCOMPARE(currentViewOf(canvas, 2), std::optional<ChartView>(ChartView{8, -1, 0.3}));
    }

    void nowIndexPicksTheNearestTime()
    {
        talvo::canvas::TimeScale scale;
        // An empty scale has no now index.
        QCOMPARE(nowIndexOf(scale, 100), std::nullopt);
        scale.setTimes({100, 160, 220});
        QCOMPARE(nowIndexOf(scale, 0), std::optional<int>(0));
        QCOMPARE(nowIndexOf(scale, 129), std::optional<int>(0));
        // 129 is 29 s from index 0 and 31 s from index 1. 130 is 30 s from each, and the tie goes
        // to the later index.
        QCOMPARE(nowIndexOf(scale, 130), std::optional<int>(1));
        QCOMPARE(nowIndexOf(scale, 1000), std::optional<int>(2));
        // The base index is the last index of the scale's times.
        QCOMPARE(baseIndexOf(scale), std::optional<double>(2));
    }

    void adoptionByViewKey()
    {
        ViewAdoption adoption;
        // resolve gives nothing until a view has been adopted.
        QCOMPARE(adoption.resolve(0.25, 800), std::nullopt);
        QVERIFY(adoption.adopt(QStringLiteral("BTC/1m"), {5, 44, 0.08}));
        // No plot width yet: the band waits.
        QCOMPARE(adoption.resolve(0.25, 0), std::optional<ChartView>(ChartView{5, 44, 0.08}));
        QVERIFY(adoption.bandPending());
        QCOMPARE(adoption.resolve(0.25, 800), std::optional<ChartView>(ChartView{5, 40, 0.08}));
        QVERIFY(!adoption.bandPending());
        // Resolved once: a later width does not move the kept view.
        QCOMPARE(adoption.resolve(0.25, 1600)->futureBars, 40.0);

        // The user's move is kept; the page's view under the same key does not replace it.
        adoption.keep({9, -12, 0.2});
        // After keep, adopting the same key is refused, so a user's move is not overwritten.
        QVERIFY(!adoption.adopt(QStringLiteral("BTC/1m"), {5, 44, 0.08}));
        QCOMPARE(adoption.resolve(0.25, 800), std::optional<ChartView>(ChartView{9, -12, 0.2}));

        // A new key adopts again with the band pending; without a band the view stands as given.
        QVERIFY(adoption.adopt(QStringLiteral("BTC/5m"), {4, 56, 0.1}));
        QVERIFY(adoption.bandPending());
        // Resolving with no band ends the pending state even at width 0.
        QCOMPARE(adoption.resolve(std::nullopt, 0), std::optional<ChartView>(ChartView{4, 56, 0.1}));
        QVERIFY(!adoption.bandPending());
    }

    void userMoves()
    {
        talvo::core::ManualTimers timers;
        UserMoves moves(timers);
        QVERIFY(!moves.isUserMove());
        moves.gesture();
        QVERIFY(moves.isUserMove());
        timers.advance(kUserGestureWindowMs);
        // The gesture window includes its last millisecond, and one more ends it.
        QVERIFY(moves.isUserMove());
        timers.advance(1);
        QVERIFY(!moves.isUserMove());
        moves.setButtonHeld(true);
        timers.advance(5000);
        QVERIFY(moves.isUserMove()); // held long after the press
        {
            // The guard from ownChange marks changes as the code's own while it lives, even with
            // the button held. Leaving the block restores the user move.
            const auto own = moves.ownChange();
            QVERIFY(!moves.isUserMove());
        }
        QVERIFY(moves.isUserMove());
        moves.setButtonHeld(false);
        // After the button is released, 701 ms is enough for the move to stop counting as the
        // user's.
        timers.advance(701);
        QVERIFY(!moves.isUserMove());
    }
};

// Returns qExec's result, which is 0 when every slot passed, so a combined main can add results
// from several runners.
int runChartViewTest(int argc, char** argv)
{
    ChartViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chart_view.moc"
