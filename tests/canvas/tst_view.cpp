// The widget side of the canvas: what a change repaints, hit-testing, crosshair notifications,
// pointer and keyboard gestures, and a few exact pixels of tiny rendered scenes.

#include "TestScenes.h"
#include "ui/drawing/canvas/ChartCanvas.h"
#include "ui/drawing/canvas/SeriesPainter.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <limits>

using namespace talvo::canvas;

namespace {

// The colours the tests expect for rising bodies (also the default body border) and for falling
// bodies.
const QColor kUp(0x26, 0xa6, 0x9a);
const QColor kDown(0xef, 0x53, 0x50);

// Fills its pane (below the series) or a fixed device-pixel square (above them).
class FillPrimitive final : public CanvasPrimitive {
public:
    FillPrimitive(QColor colour, QRect deviceRect)
        : m_colour(colour)
        , m_rect(deviceRect)
    {
    }
    // Records the bitmap size and horizontal pixel ratio it was handed, so a test can check the
    // geometry primitives receive. A null rect fills the pane's entire bitmap.
    void paint(QPainter& painter, const PaneGeometry& geometry) override
    {
        seenBitmap = geometry.bitmapSize();
        seenRatio = geometry.horizontalPixelRatio;
        painter.fillRect(m_rect.isNull() ? QRect(QPoint(0, 0), geometry.bitmapSize()) : m_rect, m_colour);
    }
    QSize seenBitmap;
    double seenRatio = 0;

private:
    QColor m_colour;
    QRect m_rect;
};

// A 400 x 300 canvas with three candles on a fixed 90..110 scale and bars 20 px apart.
struct CandleScene {
    ChartCanvas canvas;
    CandleSeries* candles = nullptr;

    // Zero margins and a fixed 90..110 range make y linear over the whole pane. The right offset
    // of 2 keeps the newest bar 2.5 bars (50 px) from the plot's right edge. Bar 0's wick and bar
    // 2's body get their own colours.
    CandleScene()
    {
        canvas.resize(400, 300);
        candles = &canvas.model().addCandleSeries();
        std::vector<CandleRecord> data{{1000, 100, 106, 97, 104}, {1060, 104, 105, 98, 99}, {1120, 99, 103, 96, 102}};
        data[0].wickColour = qRgb(255, 255, 255);
        data[2].bodyColour = qRgb(0, 0, 255);
        candles->setData(data);
        canvas.model().priceScale(0).setMargins(0, 0);
        canvas.model().priceScale(0).setFixedRange({90, 110});
        canvas.model().timeScale().setBarSpacing(20);
        canvas.model().timeScale().setRightOffset(2);
        // Lays the canvas out now, so paneGeometry and at() have real rectangles before anything
        // is painted.
        canvas.canvasLayout();
    }

    // Widget coordinates of a bar's centre at a value.
    QPointF at(int index, double value)
    {
        const PaneGeometry g = canvas.paneGeometry(0);
        // yOfValue is measured from the pane's top, so the pane's top is added to reach widget
        // coordinates.
        return {g.xOfIndex(index), g.rect.top() + g.yOfValue(value)};
    }

    // Paints one frame into an image of size·ratio device pixels. The image's device pixel ratio
    // lets the painter keep working in logical coordinates, as on a high-density screen.
    QImage render(double ratio)
    {
        canvas.setPixelRatioOverride(ratio);
        QImage image(canvas.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        QPainter painter(&image);
        canvas.paintFrame(painter);
        return image;
    }
};

// Looks up the device pixel under a logical point; truncation picks the pixel that contains it.
QColor pixel(const QImage& image, QPointF logical)
{
    const double ratio = image.devicePixelRatio();
    return image.pixelColor(int(logical.x() * ratio), int(logical.y() * ratio));
}

// The event's button is always the left one, while buttons gives the held state, so a release
// passes NoButton.
void sendMouse(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

} // namespace

class ViewTest final : public QObject {
    Q_OBJECT

private slots:
    // Rendered at 1 and 2 device pixels per logical pixel, so colours must land at the same
    // logical points at either ratio.
    void candlesPaintTheirColours_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::newRow("ratio 1") << 1.0;
        QTest::newRow("ratio 2") << 2.0;
    }

