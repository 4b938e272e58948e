/*
 * Paints the chart model from cached images rebuilt lazily once per paint. A model change only
 * calls update() through the redraw hook. Each paint runs prepareFrame, which takes the merged
 * invalidation and either lays out again and repaints every pane layer and the time axis (Full),
 * or repaints the dirty panes whole or from their changed bar on (Light). paintFrame then copies
 * the layers onto the widget and draws separators and the crosshair on top. relayout keeps the
 * layout, the time scale's width, the pane heights, the autoscale and the time ticks in step, and
 * m_laidOutAtInvalidation lets canvasLayout skip a layout that already answers the pending full
 * invalidation.
 */
#include "ui/drawing/canvas/ChartCanvas.h"

#include "ui/drawing/canvas/MarkerPainter.h"
#include "ui/drawing/canvas/PaneRenderer.h"
#include "ui/drawing/canvas/SeriesPainter.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace talvo::canvas {

namespace {

// The cache of formatted tick labels is emptied when it grows past this.
constexpr qsizetype kMaxCachedTickLabels = 4096;
// Pane layers are opaque images the series painters can write into directly (see RasterTarget);
// an opaque layer is copied onto the frame rather than blended.
constexpr QImage::Format kLayerFormat = QImage::Format_RGB32;

} // namespace

// m_timeLabels starts as a UTC formatter and setTimeLabelFormatter never stores null, so
// *m_timeLabels can always be read.
ChartCanvas::ChartCanvas(QWidget* parent)
    : QWidget(parent)
    , m_timeLabels(std::make_shared<UtcTimeLabelFormatter>())
{
    // Move events arrive without a button held, as the crosshair needs.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt skips erasing the background before paintEvent, leaving every pixel to paintFrame.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // QWidget::update() coalesces, so any number of changes paint once in the next frame.
    m_model.setRedrawHook([this] { update(); });
}

ChartCanvas::~ChartCanvas()
{
    // The model outlives this body as a member, so the hook is cleared to stop it calling update()
    // on a widget being destroyed.
    m_model.setRedrawHook({});
}

void ChartCanvas::setCanvasStyle(const CanvasStyle& style)
{
    m_style = style;
    // A style can change the axis font and sizes, so the layout is marked dirty as well as fully
    // invalidated.
    m_layoutDirty = true;
    m_model.invalidate(RedrawLevel::Full);
}

void ChartCanvas::setTimeLabelFormatter(std::shared_ptr<const TimeLabelFormatter> formatter)
{
    if (!formatter)
        formatter = std::make_shared<UtcTimeLabelFormatter>();
    m_timeLabels = std::move(formatter);
    // The cached tick labels came from the old formatter.
    m_tickLabels.clear();
    m_model.invalidate(RedrawLevel::Full);
}

void ChartCanvas::setCrosshairOptions(const CrosshairOptions& options)
{
    m_crosshairOptions = options;
    // Options only change what is drawn over the layers, so a Cursor-level invalidation suffices.
    m_model.invalidate(RedrawLevel::Cursor);
}

void ChartCanvas::setPixelRatioOverride(double ratio)
{
    // Non-finite or non-positive ratios become 0, which pixelRatio reads as the screen's ratio.
    m_ratioOverride = std::isfinite(ratio) && ratio > 0 ? ratio : 0;
    m_model.invalidate(RedrawLevel::Full);
}

double ChartCanvas::pixelRatio() const
{
    return m_ratioOverride > 0 ? m_ratioOverride : devicePixelRatioF();
}

const CanvasLayout& ChartCanvas::canvasLayout()
{
    // A full invalidation may change the axis width and the panes; asked again before the frame
    // with nothing changed since (the chart asks on every data change), the layout stands.
    if (m_layoutDirty || (m_model.pendingInvalidation().level() == RedrawLevel::Full &&
                          m_model.fullInvalidations() != m_laidOutAtInvalidation))
        relayout();
    return m_layout;
}

