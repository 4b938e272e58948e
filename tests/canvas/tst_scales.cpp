// The chart model without a widget: time and price conversions, zoom and scroll limits,
// autoscale, pane layout, data edits and the merging of redraw requests.

#include "TestScenes.h"
#include "ui/drawing/canvas/CanvasLayout.h"
#include "ui/drawing/canvas/ChartModel.h"
#include "ui/drawing/canvas/Invalidation.h"
#include "ui/drawing/canvas/MarkerPainter.h"
#include "ui/drawing/canvas/TimeLabels.h"

#include <QTest>

#include <algorithm>
#include <cmath>

using namespace talvo::canvas;

namespace {

// Builds a time scale of `points` bars one minute apart from time 1000, so bar i sits at 1000 +
// 60·i. Width and spacing are set before the right offset because, as the limits rows show, the
// offset's allowed range depends on both. A spacing or offset outside its range comes back already
// clamped.
TimeScale scaleWith(int points, double width, double spacing, double rightOffset)
{
    TimeScale scale;
    std::vector<TimeSec> times;
    for (int i = 0; i < points; ++i)
        times.push_back(1000 + i * 60);
    scale.setTimes(times);
    scale.setWidth(width);
    scale.setBarSpacing(spacing);
    scale.setRightOffset(rightOffset);
    return scale;
}

} // namespace

// Exercises the model-side classes directly, with no widget, through Qt Test data-driven slots.
// Each foo_data slot fills a table of named rows, and the matching foo slot runs once per row,
// fetching the columns by name.
class ScalesTest final : public QObject {
    Q_OBJECT

private slots:
    // Every row fits x = width − (lastIndex + rightOffset − index + 0.5) · spacing with lastIndex
    // 99. For example, the future row gives 1000 − (99 + 10 − 105 + 0.5) · 6 = 973.
    void indexAndX_data()
    {
        QTest::addColumn<double>("spacing");
        QTest::addColumn<double>("rightOffset");
        QTest::addColumn<double>("index");
        QTest::addColumn<double>("x");
        // 100 bars on a 1000 px plot: the newest bar's centre sits half a bar in from the right edge.
        QTest::newRow("newest bar") << 10.0 << 0.0 << 99.0 << 995.0;
        QTest::newRow("oldest visible") << 10.0 << 0.0 << 0.0 << 5.0;
        QTest::newRow("right offset 5") << 10.0 << 5.0 << 99.0 << 945.0;
        // A negative offset pushes the newest bar past the right edge: 1000 + 19.5 · 10 = 1195,
        // off the plot but still mapped.
        QTest::newRow("negative offset") << 10.0 << -20.0 << 99.0 << 1195.0;
        QTest::newRow("fractional index") << 4.0 << 0.0 << 98.5 << 996.0;
        QTest::newRow("future index") << 6.0 << 10.0 << 105.0 << 973.0;
        // 0.5 px is the smallest spacing the limits allow, so the oldest bar lands at 1000 − 99.5
        // · 0.5 = 950.25.
        QTest::newRow("half pixel bars") << 0.5 << 0.0 << 0.0 << 950.25;
    }

    // Checks the conversion both ways, so xToIndex must invert indexToX for fractional and future
    // indexes too. QCOMPARE on doubles uses Qt's fuzzy comparison.
    void indexAndX()
    {
        QFETCH(double, spacing);
        QFETCH(double, rightOffset);
        QFETCH(double, index);
        QFETCH(double, x);
        const TimeScale scale = scaleWith(100, 1000, spacing, rightOffset);
        QCOMPARE(scale.indexToX(index), x);
        QCOMPARE(scale.xToIndex(x), index);
    }

    // lowerBound is the first index whose time is not earlier than the given one. That is 43 for a
    // time one second after bar 42, 0 before all bars, and the point count, 100, after them.
    // indexOfTime answers only for exact matches.
    void timeAndIndex_data()
    {
        QTest::addColumn<qint64>("time");
        QTest::addColumn<int>("exactIndex");
        QTest::addColumn<int>("lowerBound");
        QTest::newRow("first") << qint64(1000) << 0 << 0;
        QTest::newRow("middle") << qint64(1000 + 42 * 60) << 42 << 42;
        QTest::newRow("between bars") << qint64(1000 + 42 * 60 + 1) << -1 << 43;
        QTest::newRow("before all") << qint64(10) << -1 << 0;
        QTest::newRow("after all") << qint64(999999) << -1 << 100;
    }