    void candlesPaintTheirColours()
    {
        QFETCH(double, ratio);
        CandleScene scene;
        const QImage image = scene.render(ratio);
        QCOMPARE(pixel(image, scene.at(0, 102)), kUp);
        QCOMPARE(pixel(image, scene.at(1, 101.5)), kDown);
        // A per-bar body colour inside the default border, which is the body's leftmost device column.
        const QPointF centre = scene.at(2, 100.5);
        QCOMPARE(pixel(image, centre), QColor(0, 0, 255));
        // Rounds the centre to a device column and steps back half the body width that barWidths
        // gives for 20 px bars at this ratio. That leftmost column must be the border colour, and
        // the column left of it the background.
        const int left = int(std::lround(centre.x() * ratio)) - barWidths(20, ratio).body / 2;
        const int row = int(centre.y() * ratio);
        QCOMPARE(image.pixelColor(left, row), kUp);
        QCOMPARE(image.pixelColor(left - 1, row), scene.canvas.canvasStyle().background);
        // A per-bar wick colour between the high and the body.
        QCOMPARE(pixel(image, scene.at(0, 105)), QColor(255, 255, 255));
        // Beside the body (half a bar away) only the background shows.
        QCOMPARE(pixel(image, scene.at(0, 102) + QPointF(10, 0)), scene.canvas.canvasStyle().background);
    }

    // The below fill covers the whole pane under the series. The above square covers 3 × 3 device
    // pixels of bar 1's body. The candle must show over the fill, the fill must show in the gap
    // beside it, and the square must hide the body until it is detached.
    void primitivesPaintInTheirLayer()
    {
        CandleScene scene;
        auto below = std::make_shared<FillPrimitive>(QColor(255, 0, 255), QRect());
        const QPoint body = scene.at(1, 101.5).toPoint();
        auto above = std::make_shared<FillPrimitive>(QColor(255, 255, 0), QRect(body - QPoint(1, 1), QSize(3, 3)));
        scene.canvas.model().attachPrimitive(0, below, PrimitiveLayer::Below);
        scene.canvas.model().attachPrimitive(0, above, PrimitiveLayer::Above);
        const QImage image = scene.render(1);
        QCOMPARE(pixel(image, scene.at(0, 102)), kUp);
        QCOMPARE(pixel(image, scene.at(0, 102) + QPointF(10, 0)), QColor(255, 0, 255));
        QCOMPARE(pixel(image, body), QColor(255, 255, 0));
        // At ratio 1 the bitmap a primitive receives is the pane's own size.
        QCOMPARE(below->seenBitmap, scene.canvas.canvasLayout().panes[0].size());
        QCOMPARE(below->seenRatio, 1.0);
        scene.canvas.model().detachPrimitive(above.get());
        QCOMPARE(pixel(scene.render(1), body), kDown);
    }

