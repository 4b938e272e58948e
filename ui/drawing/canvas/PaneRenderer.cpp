/*
 * Paints one pane's cached layer and finds which parts of it change when a series' newest value
 * moves. paintPaneLayer fills the background and clips to the plot. It then paints the grid,
 * primitives, series, price lines and markers in a fixed order in device pixels. Last, it scales
 * the painter to logical pixels for the price axis. valueLabels collects the labels for price
 * lines and last values, and separatedLabels spreads them apart. The axis painter and
 * paneLiveRects both run that same pair, so the live rectangles match the painted title boxes.
 */
#include "ui/drawing/canvas/PaneRenderer.h"

#include "ui/drawing/canvas/MarkerPainter.h"
#include "ui/drawing/canvas/RasterFill.h"
#include "ui/drawing/canvas/SeriesPainter.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace talvo::canvas {

namespace {

// Price ticks stay at least this many text lines apart.
constexpr int kPriceTickSpacingLines = 3;
// Above this luminance a label's text is black, else white.
constexpr double kLightBackgroundLuminance = 0.55;

// The height of a price label box: its text line and the padding above and below.
double axisLabelHeight(const QFontMetrics& metrics, const CanvasStyle& style)
{
    return metrics.height() + 2 * style.axisLabelPaddingYPx;
}

// Where a price text goes on the axis, between its insets.
QRectF priceTextRect(const QRect& axis, const CanvasStyle& style, double top, double height)
{
    return {double(axis.left() + style.priceTextLeftPx), top,
            double(axis.width() - style.priceTextLeftPx - style.priceTextRightPx), height};
}

// Rounds a logical coordinate to a device pixel: 10.3 at ratio 1.5 is 15.45, so 15.
int snap(double logical, double ratio)
{
    return int(std::lround(logical * ratio));
}

void paintGrid(QPainter& painter, const PaneLayerInput& in, const PaneGeometry& g)
{
    const double ratio = in.pixelRatio;
    const QSize bitmap = g.bitmapSize();
    // Grid lines are the whole part of the ratio thick, at least one pixel: 1 at ratio 1.5, 2 at
    // ratio 2.
    const int lineWidth = std::max(1, int(std::floor(ratio)));
    if (in.style.verticalGrid) {
        for (const TimeTick& tick : in.timeTicks)
            fillRectFast(painter, QRect(snap(tick.x, ratio), 0, lineWidth, bitmap.height()), in.style.grid);
    }
    if (in.style.horizontalGrid) {
        for (const double value : g.priceScale->ticks(priceTickSpacingPx(in.style.axisFont)))
            painter.fillRect(QRect(0, snap(g.yOfValue(value), ratio), bitmap.width(), lineWidth), in.style.grid);
    }
}

void paintPrimitives(QPainter& painter, const Pane& pane, const PaneGeometry& g, PrimitiveLayer layer,
                     std::optional<SeriesId> afterSeries)
{
    for (const AttachedPrimitive& attached : pane.primitives) {
        // Below and Above primitives ignore afterSeries. At the Normal layer only primitives
        // attached after exactly this series paint, and std::nullopt picks those attached after no
        // series.
        if (attached.layer != layer || (layer == PrimitiveLayer::Normal && attached.afterSeries != afterSeries))
            continue;
        // Each primitive's painter changes are undone before the next one paints.
        painter.save();
        attached.primitive->paint(painter, g);
        painter.restore();
    }
}

void paintPriceLines(QPainter& painter, const Series& series, const PaneGeometry& g)
{
    const double ratio = g.verticalPixelRatio;
    const int width = g.bitmapSize().width();
    for (const auto& [id, line] : series.priceLines()) {
        const double y = g.yOfValue(line.price);
        if (!std::isfinite(y) || y < 0 || y > g.height())
            continue;
        const double lineWidth = std::max(1.0, std::floor(line.widthPx * ratio));
        // An odd width is centred on a pixel row and an even one on a row boundary, so the line
        // covers whole rows. At y 10.7, width 1 gives 10.5 (row 10), and width 2 gives 10.0 (rows
        // 9 and 10).
        const double deviceY = std::floor(y * ratio) + (int(lineWidth) % 2 ? 0.5 : 0);
        painter.setPen(dashedPen(line.colour, lineWidth, line.dash));
        painter.drawLine(QPointF(0, deviceY), QPointF(width, deviceY));
    }
    if (series.options().lastValueLineVisible && series.size() > 0) {
        const double y = g.yOfValue(series.valueAt(series.size() - 1));
        if (std::isfinite(y)) {
            const double deviceY = std::floor(y * ratio) + 0.5;
            // The value line is the last thing drawn here, so returning skips only it when its
            // three rows lie outside the painted region.
            if (!g.touches(QRect(0, int(deviceY) - 1, width, 3)))
                return;
            // Without its own colour, the line takes the colour of the newest record.
            const QColor colour = series.options().lastValueLineColour.value_or(series.colourAt(series.size() - 1));
            painter.setPen(dashedPen(colour, std::max(1.0, std::floor(ratio)), series.options().lastValueLineDash));
            painter.drawLine(QPointF(0, deviceY), QPointF(width, deviceY));
        }
    }
}

// Overlay series draw on their own scale.
PaneGeometry geometryFor(const ChartModel& model, const Series& series, const PaneGeometry& pane)
{
    PaneGeometry geometry = pane;
    // The copy keeps the pane's paint region and ratios; only the value-to-y conversion changes.
    geometry.priceScale = &model.scaleOf(series);
    return geometry;
}

void paintPlot(QPainter& painter, const PaneLayerInput& in, const PaneGeometry& g)
{
    const Pane& pane = in.model.pane(in.pane);
    paintGrid(painter, in, g);
    paintPrimitives(painter, pane, g, PrimitiveLayer::Below, std::nullopt);
    const std::vector<const Series*> series = in.model.seriesOfPane(in.pane);
    // Each series is followed by the normal-layer primitives attached after it. Those attached
    // after no series come after all series.
    for (const Series* s : series) {
        paintSeries(painter, *s, geometryFor(in.model, *s, g));
        paintPrimitives(painter, pane, g, PrimitiveLayer::Normal, s->id());
    }
    paintPrimitives(painter, pane, g, PrimitiveLayer::Normal, std::nullopt);
    // Price lines and markers go after every series and normal primitive, so no series covers
    // them. paintMarkers checks visibility itself.
    for (const Series* s : series) {
        if (s->options().visible)
            paintPriceLines(painter, *s, geometryFor(in.model, *s, g));
    }
    for (const Series* s : series)
        paintMarkers(painter, *s, geometryFor(in.model, *s, g));
    paintPrimitives(painter, pane, g, PrimitiveLayer::Above, std::nullopt);
}

// y is in logical pixels from the pane's top, as yOfValue returns it.
struct ValueLabel {
    double y = 0;
    QString text;
    QColor colour;
    QString title; // the series' name, shown beside the label inside the plot
};

// The labels of price lines and last values, which take precedence over the tick labels.
std::vector<ValueLabel> valueLabels(const PaneLayerInput& in, const PaneGeometry& g)
{
    std::vector<ValueLabel> labels;
    const PriceScale& scale = *g.priceScale;
    for (const Series* series : in.model.seriesOfPane(in.pane)) {
        // Overlay series are skipped, so every label is placed and formatted with the pane's own
        // price scale in g.
        if (!series->options().visible || series->options().overlay)
            continue;
        for (const auto& [id, line] : series->priceLines()) {
            // Price-line labels carry no title; only the last-value label shows the series' title.
            if (line.axisLabelVisible && std::isfinite(g.yOfValue(line.price)))
                labels.push_back({g.yOfValue(line.price), scale.format(line.price), line.colour, {}});
        }
        if (series->options().lastValueVisible && series->size() > 0) {
            const int last = series->size() - 1;
            const double value = series->valueAt(last);
            if (std::isfinite(value))
                labels.push_back(
                    {g.yOfValue(value), scale.format(value), series->colourAt(last), series->options().title});
        }
    }
    return labels;
}

// Labels whose values lie close together are moved apart so that each stays readable.
std::vector<ValueLabel> separatedLabels(std::vector<ValueLabel> labels, double height, double axisHeight)
{
    // A stable sort keeps labels at the same y in the order valueLabels produced them.
    std::stable_sort(labels.begin(), labels.end(), [](const ValueLabel& a, const ValueLabel& b) { return a.y < b.y; });
    // Pushes each label down until it is at least one label height below the one above it.
    for (std::size_t i = 1; i < labels.size(); ++i)
        labels[i].y = std::max(labels[i].y, labels[i - 1].y + height);
    // What was pushed past the bottom moves back up.
    double limit = axisHeight - height / 2;
    // Walks up from the bottom, capping each centre at half a label above the axis bottom while
    // keeping the spacing. Take height 20, axis 100, and labels at 85 and 90: the first pass gives
    // 85 and 105, this one 70 and 90. With too many labels, the top ones can end up above the
    // axis, where the box clamp catches them.
    for (std::size_t i = labels.size(); i-- > 0;) {
        labels[i].y = std::min(labels[i].y, limit);
        limit = labels[i].y - height;
    }
    return labels;
}

// A label's title in a box of the label's colour just left of the axis, so that several lines'
// labels are told apart by more than their colour.
QRectF valueTitleBox(const QFontMetrics& metrics, const CanvasStyle& style, const QRect& axis, double y,
                     const QString& title)
{
    const double height = axisLabelHeight(metrics, style);
    // Keeps the box within the axis's rows, between axis.top() and axis.bottom() + 1.
    const double top = std::clamp(y - height / 2, double(axis.top()), axis.bottom() + 1 - height);
    const double width = metrics.horizontalAdvance(title) + 2 * style.valueTitlePaddingXPx;
    // The box's right edge is the axis's left edge, so the box lies inside the plot.
    return {axis.left() - width, top, width, height};
}

void paintValueTitle(QPainter& painter, const CanvasStyle& style, const QRect& axis, double y, const QString& title,
                     const QColor& background, const QColor& textColour)
{
    if (!std::isfinite(y))
        return;
    const QRectF box = valueTitleBox(QFontMetrics(painter.font()), style, axis, y, title);
    painter.fillRect(box, background);
    painter.setPen(textColour);
    painter.drawText(box, Qt::AlignCenter, title);
}

QRect priceAxisRect(const PaneLayerInput& in, const PaneGeometry& g)
{
    // In the pane's logical coordinates, the axis starts where the plot ends and spans the pane's
    // height.
    return {g.rect.width(), 0, in.layout.priceAxisWidth, g.rect.height()};
}

void paintPriceAxis(QPainter& painter, const PaneLayerInput& in, const PaneGeometry& g, const QRect& axis)
{
    painter.fillRect(axis, in.style.background);
    // A one-pixel border at the axis's left edge; paintAxisLabel starts its boxes right of it.
    painter.fillRect(QRect(axis.left(), axis.top(), 1, axis.height()), in.style.border);
    painter.setFont(in.style.axisFont);
    const QFontMetrics metrics(in.style.axisFont);
    const double labelHeight = axisLabelHeight(metrics, in.style);
    const PriceScale& scale = *g.priceScale;
    const std::vector<ValueLabel> labels = separatedLabels(valueLabels(in, g), labelHeight, axis.height());
    painter.setPen(in.style.text);
    for (const double value : scale.ticks(priceTickSpacingPx(in.style.axisFont))) {
        const double y = g.yOfValue(value);
        // A tick label is dropped when the scale hides labels or when the axis's top or bottom
        // edge would cut it.
        if (!scale.labelsVisible() || y < metrics.height() / 2.0 || y > axis.height() - metrics.height() / 2.0)
            continue;
        // A tick label within one label height of a value label gives way to it.
        const bool covered = std::any_of(labels.begin(), labels.end(),
                                         [&](const ValueLabel& label) { return std::abs(label.y - y) < labelHeight; });
        if (covered)
            continue;
        painter.drawText(priceTextRect(axis, in.style, y - metrics.height() / 2.0, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, scale.format(value));
    }
    // Value labels are drawn after the ticks, so they lie on top, and their title boxes reach left
    // into the plot.
    for (const ValueLabel& label : labels) {
        const QColor text = contrastingText(label.colour);
        paintAxisLabel(painter, in.style, axis, label.y, label.text, label.colour, text);
        if (!label.title.isEmpty())
            paintValueTitle(painter, in.style, axis, label.y, label.title, label.colour, text);
    }
}

} // namespace

PaneGeometry makePaneGeometry(const ChartModel& model, const CanvasLayout& layout, int pane, double pixelRatio)
{
    PaneGeometry geometry;
    geometry.pane = pane;
    geometry.rect = layout.panes.at(std::size_t(pane));
    geometry.horizontalPixelRatio = pixelRatio;
    geometry.verticalPixelRatio = pixelRatio;
    geometry.timeScale = &model.timeScale();
    geometry.priceScale = &model.pane(pane).priceScale;
    return geometry;
}

void paintPaneLayer(QPainter& painter, const PaneLayerInput& in)
{
    PaneGeometry g = makePaneGeometry(in.model, in.layout, in.pane, in.pixelRatio);
    g.paintRegion = in.region;
    const QRect plot(QPoint(0, 0), g.bitmapSize());
    const bool partial = !in.region.isEmpty();
    // On a partial repaint, the background fill is clipped to the region, so the rest of the layer
    // keeps its pixels.
    if (partial)
        painter.setClipRegion(in.region);
    painter.fillRect(QRect(0, 0, painter.device()->width(), painter.device()->height()), in.style.background);
    painter.save();
    // The plot clip keeps series and primitives out of the axis. On a partial repaint it also
    // stays inside the region.
    if (partial)
        painter.setClipRegion(in.region.intersected(plot));
    else
        painter.setClipRect(plot);
    paintPlot(painter, in, g);
    // Restoring drops the plot clip but keeps the region clip set before save, so the axis
    // repaints only inside the region too.
    painter.restore();
    painter.save();
    // The axis is painted in logical pixels, so its rectangle and labels scale with the ratio.
    painter.scale(in.pixelRatio, in.pixelRatio);
    paintPriceAxis(painter, in, g, priceAxisRect(in, g));
    painter.restore();
}

std::vector<QRect> paneLiveRects(const PaneLayerInput& in)
{
    const PaneGeometry g = makePaneGeometry(in.model, in.layout, in.pane, in.pixelRatio);
    const double ratio = in.pixelRatio;
    std::vector<QRect> rects;
    for (const Series* series : in.model.seriesOfPane(in.pane)) {
        // Unlike valueLabels, this uses each series' own scale, overlays included.
        if (!series->options().visible || !series->options().lastValueLineVisible || series->size() == 0)
            continue;
        const double y = geometryFor(in.model, *series, g).yOfValue(series->valueAt(series->size() - 1));
        if (std::isfinite(y))
            rects.emplace_back(0, int(std::floor(y * ratio)) - 2, g.bitmapSize().width(), int(std::floor(ratio)) + 4);
    }
    const QFontMetrics metrics(in.style.axisFont);
    const QRect axis = priceAxisRect(in, g);
    // This repeats the label spreading of paintPriceAxis, so each rectangle covers the title box
    // painted there.
    for (const ValueLabel& label :
         separatedLabels(valueLabels(in, g), axisLabelHeight(metrics, in.style), axis.height())) {
        if (label.title.isEmpty() || !std::isfinite(label.y))
            continue;
        const QRectF box = valueTitleBox(metrics, in.style, axis, label.y, label.title);
        // Scaled to device pixels, aligned outward, and grown by one pixel on each side.
        rects.push_back(
            QRectF(box.topLeft() * ratio, box.bottomRight() * ratio).toAlignedRect().adjusted(-1, -1, 1, 1));
    }
    return rects;
}

void paintAxisLabel(QPainter& painter, const CanvasStyle& style, const QRect& axis, double y, const QString& text,
                    const QColor& background, const QColor& textColour)
{
    if (!std::isfinite(y))
        return;
    // Uses the painter's current font, which paintPriceAxis sets to the axis font first.
    const double height = axisLabelHeight(QFontMetrics(painter.font()), style);
    const double top = std::clamp(y - height / 2, double(axis.top()), axis.bottom() + 1 - height);
    // Right of the axis's one-pixel border line.
    const QRectF box(axis.left() + 1, top, axis.width() - 1, height);
    painter.fillRect(box, background);
    painter.setPen(textColour);
    // The text uses the same insets as tick labels, so labels and ticks line up.
    painter.drawText(priceTextRect(axis, style, top, height), Qt::AlignLeft | Qt::AlignVCenter, text);
}

QColor contrastingText(const QColor& background)
{
    // Rec. 601 luma weights.
    const double luminance = 0.299 * background.redF() + 0.587 * background.greenF() + 0.114 * background.blueF();
    // Pure red gives 0.299, so white text; yellow gives 0.886, so black.
    return luminance > kLightBackgroundLuminance ? QColor(Qt::black) : QColor(Qt::white);
}

int priceTickSpacingPx(const QFont& font)
{
    // At a font height of 16 pixels, ticks stay at least 48 pixels apart.
    return QFontMetrics(font).height() * kPriceTickSpacingLines;
}

} // namespace talvo::canvas