    void timeAndIndex()
    {
        QFETCH(qint64, time);
        QFETCH(int, exactIndex);
        QFETCH(int, lowerBound);
        const TimeScale scale = scaleWith(100, 1000, 10, 0);
        QCOMPARE(scale.indexOfTime(time).value_or(-1), exactIndex);
        QCOMPARE(scale.lowerBound(time), lowerBound);
        // Only an exact time gets an x; a time between bars gets none rather than an interpolated
        // position.
        QCOMPARE(scale.timeToX(time).has_value(), exactIndex >= 0);
        if (exactIndex >= 0) {
            QCOMPARE(*scale.timeAt(exactIndex), time);
            QCOMPARE(*scale.timeToX(time), scale.indexToX(exactIndex));
        }
        // Indexes out of range on either side must give an empty optional.
        QVERIFY(!scale.timeAt(-1));
        QVERIFY(!scale.timeAt(100));
    }

    // The rows fit a usable band running from top·height down to (1 − bottom)·height. Margins 0.1
    // and 0.2 put 200 at 40 and 100 at 320. With 0.25 on both sides the band is 100..300, or 2 px
    // per unit, so 300 sits 100 units (200 px) above y = 100, at −100.
    void valueAndY_data()
    {
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("y");
        // Range 100..200 on a 400 px pane.
        QTest::newRow("no margins, max") << 0.0 << 0.0 << 200.0 << 0.0;
        QTest::newRow("no margins, min") << 0.0 << 0.0 << 100.0 << 400.0;
        QTest::newRow("no margins, middle") << 0.0 << 0.0 << 150.0 << 200.0;
        QTest::newRow("margins, max") << 0.1 << 0.2 << 200.0 << 40.0;
        QTest::newRow("margins, min") << 0.1 << 0.2 << 100.0 << 320.0;
        QTest::newRow("above the range") << 0.25 << 0.25 << 300.0 << -100.0;
    }

    void valueAndY()
    {
        QFETCH(double, top);
        QFETCH(double, bottom);
        QFETCH(double, value);
        QFETCH(double, y);
        PriceScale scale;
        scale.setMargins(top, bottom);
        scale.setHeight(400);
        scale.setFixedRange({100, 200});
        QCOMPARE(scale.valueToY(value), y);
        // The way back is checked with a tolerance, since converting through pixels need not land
        // exactly on the value.
        QVERIFY(std::abs(scale.yToValue(y) - value) < 1e-9);
    }

    // A zero-height automatic range must still give a finite y strictly inside the pane, so a flat
    // range cannot be left with zero span.
    void flatRangeStillMaps()
    {
        PriceScale scale;
        scale.setHeight(100);
        scale.applyAutoRange(ValueRange{5, 5});
        QVERIFY(std::isfinite(scale.valueToY(5)));
        QVERIFY(scale.valueToY(5) > 0 && scale.valueToY(5) < 100);
    }

    // Pointer positions cover the middle, both edges and a point between two bar centres. The
    // factors both grow and shrink the spacing.
    void zoomKeepsTheBarUnderThePointer_data()
    {
        QTest::addColumn<double>("pointerX");
        QTest::addColumn<double>("factor");
        QTest::newRow("middle, in") << 500.0 << 1.5;
        QTest::newRow("middle, out") << 500.0 << 0.5;
        QTest::newRow("left edge") << 3.0 << 2.0;
        QTest::newRow("right edge") << 999.0 << 0.8;
        QTest::newRow("between bars") << 327.3 << 1.1;
    }