    // A Custom shape hands painting to the callback, which here only records each centre and
    // height in paint order.
    void markersStackOutwardFromTheBar()
    {
        CandleScene scene;
        std::vector<QPointF> centres;
        std::vector<double> heights;
        const MarkerShapePainter record = [&](QPainter&, const MarkerPaintArgs& args) {
            centres.push_back(args.centre);
            heights.push_back(args.heightPx);
        };
        scene.candles->setMarkers({{1000, MarkerPosition::BelowBar, MarkerShape::Custom, Qt::red, 1, record},
                                   {1000, MarkerPosition::AboveBar, MarkerShape::Custom, Qt::red, 1, record},
                                   {1000, MarkerPosition::BelowBar, MarkerShape::Custom, Qt::red, 1.5, record},
                                   {5000, MarkerPosition::BelowBar, MarkerShape::Custom, Qt::red, 1, record}});
        scene.render(1);
        // Bars 20 px apart give a unit height of 18; the marker off the data is skipped.
        QCOMPARE(int(centres.size()), 3);
        // Marker centres are relative to the pane, so the pane's top is taken off the widget
        // points for bar 0's low and high.
        const QPointF low = scene.at(0, 97) - QPointF(0, scene.canvas.canvasLayout().panes[0].top());
        const QPointF high = scene.at(0, 106) - QPointF(0, scene.canvas.canvasLayout().panes[0].top());
        // With a unit of 18, a size 1 marker sits 3 + 9 from the bar. The size 1.5 marker stacks
        // past it by 3 + 18 + 3, plus half of its own 27 px.
        QCOMPARE(centres[0], low + QPointF(0, 3 + 9));
        QCOMPARE(centres[1], high - QPointF(0, 3 + 9));
        QCOMPARE(centres[2], low + QPointF(0, 3 + 18 + 3 + 13.5));
        QCOMPARE(heights[2], 27.0);
    }

    // Built-in shapes paint in the marker's colour without any callback.
    void anArrowMarkerIsPainted()
    {
        CandleScene scene;
        scene.candles->setMarkers({{1060, MarkerPosition::BelowBar, MarkerShape::ArrowUp, QColor(0, 255, 0), 1, {}}});
        const QImage image = scene.render(1);
        // The shaft below the arrow's centre, under the bar's low.
        QCOMPARE(pixel(image, scene.at(1, 98) + QPointF(0, 3 + 9 + 4)), QColor(0, 255, 0));
    }

    // Passes if painting and hovering go through without a crash: a zero-size canvas, and data
    // with NaN and infinite fields drawn at ratio 2. Autoscale must skip the non-finite values, so
    // the maximum is bar 2's high of 2.
    void badDataAndOddSizesPaintWithoutHarm()
    {
        ChartCanvas empty;
        empty.resize(0, 0);
        empty.grab();
        empty.setCrosshairPosition(QPointF(5, 5));
        QVERIFY(!empty.hitTest(QPointF(5, 5)).series);

        CandleScene scene;
        const double nan = std::nan("");
        const double inf = std::numeric_limits<double>::infinity();
        scene.candles->setData({{1000, nan, 1, 0, 1}, {1060, 1, inf, 0, 1}, {1120, 1, 2, 0, 1.5}});
        scene.canvas.model().addHistogramSeries().setData({{1000, nan}, {1060, inf}});
        scene.canvas.model().priceScale(0).setAutoScale(true);
        const QImage image = scene.render(2);
        QVERIFY(!image.isNull());
        QCOMPARE(scene.canvas.model().priceScale(0).range().max, 2.0);
        // A canvas smaller than its axes, with a crosshair far outside it, must also paint.
        scene.canvas.resize(30, 10);
        scene.canvas.grab();
        scene.canvas.setCrosshairPosition(QPointF(-50, 1e9));
    }

    // A first frame fills the caches. Moving the crosshair must then paint one frame that reuses
    // the pane layers and the time axis.
    void crosshairMoveRepaintsOnlyTheOverlay()
    {
        CandleScene scene;
        scene.canvas.grab();
        scene.canvas.resetRenderStats();
        scene.canvas.setCrosshairPosition(scene.at(1, 100));
        scene.canvas.grab();
        QCOMPARE(scene.canvas.renderStats().frames, 1);
        QCOMPARE(scene.canvas.renderStats().paneLayerRenders, 0);
        QCOMPARE(scene.canvas.renderStats().timeAxisRenders, 0);
    }