PaneGeometry ChartCanvas::paneGeometry(int pane)
{
    // Going through canvasLayout makes the geometry reflect a pending full invalidation.
    return makePaneGeometry(m_model, canvasLayout(), pane, pixelRatio());
}

HitInfo ChartCanvas::hitTest(QPointF point) const
{
    // Uses the last layout as it stands; being const, it does not lay out again, so between a
    // change and the next frame it sees the previous layout.
    return talvo::canvas::hitTest(m_model, m_layout, point);
}

void ChartCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Qt repeats resize events for hidden widgets (each grab sends one); only a new size counts.
    if (size() == m_layout.size && !m_layoutDirty)
        return;
    m_layoutDirty = true;
    // Laid out at once so canvasLayout and layoutChanged reflect the new size before the paint;
    // the Full invalidation then repaints every layer.
    relayout();
    m_model.invalidate(RedrawLevel::Full);
}

int ChartCanvas::neededPriceAxisWidth() const
{
    const QFontMetrics metrics(m_style.axisFont);
    // Widens from the style minimum to the widest formatted end of each pane's main price range
    // plus the text room; with a 78 px minimum, a 64 px widest label and 20 px room the result is
    // 84.
    int width = m_style.priceAxisMinWidthPx;
    for (int pane = 0; pane < m_model.paneCount(); ++pane) {
        const PriceScale& scale = m_model.pane(pane).priceScale;
        const ValueRange range = scale.range();
        for (const double value : {range.min, range.max})
            width = std::max(width, metrics.horizontalAdvance(scale.format(value)) + m_style.priceAxisTextRoomPx);
    }
    return width;
}

void ChartCanvas::relayout()
{
    m_layoutDirty = false;
    ++m_stats.layouts;
    // Compared afterwards so layoutChanged fires only when a pane rectangle changed.
    const std::vector<QRect> panesBefore = m_layout.panes;
    // Each pass pushes the plot width and pane heights into the model and autoscales every pane,
    // since the ranges depend on the pane height and the visible bars.
    const auto apply = [this](int axisWidth) {
        m_layout =
            computeLayout(size(), m_model.heightWeights(), axisWidth, m_style.timeAxisHeightPx, m_style.separatorPx);
        m_model.timeScale().setWidth(m_layout.plotWidth);
        for (int pane = 0; pane < m_model.paneCount(); ++pane) {
            m_model.setPaneHeight(pane, m_layout.panes[std::size_t(pane)].height());
            m_model.autoscalePane(pane);
        }
    };
    // The first pass uses the current width (the minimum before any layout) so the ranges whose
    // labels decide the width exist.
    apply(m_layout.priceAxisWidth > 0 ? m_layout.priceAxisWidth : m_style.priceAxisMinWidthPx);
    // The axis grows with its widest label; that changes the plot width and so the autoscale once.
    const int needed = neededPriceAxisWidth();
    // The width is measured once; the second pass's ranges are not measured again.
    if (needed != m_layout.priceAxisWidth)
        apply(needed);
    const QFontMetrics metrics(m_style.axisFont);
    // The least tick spacing passed is the pixel width of a date-shaped sample text plus
    // timeTickGapPx.
    std::vector<TimeTick> ticks =
        selectTimeTicks(m_model.timeScale(), *m_timeLabels,
                        metrics.horizontalAdvance(QStringLiteral("0000-00-00")) + m_style.timeTickGapPx);
    const bool ticksChanged = ticks != m_ticks;
    m_ticks = std::move(ticks);
    // canvasLayout compares this count to tell whether a pending full invalidation is already laid
    // out.
    m_laidOutAtInvalidation = m_model.fullInvalidations();
    if (m_layout.panes != panesBefore)
        emit layoutChanged();
    if (ticksChanged)
        emit timeTicksChanged();
}