    void zoomKeepsTheBarUnderThePointer()
    {
        QFETCH(double, pointerX);
        QFETCH(double, factor);
        // 1000 bars of 6 px with 3 bars of room on the right. 6·factor runs from 3 to 12, inside
        // the 0.5..60 spacing limits, so the requested spacing is applied unclamped.
        TimeScale scale = scaleWith(1000, 1000, 6, 3);
        const double before = scale.xToIndex(pointerX);
        // zoomAt must return true here and choose a right offset that keeps the fractional index
        // under pointerX where it was.
        QVERIFY(scale.zoomAt(pointerX, scale.barSpacing() * factor));
        QCOMPARE(scale.barSpacing(), 6 * factor);
        QVERIFY(std::abs(scale.xToIndex(pointerX) - before) < 1e-9);
    }

    // Spacing is held between 0.5 and 60. The right offset is held between −98 (100 bars less two)
    // and a ceiling that grows with the plot's width in bars: 1000 / 10 − 2 = 98 for 10 px bars,
    // 1000 / 0.5 − 2 = 1998 for 0.5 px bars.
    void limits_data()
    {
        QTest::addColumn<double>("spacing");
        QTest::addColumn<double>("rightOffset");
        QTest::addColumn<double>("expectedSpacing");
        QTest::addColumn<double>("expectedOffset");
        // 100 bars, 1000 px, two bars stay visible at either end.
        QTest::newRow("inside") << 10.0 << 5.0 << 10.0 << 5.0;
        QTest::newRow("spacing below minimum") << 0.1 << 0.0 << 0.5 << 0.0;
        QTest::newRow("spacing above maximum") << 100.0 << 0.0 << 60.0 << 0.0;
        QTest::newRow("too far into the future") << 10.0 << 500.0 << 10.0 << 98.0;
        QTest::newRow("too far into the past") << 10.0 << -500.0 << 10.0 << -98.0;
        QTest::newRow("future room by width") << 0.5 << 5000.0 << 0.5 << 1998.0;
    }

    void limits()
    {
        QFETCH(double, spacing);
        QFETCH(double, rightOffset);
        QFETCH(double, expectedSpacing);
        QFETCH(double, expectedOffset);
        TimeScale scale = scaleWith(100, 1000, spacing, rightOffset);
        QCOMPARE(scale.barSpacing(), expectedSpacing);
        QCOMPARE(scale.rightOffset(), expectedOffset);
        // Scrolling by pixels obeys the same limits.
        scale.scrollByPixels(1e7);
        QCOMPARE(scale.rightOffset(), scale.minRightOffset());
        scale.scrollByPixels(-1e7);
        QCOMPARE(scale.rightOffset(), scale.maxRightOffset());
    }

    // With 10 px bars on 1000 px, bar 900 is the first whose centre (at 5) lies on the plot. The
    // span still starts at 898, whose centre is at −15.
    void visibleIndexesCoverThePlot()
    {
        const TimeScale scale = scaleWith(1000, 1000, 10, 0);
        const IndexSpan span = scale.visibleIndexes();
        QCOMPARE(span.last, 999);
        QCOMPARE(span.first, 898);
        QVERIFY(scale.indexToX(span.first) < 0);
    }

    // The plot is 100 px wide with 10 px bars: bar 199's centre is at 95 and bar 190's at 5. The
    // expected maximum comes from bar 199 and the minimum from bar 188, one past the left edge.
    // The spike at bar 10 counts only once it is scrolled into view.
    void autoscaleUsesTheVisibleBarsOnly()
    {
        ChartModel model;
        model.timeScale().setWidth(100);
        CandleSeries& candles = model.addCandleSeries();
        std::vector<CandleRecord> data = risingCandles(200);
        data[10].high = 10000; // far left, off screen
        candles.setData(data);
        // Spacing and offset are set after setData, so they act on a scale that already holds the
        // 200 points the offset limits depend on.
        model.timeScale().setBarSpacing(10);
        model.timeScale().setRightOffset(0);
        const auto range = model.visibleValueRange(0);
        QVERIFY(range);
        // Bars 189..199 (plus one either side) are visible.
        QCOMPARE(range->max, 100 + 199 + 2.0);
        QCOMPARE(range->min, 100 + 188 - 1.0);
        // An offset of −185 moves bar 10 to 100 − (199 − 185 − 10 + 0.5) · 10 = 55, on screen, so
        // its high becomes the maximum.
        model.timeScale().setRightOffset(-185);
        QCOMPARE(model.visibleValueRange(0)->max, 10000.0);
    }