    // Changing margins on the lower pane re-renders only that pane's layer. A spacing change
    // re-renders the time axis.
    void changingAScaleRepaints()
    {
        CandleScene scene;
        const int lower = scene.canvas.model().addPane();
        scene.canvas.grab();
        scene.canvas.resetRenderStats();
        scene.canvas.model().priceScale(lower).setMargins(0.2, 0.2);
        scene.canvas.grab();
        QCOMPARE(scene.canvas.renderStats().paneLayerRenders, 1);
        QCOMPARE(scene.canvas.renderStats().timeAxisRenders, 0);

        QSignalSpy ranges(&scene.canvas, &ChartCanvas::visibleRangeChanged);
        scene.canvas.setBarSpacing(12);
        scene.canvas.setRightOffset(1);
        scene.canvas.setBarSpacing(1000);
        // Each setter emits visibleRangeChanged once, even when 1000 is clamped to the 60 px
        // maximum.
        QCOMPARE(ranges.count(), 3);
        QCOMPARE(scene.canvas.model().timeScale().barSpacing(), 60.0);
        scene.canvas.grab();
        QCOMPARE(scene.canvas.renderStats().timeAxisRenders, 1);
    }

    void layoutChangesAreReported()
    {
        CandleScene scene;
        QSignalSpy layouts(&scene.canvas, &ChartCanvas::layoutChanged);
        // Laying out after the new pane must emit layoutChanged exactly once. The lower pane gets
        // a third of the remaining height, about 90.3, expected as 90.
        const int lower = scene.canvas.model().addPane(0.5);
        scene.canvas.canvasLayout();
        QCOMPARE(layouts.count(), 1);
        // 300 px less the time axis and one separator, shared 2 : 1.
        QCOMPARE(scene.canvas.canvasLayout().panes[std::size_t(lower)].height(), 90);
        scene.canvas.grab();
        // A frame with nothing changed keeps the layout and emits nothing; a new weight emits
        // again.
        QCOMPARE(layouts.count(), 1);
        scene.canvas.model().setPaneHeightWeight(lower, 1);
        scene.canvas.grab();
        QCOMPARE(layouts.count(), 2);
    }

    // The chart asks for the layout on every data change; asked again with nothing changed, the
    // layout stands, while a change that needs a new one still gets it before the frame.
    void theLayoutIsMadeOncePerChange()
    {
        // renderStats counts layouts. Repeated asks after one data change cost a single layout, a
        // second change forces a fresh one on the next ask, and painting a frame adds one more.
        CandleScene scene;
        scene.canvas.grab();
        scene.canvas.resetRenderStats();
        scene.candles->setData({{1000, 100, 101, 99, 100}, {1060, 100, 102, 99, 101}});
        scene.canvas.canvasLayout();
        scene.canvas.canvasLayout();
        scene.canvas.paneGeometry(0);
        QCOMPARE(scene.canvas.renderStats().layouts, 1);
        scene.candles->setData({{1000, 100, 101, 99, 100}});
        // Reading the layout straight after the change must give a consistent layout: 400 px less
        // its own price axis width.
        QCOMPARE(scene.canvas.canvasLayout().plotWidth, 400 - scene.canvas.canvasLayout().priceAxisWidth);
        QCOMPARE(scene.canvas.renderStats().layouts, 2);
        scene.canvas.grab();
        QCOMPARE(scene.canvas.renderStats().layouts, 3); // the frame lays out as before
    }

    void aDataChangeRepaintsItsPane()
    {
        CandleScene scene;
        const int lower = scene.canvas.model().addPane();
        LineSeries& line = scene.canvas.model().addLineSeries(lower);
        line.setData({{1000, 1}, {1060, 2}, {1120, 3}});
        scene.canvas.grab();
        scene.canvas.resetRenderStats();

        // Same time as the line's newest point, so a value is replaced and no time is added.
        line.update({1120, 4});
        scene.canvas.grab();
        QCOMPARE(scene.canvas.renderStats().paneLayerRenders, 1);
        QCOMPARE(scene.canvas.renderStats().timeAxisRenders, 0);

        // A new bar moves every pane and the time axis.
        scene.canvas.resetRenderStats();
        scene.candles->update({1180, 102, 104, 101, 103});
        scene.canvas.grab();
        QCOMPARE(scene.canvas.renderStats().paneLayerRenders, 2);
        QCOMPARE(scene.canvas.renderStats().timeAxisRenders, 1);
    }