void ChartCanvas::prepareFrame()
{
    Invalidation pending = m_model.takeInvalidation();
    const double ratio = pixelRatio();
    // Layers made at another ratio or for another pane count cannot be reused, so the frame is
    // raised to Full.
    if (ratio != m_layerRatio || int(m_paneLayers.size()) != m_model.paneCount())
        pending.merge(RedrawLevel::Full);
    ++m_stats.frames;
    if (pending.level() == RedrawLevel::Full || m_layoutDirty) {
        relayout();
        m_layerRatio = ratio;
        std::vector<QSize> layerSizes;
        for (int pane = 0; pane < m_model.paneCount(); ++pane)
            layerSizes.push_back(paneLayerSize(pane));
        m_paneLayers.layOut(layerSizes, kLayerFormat); // each painted over in full below
        // Cleared so each renderPaneLayer below records its own live rectangles.
        m_paneLiveRects.assign(std::size_t(m_model.paneCount()), {});
        for (int pane = 0; pane < m_model.paneCount(); ++pane)
            renderPaneLayer(pane);
        // The time axis layer is redrawn only on Full frames, the only place ticks change.
        renderTimeAxisLayer();
        return;
    }
    // Light frames repaint only panes marked dirty; on lower levels the layers are reused as they
    // are and only the separators and crosshair are drawn again.
    if (pending.level() == RedrawLevel::Light) {
        for (int pane = 0; pane < m_model.paneCount(); ++pane) {
            if (!pending.paneDirty(pane))
                continue;
            const std::vector<ValueRange> scalesBefore = paneScaleRanges(pane);
            m_model.autoscalePane(pane);
            // A tail repaint is valid only when autoscaling left every scale of the pane
            // unchanged; a new high beyond the range moves every drawn value, so the whole layer
            // is repainted.
            const std::optional<int> tail = pending.tailOf(pane);
            if (tail && paneScaleRanges(pane) == scalesBefore)
                renderPaneTail(pane, *tail);
            else
                renderPaneLayer(pane);
        }
    }
}

std::vector<ValueRange> ChartCanvas::paneScaleRanges(int pane) const
{
    // The main scale first, then overlay scales in series order, so two snapshots compare element
    // by element.
    std::vector<ValueRange> ranges{m_model.pane(pane).priceScale.range()};
    for (const Series* series : m_model.seriesOfPane(pane)) {
        if (series->options().overlay)
            ranges.push_back(series->overlayScale().range());
    }
    return ranges;
}

QSize ChartCanvas::paneLayerSize(int pane) const
{
    const QRect row = m_layout.paneRow(pane);
    // Rounded up so a fractional ratio leaves no unpainted edge: 101 px at 1.25 gives 126.25, so
    // 127.
    return {int(std::ceil(row.width() * m_layerRatio)), int(std::ceil(row.height() * m_layerRatio))};
}

void ChartCanvas::renderPaneLayer(int pane)
{
    ++m_stats.paneLayerRenders;
    paintIntoPaneLayer(pane, {});
    // Kept so the next tail repaint also covers where these things were.
    m_paneLiveRects[std::size_t(pane)] = paneLiveRects({m_model, pane, m_style, m_layout, m_ticks, m_layerRatio});
}

void ChartCanvas::renderPaneTail(int pane, int firstChangedIndex)
{
    const QImage& layer = m_paneLayers[std::size_t(pane)];
    const double ratio = m_layerRatio;
    const double spacing = m_model.timeScale().barSpacing();
    // From the bar before the changed one (lines run from it), with room for the widest marker
    // and the antialiased edges.
    const double reach = spacing + std::max(kArrowMinHeightPx, 3 * markerUnitHeight(spacing)) / 2 + 4;
    // Starts one bar before the changed index, where the line into the changed bar begins, widened
    // by reach and floored to device pixels.
    const int left = int(std::floor((m_model.timeScale().indexToX(firstChangedIndex - 1) - reach) * ratio));
    const int deviceWidth = int(layer.width());
    // The price axis always: its value labels follow the newest values even when their bars are out of sight.
    const int axisLeft = std::min(deviceWidth, int(std::floor(m_layout.plotWidth * ratio)));
    // Clamped into the layer and never past the axis's left edge, so the price axis strip is
    // always in the region.
    const int from = std::clamp(left, 0, axisLeft);
    QRegion region(QRect(from, 0, deviceWidth - from, int(layer.height())));
    // What moved with the newest values, where it was and where it is now.
    std::vector<QRect> live = paneLiveRects({m_model, pane, m_style, m_layout, m_ticks, ratio});
    // The union of old and new live rectangles erases the moved items where they were and draws
    // them where they are.
    for (const auto* rects : {&m_paneLiveRects[std::size_t(pane)], &live}) {
        for (const QRect& rect : *rects)
            region += rect;
    }
    ++m_stats.paneTailRenders;
    paintIntoPaneLayer(pane, region);
    m_paneLiveRects[std::size_t(pane)] = std::move(live);
}