    // A series flagged as overlay gets its own scale. The pane's autoscale ignores its millions,
    // its own scale reaches its largest value of 2e6, and scaleOf returns that overlay scale.
    void overlaySeriesKeepOutOfThePaneScale()
    {
        ChartModel model;
        model.timeScale().setWidth(1000);
        model.addCandleSeries().setData(risingCandles(20));
        HistogramSeries& volume = model.addHistogramSeries();
        SeriesOptions options;
        options.overlay = true;
        volume.setOptions(options);
        volume.setData({{1000, 1e6}, {1060, 2e6}});
        model.priceScale(0).setHeight(100);
        model.autoscalePane(0);
        QVERIFY(model.priceScale(0).range().max < 1000);
        QCOMPARE(volume.overlayScale().range().max, 2e6);
        QCOMPARE(&model.scaleOf(volume), &volume.overlayScale());
    }

    // The rows split the remaining height by weight, with the odd pixel going to the upper pane.
    // Two equal panes share 571 as 286 + 285, and 2:1:1 shares 570 as 285, 143, 142. A zero-weight
    // pane keeps its separator but gets no height.
    void paneLayout_data()
    {
        QTest::addColumn<std::vector<double>>("weights");
        QTest::addColumn<std::vector<int>>("heights");
        // 600 px high: 28 px of time axis, 1 px separators.
        QTest::newRow("one pane") << std::vector<double>{1} << std::vector<int>{572};
        QTest::newRow("two equal") << std::vector<double>{1, 1} << std::vector<int>{286, 285};
        QTest::newRow("two to one to one") << std::vector<double>{2, 1, 1} << std::vector<int>{285, 143, 142};
        QTest::newRow("zero weight") << std::vector<double>{1, 0} << std::vector<int>{571, 0};
    }

    void paneLayout()
    {
        QFETCH(std::vector<double>, weights);
        QFETCH(std::vector<int>, heights);
        // 800 × 600 with a 78 px price axis, a 28 px time axis and 1 px separators. The plot is
        // 800 − 78 = 722 wide, and the panes share 600 − 28 = 572 px less one per separator.
        const CanvasLayout layout = computeLayout(QSize(800, 600), weights, 78, 28, 1);
        QCOMPARE(layout.plotWidth, 722);
        QCOMPARE(int(layout.panes.size()), int(weights.size()));
        QCOMPARE(int(layout.separators.size()), int(weights.size()) - 1);
        // Walks down from the top: each pane must start where the previous separator ended, and
        // the last pane must end exactly where the time axis begins.
        int top = 0;
        for (std::size_t i = 0; i < weights.size(); ++i) {
            QCOMPARE(layout.panes[i].height(), heights[i]);
            QCOMPARE(layout.panes[i].top(), top);
            top += heights[i];
            if (i + 1 < weights.size()) {
                QCOMPARE(layout.separators[i].top(), top);
                top += 1;
            }
        }
        QCOMPARE(top, layout.timeAxis.top());
        int pane = -1;
        QCOMPARE(layout.regionAt(QPoint(10, 5), &pane), CanvasRegion::Pane);
        QCOMPARE(pane, 0);
        // x 760 lies past the 722 px plot, in the price axis; y 590 lies below 572, in the time
        // axis.
        QCOMPARE(layout.regionAt(QPoint(760, 5), &pane), CanvasRegion::PriceAxis);
        QCOMPARE(layout.regionAt(QPoint(10, 590), &pane), CanvasRegion::TimeAxis);
    }

    // The same time as the newest record replaces it with only a light redraw. A later time
    // appends and grows the axis with a full redraw. An older time is ignored.
    void liveUpdates()
    {
        ChartModel model;
        model.timeScale().setWidth(1000);
        CandleSeries& candles = model.addCandleSeries();
        candles.setData(risingCandles(10));
        QCOMPARE(model.timeScale().pointCount(), 10);
        // Drains the redraw request left by setData, so the next take sees only what the update
        // asked for.
        model.takeInvalidation();

        CandleRecord forming = candles.data().back();
        forming.close = 500;
        QCOMPARE(candles.update(forming), UpdateResult::Replaced);
        QCOMPARE(candles.data().back().close, 500.0);
        QCOMPARE(model.timeScale().pointCount(), 10);
        QCOMPARE(model.takeInvalidation().level(), RedrawLevel::Light);

        forming.time += 60;
        QCOMPARE(candles.update(forming), UpdateResult::Appended);
        QCOMPARE(model.timeScale().pointCount(), 11);
        QCOMPARE(model.takeInvalidation().level(), RedrawLevel::Full);

        forming.time -= 600;
        QCOMPARE(candles.update(forming), UpdateResult::IgnoredOlder);
        QCOMPARE(candles.size(), 11);
    }