    // "Just off the line" sits 0.2 units below the line. "Between bars" lies halfway between 94
    // and 93.2, at 93.6, 0.1 units from the line. 108 lies above every candle. 10 px right of bar
    // 0 is the gap between bodies.
    void hitTestFindsTheSeriesUnderThePointer_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("dx");
        QTest::addColumn<QString>("expected");
        QTest::newRow("candle body") << 0 << 102.0 << 0.0 << "candles";
        QTest::newRow("candle wick") << 1 << 104.5 << 0.0 << "candles";
        QTest::newRow("line at a bar") << 0 << 93.0 << 0.0 << "line";
        QTest::newRow("line between bars") << 1 << 93.5 << 10.0 << "line";
        QTest::newRow("just off the line") << 2 << 93.0 << 0.0 << "line";
        QTest::newRow("empty space") << 1 << 108.0 << 0.0 << "none";
        QTest::newRow("between candles") << 0 << 102.0 << 10.0 << "none";
    }

    void hitTestFindsTheSeriesUnderThePointer()
    {
        QFETCH(int, index);
        QFETCH(double, value);
        QFETCH(double, dx);
        QFETCH(QString, expected);
        CandleScene scene;
        LineSeries& line = scene.canvas.model().addLineSeries();
        line.setData({{1000, 93}, {1060, 94}, {1120, 93.2}});
        // Every row lands in pane 0, and the price read back must lie within 0.1 of the row's
        // value.
        const HitInfo hit = scene.canvas.hitTest(scene.at(index, value) + QPointF(dx, 0));
        QCOMPARE(hit.region, CanvasRegion::Pane);
        QCOMPARE(hit.pane, 0);
        QVERIFY(std::abs(*hit.price - value) < 0.1);
        const QString found = !hit.series ? "none" : *hit.series == line.id() ? "line" : "candles";
        QCOMPARE(found, expected);
    }

    // The pointer 4 px right of bar 2's centre must snap to index 2 and time 1120. The values list
    // the candle first, then the line, which has a point at 1120.
    void crosshairReportsTheBarAndValues()
    {
        CandleScene scene;
        LineSeries& line = scene.canvas.model().addLineSeries();
        line.setData({{1000, 93}, {1120, 95}});
        QSignalSpy moved(&scene.canvas, &ChartCanvas::crosshairMoved);
        QSignalSpy left(&scene.canvas, &ChartCanvas::crosshairLeft);
        sendMouse(scene.canvas, QEvent::MouseMove, scene.at(2, 100) + QPointF(4, 0), Qt::NoButton);
        QCOMPARE(moved.count(), 1);
        const auto info = moved.takeFirst().at(0).value<CrosshairInfo>();
        QCOMPARE(info.hit.pane, 0);
        QCOMPARE(*info.hit.index, 2);
        QCOMPARE(*info.hit.time, TimeSec(1120));
        QCOMPARE(int(info.values.size()), 2);
        QCOMPARE(info.values[0].series, scene.candles->id());
        QCOMPARE(info.values[0].candle->high, 103.0);
        QCOMPARE(info.values[1].value, 95.0);

        // A bar without a line point reports the candle only.
        scene.canvas.setCrosshairPosition(scene.at(1, 100));
        QCOMPARE(moved.takeFirst().at(0).value<CrosshairInfo>().values.size(), std::size_t(1));
        // A Leave event must emit crosshairLeft and clear the stored position.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&scene.canvas, &leave);
        QCOMPARE(left.count(), 1);
        QVERIFY(!scene.canvas.crosshairPosition());
    }

