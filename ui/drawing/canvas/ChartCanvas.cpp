#include "ui/drawing/canvas/ChartCanvas.h"

#include "ui/drawing/canvas/PaneRenderer.h"
#include "ui/drawing/canvas/SeriesPainter.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace talvo::canvas {

namespace {

// The cache of formatted tick labels is emptied when it grows past this.
constexpr qsizetype kMaxCachedTickLabels = 4096;

} // namespace

ChartCanvas::ChartCanvas(QWidget* parent)
    : QWidget(parent)
    , timeLabels_(std::make_shared<UtcTimeLabelFormatter>())
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // QWidget::update() coalesces, so any number of changes paint once in the next frame.
    model_.setRedrawHook([this] { update(); });
}

ChartCanvas::~ChartCanvas()
{
    model_.setRedrawHook({});
}

void ChartCanvas::setCanvasStyle(const CanvasStyle& style)
{
    style_ = style;
    layoutDirty_ = true;
    model_.invalidate(RedrawLevel::Full);
}

void ChartCanvas::setTimeLabelFormatter(std::shared_ptr<const TimeLabelFormatter> formatter)
{
    if (!formatter)
        formatter = std::make_shared<UtcTimeLabelFormatter>();
    timeLabels_ = std::move(formatter);
    tickLabels_.clear();
    model_.invalidate(RedrawLevel::Full);
}

void ChartCanvas::setCrosshairOptions(const CrosshairOptions& options)
{
    crosshairOptions_ = options;
    model_.invalidate(RedrawLevel::Cursor);
}

void ChartCanvas::setPixelRatioOverride(double ratio)
{
    ratioOverride_ = std::isfinite(ratio) && ratio > 0 ? ratio : 0;
    model_.invalidate(RedrawLevel::Full);
}

double ChartCanvas::pixelRatio() const
{
    return ratioOverride_ > 0 ? ratioOverride_ : devicePixelRatioF();
}

const CanvasLayout& ChartCanvas::canvasLayout()
{
    if (layoutDirty_ || model_.pendingInvalidation().level() == RedrawLevel::Full)
        relayout();
    return layout_;
}

PaneGeometry ChartCanvas::paneGeometry(int pane)
{
    return makePaneGeometry(model_, canvasLayout(), pane, pixelRatio());
}

HitInfo ChartCanvas::hitTest(QPointF point) const
{
    return talvo::canvas::hitTest(model_, layout_, point);
}

void ChartCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Qt repeats resize events for hidden widgets (each grab sends one); only a new size counts.
    if (size() == layout_.size && !layoutDirty_)
        return;
    layoutDirty_ = true;
    relayout();
    model_.invalidate(RedrawLevel::Full);
}

int ChartCanvas::neededPriceAxisWidth() const
{
    const QFontMetrics metrics(style_.axisFont);
    int width = style_.priceAxisMinWidthPx;
    for (int pane = 0; pane < model_.paneCount(); ++pane) {
        const PriceScale& scale = model_.pane(pane).priceScale;
        const ValueRange range = scale.range();
        for (const double value : {range.min, range.max})
            width = std::max(width, metrics.horizontalAdvance(scale.format(value)) + style_.priceAxisTextRoomPx);
    }
    return width;
}

void ChartCanvas::relayout()
{
    layoutDirty_ = false;
    const std::vector<QRect> panesBefore = layout_.panes;
    const auto apply = [this](int axisWidth) {
        layout_ = computeLayout(size(), model_.heightWeights(), axisWidth, style_.timeAxisHeightPx, style_.separatorPx);
        model_.timeScale().setWidth(layout_.plotWidth);
        for (int pane = 0; pane < model_.paneCount(); ++pane) {
            model_.setPaneHeight(pane, layout_.panes[std::size_t(pane)].height());
            model_.autoscalePane(pane);
        }
    };
    apply(layout_.priceAxisWidth > 0 ? layout_.priceAxisWidth : style_.priceAxisMinWidthPx);
    // The axis grows with its widest label; that changes the plot width and so the autoscale once.
    const int needed = neededPriceAxisWidth();
    if (needed != layout_.priceAxisWidth)
        apply(needed);
    const QFontMetrics metrics(style_.axisFont);
    std::vector<TimeTick> ticks =
        selectTimeTicks(model_.timeScale(), *timeLabels_,
                        metrics.horizontalAdvance(QStringLiteral("0000-00-00")) + style_.timeTickGapPx);
    const bool ticksChanged = ticks != ticks_;
    ticks_ = std::move(ticks);
    if (layout_.panes != panesBefore)
        emit layoutChanged();
    if (ticksChanged)
        emit timeTicksChanged();
}

void ChartCanvas::prepareFrame()
{
    Invalidation pending = model_.takeInvalidation();
    const double ratio = pixelRatio();
    if (ratio != layerRatio_ || int(paneLayers_.size()) != model_.paneCount())
        pending.merge(RedrawLevel::Full);
    ++stats_.frames;
    if (pending.level() == RedrawLevel::Full || layoutDirty_) {
        relayout();
        layerRatio_ = ratio;
        paneLayers_.assign(std::size_t(model_.paneCount()), QPixmap());
        for (int pane = 0; pane < model_.paneCount(); ++pane)
            renderPaneLayer(pane);
        renderTimeAxisLayer();
        return;
    }
    if (pending.level() == RedrawLevel::Light) {
        for (int pane = 0; pane < model_.paneCount(); ++pane) {
            if (!pending.paneDirty(pane))
                continue;
            model_.autoscalePane(pane);
            renderPaneLayer(pane);
        }
    }
}