    // The view is anchored at the right edge. Prepending shifts every index up by 20, but the
    // right offset stays and the newest bar keeps its x.
    void prependKeepsTheView()
    {
        ChartModel model;
        model.timeScale().setWidth(1000);
        CandleSeries& candles = model.addCandleSeries();
        candles.setData(risingCandles(50, 10000));
        model.timeScale().setRightOffset(-10);
        const double newestX = model.timeScale().indexToX(49);
        // A page overlapping the data: only the older records are taken.
        QCOMPARE(candles.prepend(risingCandles(30, 10000 - 20 * 60)), 20);
        QCOMPARE(candles.size(), 70);
        QCOMPARE(model.timeScale().pointCount(), 70);
        QCOMPARE(candles.data().at(0).time, TimeSec(10000 - 20 * 60));
        QCOMPARE(model.timeScale().rightOffset(), -10.0);
        QCOMPARE(model.timeScale().indexToX(69), newestX);
    }

    // Only the row whose new tail drops 1360 from every series must rebuild the axis once. Keeping
    // or adding times adjusts the axis in place.
    void replacedTailKeepsTheAxisUnlessATimeLeavesIt_data()
    {
        // A line under five candles at 1000 … 1240 (60 s apart) and a placeholder line after them.
        QTest::addColumn<QList<qint64>>("tail"); // the placeholder's new times, from 1300 on
        QTest::addColumn<int>("points");         // on the axis afterwards
        QTest::addColumn<bool>("rebuilt");       // the axis rebuilt as after a reset
        QTest::newRow("same times") << QList<qint64>{1300, 1360} << 7 << false;
        QTest::newRow("one more") << QList<qint64>{1300, 1360, 1420} << 8 << false;
        QTest::newRow("one gone") << QList<qint64>{1300} << 6 << true;
    }

    void replacedTailKeepsTheAxisUnlessATimeLeavesIt()
    {
        QFETCH(QList<qint64>, tail);
        QFETCH(int, points);
        QFETCH(bool, rebuilt);
        ChartModel model;
        CandleSeries& candles = model.addCandleSeries();
        candles.setData(risingCandles(5, 1000, 60));
        LineSeries& future = model.addLineSeries();
        future.setData({{1300, NAN}, {1360, NAN}});
        QCOMPARE(model.timeScale().pointCount(), 7);
        // seriesResets is a running count, so the difference from this snapshot isolates what
        // replaceFrom caused.
        const int resets = model.seriesResets();

        std::vector<LineRecord> records;
        for (const qint64 time : tail)
            records.push_back({time, NAN});
        future.replaceFrom(1300, records);
        QCOMPARE(model.seriesResets() - resets, rebuilt ? 1 : 0);
        QCOMPARE(model.timeScale().pointCount(), points);
    }

    // Time 1300 leaves the placeholder line, but the candle now holds it, so no time leaves the
    // axis. There is no reset, and 1420 takes the count from 7 to 8.
    void barTakingOverAPlaceholderKeepsTheAxis()
    {
        ChartModel model;
        CandleSeries& candles = model.addCandleSeries();
        candles.setData(risingCandles(5, 1000, 60));
        LineSeries& future = model.addLineSeries();
        future.setData({{1300, NAN}, {1360, NAN}});
        const int resets = model.seriesResets();
        // The newest bar arrives where the first placeholder stood; the future moves on by one.
        candles.update({1300, 1, 2, 0.5, 1.5, 0, 0, 0});
        // The lowest possible start replaces the line's entire data.
        future.replaceFrom(std::numeric_limits<qint64>::min(), {{1360, NAN}, {1420, NAN}});
        QCOMPARE(model.seriesResets(), resets);
        QCOMPARE(model.timeScale().pointCount(), 8);
        QCOMPARE(future.size(), 2);
    }