    // One wheel notch of 120 must multiply the spacing by 1.2, from 10 to 12, while keeping the
    // fractional index under the pointer.
    void wheelZoomsAtThePointer()
    {
        CandleScene scene;
        scene.canvas.model().timeScale().setBarSpacing(10);
        const QPointF pointer = scene.at(1, 100) + QPointF(3, 0);
        const double before = scene.canvas.model().timeScale().xToIndex(pointer.x());
        QWheelEvent wheel(pointer, scene.canvas.mapToGlobal(pointer), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&scene.canvas, &wheel);
        QCOMPARE(scene.canvas.model().timeScale().barSpacing(), 12.0);
        QVERIFY(std::abs(scene.canvas.model().timeScale().xToIndex(pointer.x()) - before) < 1e-9);
    }

    // A 30 px drag at 20 px bars is 1.5 bars, taking the offset from 2 to 3.5. A double-click on
    // the time axis must reset to 6 px bars and no right offset.
    void dragScrollsAndDoubleClickResets()
    {
        CandleScene scene;
        QSignalSpy ranges(&scene.canvas, &ChartCanvas::visibleRangeChanged);
        const TimeScale& scale = scene.canvas.model().timeScale();
        const QPointF start = scene.at(1, 100);
        sendMouse(scene.canvas, QEvent::MouseButtonPress, start, Qt::LeftButton);
        sendMouse(scene.canvas, QEvent::MouseMove, start + QPointF(-30, 0), Qt::LeftButton);
        sendMouse(scene.canvas, QEvent::MouseButtonRelease, start + QPointF(-30, 0), Qt::NoButton);
        // Dragging left by one and a half bars shows newer room on the right.
        QCOMPARE(scale.rightOffset(), 3.5);
        QVERIFY(ranges.count() >= 1);

        const QRect axis = scene.canvas.canvasLayout().timeAxis;
        sendMouse(scene.canvas, QEvent::MouseButtonDblClick, axis.center(), Qt::LeftButton);
        QCOMPARE(scale.barSpacing(), 6.0);
        QCOMPARE(scale.rightOffset(), 0.0);
    }

    // With both gestures off, a price-axis drag is only reported through dragged, with its region
    // and a (0, 50) delta, and the fixed range stays. A time-axis double-click is only reported
    // through doubleClicked, and the 20 px spacing stays.
    void gesturesCanBeLeftToTheCaller()
    {
        CandleScene scene;
        InteractionOptions options;
        options.doubleClickResets = false;
        options.priceAxisDragScales = false;
        scene.canvas.setInteractionOptions(options);
        QSignalSpy doubleClicks(&scene.canvas, &ChartCanvas::doubleClicked);
        QSignalSpy drags(&scene.canvas, &ChartCanvas::dragged);
        const QRect axis = scene.canvas.canvasLayout().priceAxis(0);
        sendMouse(scene.canvas, QEvent::MouseButtonPress, axis.center(), Qt::LeftButton);
        sendMouse(scene.canvas, QEvent::MouseMove, axis.center() + QPoint(0, 50), Qt::LeftButton);
        sendMouse(scene.canvas, QEvent::MouseButtonRelease, axis.center() + QPoint(0, 50), Qt::NoButton);
        QCOMPARE(drags.count(), 1);
        QCOMPARE(drags.at(0).at(0).value<HitInfo>().region, CanvasRegion::PriceAxis);
        QCOMPARE(drags.at(0).at(1).toPointF(), QPointF(0, 50));
        QVERIFY(!scene.canvas.model().priceScale(0).autoScale());
        QCOMPARE(scene.canvas.model().priceScale(0).range().max, 110.0);

        sendMouse(scene.canvas, QEvent::MouseButtonDblClick, scene.canvas.canvasLayout().timeAxis.center(),
                  Qt::LeftButton);
        QCOMPARE(doubleClicks.count(), 1);
        QCOMPARE(doubleClicks.at(0).at(0).value<HitInfo>().region, CanvasRegion::TimeAxis);
        QCOMPARE(scene.canvas.model().timeScale().barSpacing(), 20.0);
    }