void ChartCanvas::renderPaneLayer(int pane)
{
    const QRect row = layout_.paneRow(pane);
    QPixmap& layer = paneLayers_[std::size_t(pane)];
    const QSize bitmap(int(std::ceil(row.width() * layerRatio_)), int(std::ceil(row.height() * layerRatio_)));
    if (layer.size() != bitmap)
        layer = QPixmap(bitmap.expandedTo(QSize(1, 1)));
    ++stats_.paneLayerRenders;
    // Painted in device pixels; the ratio is set afterwards so that it draws at logical size.
    layer.setDevicePixelRatio(1);
    if (!row.isEmpty()) {
        QPainter painter(&layer);
        paintPaneLayer(painter, {model_, pane, style_, layout_, ticks_, layerRatio_});
    }
    layer.setDevicePixelRatio(layerRatio_);
}

const QString& ChartCanvas::tickLabel(const TimeTick& tick)
{
    // Labels repeat from frame to frame while scrolling; formatting each once is enough.
    if (tickLabels_.size() > kMaxCachedTickLabels)
        tickLabels_.clear();
    const quint64 key = (quint64(tick.time) << 7) | quint64(tick.weight); // weights stay below 128
    auto it = tickLabels_.find(key);
    if (it == tickLabels_.end())
        it = tickLabels_.insert(key, timeLabels_->tickLabel(tick.time, tick.weight));
    return it.value();
}

void ChartCanvas::renderTimeAxisLayer()
{
    const QRect axis(0, layout_.timeAxis.top(), width(), layout_.timeAxis.height());
    const QSize bitmap(int(std::ceil(axis.width() * layerRatio_)), int(std::ceil(axis.height() * layerRatio_)));
    if (timeAxisLayer_.size() != bitmap)
        timeAxisLayer_ = QPixmap(bitmap.expandedTo(QSize(1, 1)));
    timeAxisLayer_.setDevicePixelRatio(layerRatio_);
    ++stats_.timeAxisRenders;
    QPainter painter(&timeAxisLayer_);
    painter.fillRect(QRect(0, 0, axis.width(), axis.height()), style_.background);
    painter.fillRect(QRect(0, 0, axis.width(), 1), style_.border);
    painter.setFont(style_.axisFont);
    painter.setPen(style_.text);
    const QFontMetrics metrics(style_.axisFont);
    painter.setClipRect(QRect(0, 0, layout_.plotWidth, axis.height()));
    for (const TimeTick& tick : ticks_) {
        const QString& label = tickLabel(tick);
        const int labelWidth = metrics.horizontalAdvance(label);
        const double left =
            std::clamp(tick.x - labelWidth / 2.0, 0.0, std::max(0.0, layout_.plotWidth - labelWidth - 1.0));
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
    prepareFrame();
    for (int pane = 0; pane < model_.paneCount(); ++pane)
        painter.drawPixmap(layout_.paneRow(pane).topLeft(), paneLayers_[std::size_t(pane)]);
    painter.drawPixmap(QPoint(0, layout_.timeAxis.top()), timeAxisLayer_);
    paintSeparators(painter);
    paintCrosshair(painter);
}

void ChartCanvas::paintSeparators(QPainter& painter) const
{
    int hovered = -1;
    if (crosshair_ && layout_.regionAt(crosshair_->toPoint(), &hovered) != CanvasRegion::Separator)
        hovered = -1;
    for (int i = 0; i < int(layout_.separators.size()); ++i)
        painter.fillRect(layout_.separators[std::size_t(i)], i == hovered ? style_.separatorHover : style_.border);
}

void ChartCanvas::paintCrosshair(QPainter& painter)
{
    if (!crosshair_ || !crosshairOptions_.visible)
        return;
    const HitInfo hit = hitTest(*crosshair_);
    if (hit.region != CanvasRegion::Pane)
        return;
    const double x =
        crosshairOptions_.snapToBars && hit.index ? model_.timeScale().indexToX(*hit.index) : crosshair_->x();
    const double lineX = std::floor(x) + 0.5;
    const double lineY = std::floor(crosshair_->y()) + 0.5;
    QPen pen = dashedPen(style_.crosshair, 1, crosshairOptions_.dash);
    pen.setCosmetic(true);
    painter.setPen(pen);
    for (const QRect& pane : layout_.panes)
        painter.drawLine(QPointF(lineX, pane.top()), QPointF(lineX, pane.bottom() + 1));
    const QRect& pane = layout_.panes[std::size_t(hit.pane)];
    painter.drawLine(QPointF(pane.left(), lineY), QPointF(pane.right() + 1, lineY));
    if (!crosshairOptions_.labels)
        return;
    painter.setFont(style_.axisFont);
    if (hit.price) {
        paintAxisLabel(painter, style_, layout_.priceAxis(hit.pane), crosshair_->y(),
                       model_.pane(hit.pane).priceScale.format(*hit.price), style_.crosshairLabelBackground,
                       style_.crosshairLabelText);
    }
    if (hit.time) {
        const QString label = timeLabels_->crosshairLabel(*hit.time);
        const QFontMetrics metrics(style_.axisFont);
        const double width = metrics.horizontalAdvance(label) + 2 * style_.timeLabelPaddingXPx;
        const double left = std::clamp(x - width / 2, 0.0, std::max(0.0, layout_.plotWidth - width));
        const QRectF box(left, layout_.timeAxis.top() + 1, width, layout_.timeAxis.height() - 1);
        painter.fillRect(box, style_.crosshairLabelBackground);
        painter.setPen(style_.crosshairLabelText);
        painter.drawText(box, Qt::AlignCenter, label);
    }
}

} // namespace talvo::canvas