    // Out-of-order input is sorted by time, and a repeated time keeps the later record, so time
    // 100 holds 9, not 1.
    void unsortedDataIsSortedAndDeduplicated()
    {
        ChartModel model;
        LineSeries& line = model.addLineSeries();
        line.setData({{300, 3}, {100, 1}, {200, 2}, {100, 9}});
        QCOMPARE(line.size(), 3);
        QCOMPARE(line.data().at(0).value, 9.0);
        QCOMPARE(line.data().at(2).time, TimeSec(300));
    }

    // The axis follows every series. 1060 and 1120 are already candle times, 1600 adds one, and
    // removing the line takes 1600 away again.
    void timesAreTheUnionOfAllSeries()
    {
        ChartModel model;
        model.addCandleSeries().setData(risingCandles(5, 1000, 60));
        LineSeries& line = model.addLineSeries();
        line.setData({{1060, 1}, {1120, 2}});
        QCOMPARE(model.timeScale().pointCount(), 5);
        line.setData({{1060, 1}, {1600, 2}});
        QCOMPARE(model.timeScale().pointCount(), 6);
        model.removeSeries(line.id());
        QCOMPARE(model.timeScale().pointCount(), 5);
    }

    // The axis holds every series' times once, in order, however they overlap the first series'.
    void timesUnionTable_data()
    {
        QTest::addColumn<std::vector<TimeSec>>("second");
        QTest::addColumn<std::vector<TimeSec>>("expected");
        const std::vector<TimeSec> candles{100, 200, 300, 400};
        QTest::newRow("the same times") << candles << candles;
        QTest::newRow("a sparse subset") << std::vector<TimeSec>{100, 400} << candles;
        QTest::newRow("nothing") << std::vector<TimeSec>{} << candles;
        QTest::newRow("one between") << std::vector<TimeSec>{200, 250, 300}
                                     << std::vector<TimeSec>{100, 200, 250, 300, 400};
        QTest::newRow("before and after")
            << std::vector<TimeSec>{50, 400, 500} << std::vector<TimeSec>{50, 100, 200, 300, 400, 500};
        QTest::newRow("skips then misses")
            << std::vector<TimeSec>{300, 350} << std::vector<TimeSec>{100, 200, 300, 350, 400};
    }

    // The first series is a line at 100..400, so each row's second series is merged into those
    // four times.
    void timesUnionTable()
    {
        QFETCH(std::vector<TimeSec>, second);
        QFETCH(std::vector<TimeSec>, expected);
        ChartModel model;
        LineSeries& first = model.addLineSeries();
        first.setData({{100, 1}, {200, 1}, {300, 1}, {400, 1}});
        std::vector<LineRecord> records;
        for (const TimeSec time : second)
            records.push_back({time, 2});
        model.addLineSeries().setData(records);
        const auto& times = model.timeScale().times();
        QCOMPARE(std::vector<TimeSec>(times.begin(), times.end()), expected);
    }

    // Three panes, with the line in the lowest. Removing the middle pane renumbers the line into
    // pane 1, and its price scale follows.
    void removingAPaneMovesTheSeriesBelowUp()
    {
        ChartModel model;
        model.addPane();
        const int lowest = model.addPane();
        LineSeries& line = model.addLineSeries(lowest);
        model.removePane(1);
        QCOMPARE(model.paneCount(), 2);
        QCOMPARE(line.pane(), 1);
        QCOMPARE(model.seriesOfPane(1).size(), std::size_t(1));
        QCOMPARE(&model.scaleOf(line), &model.pane(1).priceScale);
        // The last pane stays.
        model.removePane(1);
        // Removing pane 0 while it is the only pane must leave the count at one.
        model.removePane(0);
        QCOMPARE(model.paneCount(), 1);
    }