    // fitContent on 40 bars must zero the right offset and show bars 0..39, with both end centres
    // inside the plot.
    void fitContentShowsEveryBar()
    {
        CandleScene scene;
        scene.candles->setData(risingCandles(40));
        scene.canvas.fitContent();
        const TimeScale& scale = scene.canvas.model().timeScale();
        QCOMPARE(scale.rightOffset(), 0.0);
        QCOMPARE(scale.visibleIndexes().first, 0);
        QCOMPARE(scale.visibleIndexes().last, 39);
        QVERIFY(scale.indexToX(0) > 0);
        QVERIFY(scale.indexToX(39) < scene.canvas.canvasLayout().plotWidth);
    }

    // A 1 px move with the button held must count as a click on the candle, not a drag, so the
    // offset keeps its value of 2.
    void aClickIsNotADrag()
    {
        CandleScene scene;
        QSignalSpy clicks(&scene.canvas, &ChartCanvas::clicked);
        const QPointF point = scene.at(0, 102);
        sendMouse(scene.canvas, QEvent::MouseButtonPress, point, Qt::LeftButton);
        sendMouse(scene.canvas, QEvent::MouseMove, point + QPointF(1, 1), Qt::LeftButton);
        sendMouse(scene.canvas, QEvent::MouseButtonRelease, point + QPointF(1, 1), Qt::NoButton);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(clicks.at(0).at(0).value<HitInfo>().series, std::optional<SeriesId>(scene.candles->id()));
        QCOMPARE(scene.canvas.model().timeScale().rightOffset(), 2.0);
    }

    // Dragging the price axis 100 px down must widen the range past its 20 units, keep its centre
    // at 100, and turn autoscale off. A double-click on the axis turns autoscale back on.
    void priceAxisDragScales()
    {
        CandleScene scene;
        const QRect axis = scene.canvas.canvasLayout().priceAxis(0);
        sendMouse(scene.canvas, QEvent::MouseButtonPress, axis.center(), Qt::LeftButton);
        sendMouse(scene.canvas, QEvent::MouseMove, axis.center() + QPoint(0, 100), Qt::LeftButton);
        sendMouse(scene.canvas, QEvent::MouseButtonRelease, axis.center() + QPoint(0, 100), Qt::NoButton);
        const ValueRange range = scene.canvas.model().priceScale(0).range();
        QVERIFY(range.max - range.min > 20.5);
        QCOMPARE((range.max + range.min) / 2, 100.0);
        QVERIFY(!scene.canvas.model().priceScale(0).autoScale());
        sendMouse(scene.canvas, QEvent::MouseButtonDblClick, axis.center(), Qt::LeftButton);
        QVERIFY(scene.canvas.model().priceScale(0).autoScale());
    }

    // Arrow keys move by 2 bars: left takes the offset from 2 to 0, right takes it to 4. Plus and
    // minus multiply or divide the spacing by 1.2 and keep the offset at 2.
    void keyboardScrollsAndZooms_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<double>("rightOffset");
        // 20 px bars on a plot of about 16 bars: a tenth is 2 bars. Zooming is anchored at the
        // right edge, so the room there stays the same in bars.
        QTest::newRow("left") << int(Qt::Key_Left) << 20.0 << 0.0;
        QTest::newRow("right") << int(Qt::Key_Right) << 20.0 << 4.0;
        QTest::newRow("plus") << int(Qt::Key_Plus) << 24.0 << 2.0;
        QTest::newRow("minus") << int(Qt::Key_Minus) << 20.0 / 1.2 << 2.0;
    }

    void keyboardScrollsAndZooms()
    {
        QFETCH(int, key);
        QFETCH(double, spacing);
        QFETCH(double, rightOffset);
        CandleScene scene;
        QTest::keyClick(&scene.canvas, Qt::Key(key));
        const TimeScale& scale = scene.canvas.model().timeScale();
        QCOMPARE(scale.barSpacing(), spacing);
        QCOMPARE(scale.rightOffset(), rightOffset);
    }
};

// Runs the view suite with the given command-line arguments and returns the QTest::qExec result,
// which is zero when every test passes.
int runViewTest(int argc, char** argv)
{
    ViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_view.moc"