void ChartCanvas::paintIntoPaneLayer(int pane, const QRegion& region)
{
    QImage& layer = m_paneLayers[std::size_t(pane)];
    // Painted in device pixels; the ratio is set afterwards so that it draws at logical size.
    layer.setDevicePixelRatio(1);
    // A pane row with no area, as in a widget too short for its panes, is not painted; the ratio
    // is still set.
    if (!m_layout.paneRow(pane).isEmpty()) {
        QPainter painter(&layer);
        paintPaneLayer(painter, {m_model, pane, m_style, m_layout, m_ticks, m_layerRatio, region});
    }
    layer.setDevicePixelRatio(m_layerRatio);
}

const QString& ChartCanvas::tickLabel(const TimeTick& tick)
{
    // Labels repeat from frame to frame while scrolling; formatting each once is enough.
    if (m_tickLabels.size() > kMaxCachedTickLabels)
        m_tickLabels.clear();
    const quint64 key = (quint64(tick.time) << 7) | quint64(tick.weight); // weights stay below 128
    auto it = m_tickLabels.find(key);
    if (it == m_tickLabels.end())
        it = m_tickLabels.insert(key, m_timeLabels->tickLabel(tick.time, tick.weight));
    return it.value();
}

void ChartCanvas::renderTimeAxisLayer()
{
    // The layer spans the whole widget width, under the price axis too; labels are clipped to the
    // plot width below.
    const QRect axis(0, m_layout.timeAxis.top(), width(), m_layout.timeAxis.height());
    const QSize bitmap(int(std::ceil(axis.width() * m_layerRatio)), int(std::ceil(axis.height() * m_layerRatio)));
    // Reallocated only when the size changes; expandedTo keeps at least 1×1, since a QPainter
    // cannot open on a null pixmap.
    if (m_timeAxisLayer.size() != bitmap)
        m_timeAxisLayer = QPixmap(bitmap.expandedTo(QSize(1, 1)));
    m_timeAxisLayer.setDevicePixelRatio(m_layerRatio);
    ++m_stats.timeAxisRenders;
    QPainter painter(&m_timeAxisLayer);
    painter.fillRect(QRect(0, 0, axis.width(), axis.height()), m_style.background);
    painter.fillRect(QRect(0, 0, axis.width(), 1), m_style.border);
    painter.setFont(m_style.axisFont);
    painter.setPen(m_style.text);
    const QFontMetrics metrics(m_style.axisFont);
    painter.setClipRect(QRect(0, 0, m_layout.plotWidth, axis.height()));
    for (const TimeTick& tick : m_ticks) {
        const QString& label = tickLabel(tick);
        const int labelWidth = metrics.horizontalAdvance(label);
        // Centred on the tick but kept inside the plot: a 40 px label for a tick at x 10 would
        // start at -10 and moves to 0. The max keeps std::clamp's bounds ordered when the plot is
        // narrower than the label.
        const double left =
            std::clamp(tick.x - labelWidth / 2.0, 0.0, std::max(0.0, m_layout.plotWidth - labelWidth - 1.0));
        // Starts at y 1, below the one-pixel border line.
        painter.drawText(QRectF(left, 1, labelWidth + 1, axis.height() - 1), Qt::AlignLeft | Qt::AlignVCenter, label);
    }
}

void ChartCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintFrame(painter);
}

void ChartCanvas::paintFrame(QPainter& painter)
{
    // The cached layers are brought up to date first; everything after is drawn fresh on every
    // frame.
    prepareFrame();
    for (int pane = 0; pane < m_model.paneCount(); ++pane)
        painter.drawImage(m_layout.paneRow(pane).topLeft(), m_paneLayers[std::size_t(pane)]);
    painter.drawPixmap(QPoint(0, m_layout.timeAxis.top()), m_timeAxisLayer);
    paintSeparators(painter);
    paintCrosshair(painter);
}

void ChartCanvas::paintSeparators(QPainter& painter) const
{
    int hovered = -1;
    // A separator is highlighted only while the crosshair sits on it; regionAt then reports that
    // separator's index.
    if (m_crosshair && m_layout.regionAt(m_crosshair->toPoint(), &hovered) != CanvasRegion::Separator)
        hovered = -1;
    for (int i = 0; i < int(m_layout.separators.size()); ++i)
        painter.fillRect(m_layout.separators[std::size_t(i)], i == hovered ? m_style.separatorHover : m_style.border);
}

void ChartCanvas::paintCrosshair(QPainter& painter)
{
    if (!m_crosshair || !m_crosshairOptions.visible)
        return;
    // The crosshair is drawn only over a pane's plot, not over the axes or separators.
    const HitInfo hit = hitTest(*m_crosshair);
    if (hit.region != CanvasRegion::Pane)
        return;
    // Snapping uses the hit bar's x; without a bar index the pointer's own x is used.
    const double x =
        m_crosshairOptions.snapToBars && hit.index ? m_model.timeScale().indexToX(*hit.index) : m_crosshair->x();
    // Flooring and adding 0.5 centres the one-pixel cosmetic line on a pixel, so it is not smeared
    // across two.
    const double lineX = std::floor(x) + 0.5;
    const double lineY = std::floor(m_crosshair->y()) + 0.5;
    QPen pen = dashedPen(m_style.crosshair, 1, m_crosshairOptions.dash);
    pen.setCosmetic(true);
    painter.setPen(pen);
    // The vertical line crosses every pane; the horizontal one only the pane under the pointer.
    for (const QRect& pane : m_layout.panes)
        painter.drawLine(QPointF(lineX, pane.top()), QPointF(lineX, pane.bottom() + 1));
    const QRect& pane = m_layout.panes[std::size_t(hit.pane)];
    painter.drawLine(QPointF(pane.left(), lineY), QPointF(pane.right() + 1, lineY));
    if (!m_crosshairOptions.labels)
        return;
    painter.setFont(m_style.axisFont);
    if (hit.price) {
        paintAxisLabel(painter, m_style, m_layout.priceAxis(hit.pane), m_crosshair->y(),
                       m_model.pane(hit.pane).priceScale.format(*hit.price), m_style.crosshairLabelBackground,
                       m_style.crosshairLabelText);
    }
    if (hit.time) {
        const QString label = m_timeLabels->crosshairLabel(*hit.time);
        const QFontMetrics metrics(m_style.axisFont);
        const double width = metrics.horizontalAdvance(label) + 2 * m_style.timeLabelPaddingXPx;
        // Clamped like the tick labels so the box stays within the plot width.
        const double left = std::clamp(x - width / 2, 0.0, std::max(0.0, m_layout.plotWidth - width));
        const QRectF box(left, m_layout.timeAxis.top() + 1, width, m_layout.timeAxis.height() - 1);
        painter.fillRect(box, m_style.crosshairLabelBackground);
        painter.setPen(m_style.crosshairLabelText);
        painter.drawText(box, Qt::AlignCenter, label);
    }
}

} // namespace talvo::canvas