    // Merging keeps the strongest level, so Cursor after Light stays Light. A pane-specific
    // request marks only that pane, while Full also marks pane 0, which was never named.
    void invalidationsMerge()
    {
        Invalidation pending;
        QVERIFY(pending.isEmpty());
        pending.merge(RedrawLevel::Cursor);
        pending.merge(RedrawLevel::Light, 1);
        QCOMPARE(pending.level(), RedrawLevel::Light);
        QVERIFY(pending.paneDirty(1));
        QVERIFY(!pending.paneDirty(0));
        pending.merge(RedrawLevel::Cursor);
        QCOMPARE(pending.level(), RedrawLevel::Light);
        pending.merge(RedrawLevel::Full);
        QVERIFY(pending.paneDirty(0));
        pending.clear();
        QVERIFY(pending.isEmpty());
    }

    // The rows show a floor of 10 (for 3 and 12 px bars) and a cap of 28 (for 60 px bars), with 20
    // px bars giving 18.
    void markerGeometry_data()
    {
        QTest::addColumn<double>("spacing");
        QTest::addColumn<double>("unit");
        QTest::newRow("narrow bars") << 3.0 << 10.0;
        QTest::newRow("at 12") << 12.0 << 10.0;
        QTest::newRow("at 20") << 20.0 << 18.0;
        QTest::newRow("at 21.5") << 21.5 << 20.0;
        QTest::newRow("wide bars") << 60.0 << 28.0;
    }

    void markerGeometry()
    {
        QFETCH(double, spacing);
        QFETCH(double, unit);
        QCOMPARE(markerUnitHeight(spacing), unit);
        // Stacking outward: margin, then each inner marker's height and a margin, then half its own.
        QCOMPARE(markerCentreOffset(spacing, 1, {}), 3 + unit / 2);
        const std::vector<double> inner{1.5, 1};
        // With 20 px bars: 3 + 27 + 3 + 18 + 3 + 9.9 = 63.9 for a size 1.1 marker stacked outside
        // inner sizes 1.5 and 1.
        QCOMPARE(markerCentreOffset(spacing, 1.1, inner), 3 + 1.5 * unit + 3 + unit + 3 + 1.1 * unit / 2);
    }

    // newYear is the first midnight of a year in UTC. A weight is the largest calendar boundary
    // between two times, and the label format narrows as the weight falls.
    void utcTickLabels()
    {
        const UtcTimeLabelFormatter labels;
        const TimeSec newYear = 1767225600; // 2026-01-01 00:00:00
        QCOMPARE(labels.weight(newYear - 60, newYear), TickWeight::Year);
        QCOMPARE(labels.weight(newYear, newYear + 86400 * 31), TickWeight::Month);
        QCOMPARE(labels.weight(newYear, newYear + 3600), TickWeight::Hour);
        QCOMPARE(labels.tickLabel(newYear, TickWeight::Year), QStringLiteral("2026"));
        QCOMPARE(labels.tickLabel(newYear + 86400 * 40, TickWeight::Month), QStringLiteral("2026-02"));
        QCOMPARE(labels.tickLabel(newYear + 86400 * 40, TickWeight::Day), QStringLiteral("02-10"));
        QCOMPARE(labels.tickLabel(newYear + 3723, TickWeight::Second), QStringLiteral("01:02:03"));
        QCOMPARE(labels.tickLabel(newYear + 3723, TickWeight::Minute), QStringLiteral("01:02"));
        QCOMPARE(labels.crosshairLabel(newYear - 60), QStringLiteral("2025-12-31 23:59"));
        // One second before the epoch must land in the previous year, so negative times are
        // floored, not truncated, when split into fields.
        QCOMPARE(utcFields(-1).year, 1969);
    }

    // Each row crosses one boundary of the named size and none larger. Equal times cross nothing,
    // and a negative time still finds its hour boundary.
    void wallTimeWeights_data()
    {
        QTest::addColumn<qint64>("previous");
        QTest::addColumn<qint64>("time");
        QTest::addColumn<TickWeight>("weight");
        const qint64 day = 1767225600; // 2026-01-01 00:00:00
        QTest::newRow("year") << day - 60 << day << TickWeight::Year;
        QTest::newRow("month") << day + 30 * 86400 << day + 31 * 86400 << TickWeight::Month;
        QTest::newRow("day") << day + 23 * 3600 << day + 86400 << TickWeight::Day;
        QTest::newRow("12 h") << day + 11 * 3600 << day + 12 * 3600 << TickWeight::Hour12;
        QTest::newRow("6 h") << day + 5 * 3600 << day + 6 * 3600 << TickWeight::Hour6;
        QTest::newRow("3 h") << day + 2 * 3600 << day + 3 * 3600 << TickWeight::Hour3;
        QTest::newRow("1 h") << day + 3600 << day + 2 * 3600 << TickWeight::Hour;
        QTest::newRow("30 min") << day + 1200 << day + 1800 << TickWeight::Minute30;
        QTest::newRow("5 min") << day + 240 << day + 300 << TickWeight::Minute5;
        QTest::newRow("1 min") << day + 60 << day + 120 << TickWeight::Minute;
        QTest::newRow("1 s") << day + 1 << day + 2 << TickWeight::Second;
        QTest::newRow("same second") << day << day << TickWeight::None;
        QTest::newRow("before 1970") << qint64(-3601) << qint64(-3600) << TickWeight::Hour;
    }

    void wallTimeWeights()
    {
        QFETCH(qint64, previous);
        QFETCH(qint64, time);
        QFETCH(TickWeight, weight);
        QCOMPARE(tickWeightOfWallTimes(previous, time), weight);
    }

    // timeBeforeFirst is expected one gap (3600 s) before the first point, so the first tick
    // weighs as the hour it starts on rather than as a year.
    void firstPointWeighsLikeItsNeighbours()
    {
        // Hourly points from 10:00: the first is weighed against 09:00, not taken as a new year.
        TimeScale scale;
        std::vector<TimeSec> times;
        for (int i = 0; i < 5; ++i)
            times.push_back(1767261600 + i * 3600);
        scale.setTimes(times);
        scale.setWidth(1000);
        scale.setBarSpacing(100);
        scale.setRightOffset(0);
        QCOMPARE(timeBeforeFirst(scale), std::optional<TimeSec>(1767261600 - 3600));
        // Ticks at least 10 px apart; with 100 px bars every point can carry one.
        const std::vector<TimeTick> ticks = selectTimeTicks(scale, UtcTimeLabelFormatter(), 10);
        QVERIFY(!ticks.empty());
        QCOMPARE(ticks.front().index, 0);
        QCOMPARE(ticks.front().weight, TickWeight::Hour);
    }

    // 2000 one-minute points at 2 px per bar put 500 bars, about eight hours, on 1000 px. Hour
    // marks fall 60 bars (120 px) apart, so at the 80 px minimum all of them fit and none may lose
    // out to a minute mark.
    void ticksKeepTheirDistance()
    {
        TimeScale scale = scaleWith(2000, 1000, 2, 0);
        const UtcTimeLabelFormatter labels;
        const std::vector<TimeTick> ticks = selectTimeTicks(scale, labels, 80);
        QVERIFY(ticks.size() >= 5);
        for (std::size_t i = 1; i < ticks.size(); ++i)
            QVERIFY(ticks[i].x - ticks[i - 1].x >= 80);
        // Every hour mark on screen is chosen before any minute mark.
        int hourMarks = 0;
        // Counts Hour-weighted points whose centre is on the plot. The visible span starts
        // hundreds of bars in, so i − 1 stays in range.
        for (int i = scale.visibleIndexes().first; i <= scale.visibleIndexes().last; ++i) {
            const double x = scale.indexToX(i);
            if (x >= 0 && x <= 1000 && labels.weight(scale.times()[i - 1], scale.times()[i]) == TickWeight::Hour)
                ++hourMarks;
        }
        QVERIFY(hourMarks >= 5);
        // Equal counts mean the selection chose exactly the on-screen hour marks, no more and no
        // fewer.
        QCOMPARE(std::count_if(ticks.begin(), ticks.end(),
                               [](const TimeTick& tick) { return tick.weight == TickWeight::Hour; }),
                 hourMarks);
    }
};

// Runs the scales suite with the given command-line arguments and returns the QTest::qExec result,
// which is zero when every test passes.
int runScalesTest(int argc, char** argv)
{
    ScalesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scales.moc"
