/*
 * Turns a model into a drawing 600 units wide and `heightPx` high, then stretches it across the
 * plot rectangle that `plotRect` leaves to the left of the value labels. `paintEvent` draws the
 * border, then the lines and the marker clipped to the plot, then the unclipped dots, then the top
 * and bottom labels. `dotAt` uses the same mapping and scaling as painting, so tooltips find the
 * dots where they were drawn. `setModel` skips equal models, and it refreshes the size hints only
 * when the height changes.
 */
#include "ui/chart/forecast/SmallChart.h"

#include "ui/i18n/Numbers.h"
#include "ui/widgets/DesignTokens.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>

namespace talvo::forecast {

namespace {

constexpr int kLabelGapPx = widgets::metrics::kSpace6Px;

} // namespace

// A linear map onto 0 … 600. For example, with x 0 … 10 the value 5 lands at 300. An empty range
// puts every value in the middle instead of dividing by zero.
double smallChartX(double value, const ValueRange& x)
{
    if (x.to == x.from)
        return kSmallChartWidth / 2;
    return (value - x.from) / (x.to - x.from) * kSmallChartWidth;
}

// The axis is flipped so that larger values sit higher: `y.to` maps to 0 and `y.from` maps to
// `height`. For example, with y 0 … 100 and height 120, the value 25 maps to 120 − 0.25 × 120 =
// 90.
double smallChartY(double value, const ValueRange& y, double height)
{
    if (y.to == y.from)
        return height / 2;
    return height - (value - y.from) / (y.to - y.from) * height;
}

// Only points inside `x` with a finite y count. For example, values from 10 to 60 give a margin of
// 50 × 0.06 = 3, so the range is 7 … 63.
ValueRange fittedRange(const std::vector<SmallLine>& lines, const ValueRange& x)
{
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    for (const SmallLine& line : lines) {
        for (const ChartPoint& point : line.points) {
            if (point.x < x.from || point.x > x.to || !std::isfinite(point.y))
                continue;
            low = std::min(low, point.y);
            high = std::max(high, point.y);
        }
    }
    // No point was counted, so `low` is still +infinity.
    if (!std::isfinite(low))
        return ValueRange{0, 1};
    // A span of zero would put every value in the middle. Widening it keeps the value on a visible
    // scale.
    if (low == high)
        return ValueRange{low - 1, low + 1};
    const double margin = (high - low) * kFitMargin;
    return ValueRange{low - margin, high + margin};
}

std::vector<QPointF> drawnPath(const SmallLine& line, const ValueRange& x, const ValueRange& y, double height)
{
    // These are pointers into `line.points`, so they are valid only while `line` lives, which is
    // for the rest of this call.
    std::vector<const ChartPoint*> finite;
    for (const ChartPoint& point : line.points) {
        if (std::isfinite(point.x) && std::isfinite(point.y))
            finite.push_back(&point);
    }
    // Moves past points while the next one is still left of the range, so the path starts at the
    // last point before `x.from` and the line enters from the left edge. For example, with
    // `x.from` 10 and points at 4, 8 and 12, `first` stops at 8.
    size_t first = 0;
    while (first + 1 < finite.size() && finite[first + 1]->x < x.from)
        ++first;
    std::vector<QPointF> path;
    for (size_t i = first; i < finite.size(); ++i) {
        path.emplace_back(smallChartX(finite[i]->x, x), smallChartY(finite[i]->y, y, height));
        // The first point past `x.to` is kept before stopping, so the line runs out to the right
        // edge. The clip in `paintEvent` trims the overhang.
        if (finite[i]->x > x.to)
            break;
    }
    return path;
}

SmallChart::SmallChart(QWidget* parent)
    : QWidget(parent)
    , m_format([](double value) { return i18n::localDecimals(value, 2); })
    , m_border(Qt::gray)
    , m_labels(Qt::gray)
{
    // The height is fixed at the size hint's `heightPx` + 1, and the width takes what the layout
    // gives.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SmallChart::setModel(const SmallChartModel& model)
{
    if (model == m_model)
        return;
    // The height hints come from `heightPx`, so only a height change needs the layout to ask
    // again.
    const bool heightChanged = model.heightPx != m_model.heightPx;
    m_model = model;
    if (heightChanged)
        updateGeometry();
    update();
}

void SmallChart::setValueFormat(std::function<QString(double)> format)
{
    m_format = std::move(format);
    // The format sets how wide the labels are, and both size hints include that width.
    updateGeometry();
    update();
}

void SmallChart::setBorderColour(const QColor& colour)
{
    m_border = colour;
    update();
}

void SmallChart::setLabelColour(const QColor& colour)
{
    m_labels = colour;
    update();
}

// Only the top and bottom values are written, so the wider of the two, plus the gap, reserves the
// label column.
int SmallChart::labelWidth() const
{
    const QFontMetrics metrics = fontMetrics();
    const int widest = std::max(metrics.horizontalAdvance(m_format(m_model.y.to)),
                                metrics.horizontalAdvance(m_format(m_model.y.from)));
    return widest + kLabelGapPx;
}

// The 0.5 offset puts the 1-pixel border on pixel centres. The width leaves room for the labels
// and the border's last pixel, and it is never below 1. For example, a 700-pixel widget with 60
// pixels of labels gets a 639-pixel plot.
QRectF SmallChart::plotRect() const
{
    const double width = std::max(1, this->width() - labelWidth() - 1);
    return QRectF(0.5, 0.5, width, m_model.heightPx);
}

QSize SmallChart::sizeHint() const
{
    // Asks for the drawing's natural 600 units plus the labels. The + 1 makes room for the bottom
    // border line.
    return QSize(int(kSmallChartWidth) + labelWidth(), m_model.heightPx + 1);
}

QSize SmallChart::minimumSizeHint() const
{
    return QSize(labelWidth() + 120, m_model.heightPx + 1);
}

std::optional<SmallDot> SmallChart::dotAt(const QPoint& at) const
{
    const QRectF plot = plotRect();
    const double sx = plot.width() / kSmallChartWidth;
    // These scale factors must match `paintEvent` so that hit-testing agrees with what was drawn.
    const double sy = plot.height() / std::max(1, m_model.heightPx);
    std::optional<SmallDot> nearest;
    double best = kDotWidth; // a little more than the dot's own radius
    for (const SmallDot& dot : m_model.dots) {
        const QPointF centre(plot.left() + smallChartX(dot.x, m_model.x) * sx,
                             plot.top() + smallChartY(dot.y, m_model.y, m_model.heightPx) * sy);
        const double distance = std::hypot(centre.x() - at.x(), centre.y() - at.y());
        // `<=` lets a later dot at the same distance win, which matches the dot painted on top.
        if (distance <= best) {
            best = distance;
            nearest = dot;
        }
    }
    return nearest;
}

bool SmallChart::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const std::optional<SmallDot> dot = dotAt(help->pos()))
            QToolTip::showText(help->globalPos(), dot->title, this);
        else
            QToolTip::hideText();
        // Tooltip events are consumed whether or not a dot was hit, so the base class shows no
        // tooltip of its own.
        return true;
    }
    return QWidget::event(event);
}

void SmallChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = plotRect();
    const double height = m_model.heightPx;
    const double sx = plot.width() / kSmallChartWidth;
    // Because the plot's height is `heightPx`, `sy` is 1 whenever `heightPx` is at least 1, and
    // only the width stretches.
    const double sy = plot.height() / std::max(1.0, height);
    const auto toWidget = [&](const QPointF& unit) {
        return QPointF(plot.left() + unit.x() * sx, plot.top() + unit.y() * sy);
    };

    painter.setPen(QPen(m_border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);

    painter.save();
    // The inset keeps lines off the border stroke, and it also cuts the path points beyond the x
    // range.
    painter.setClipRect(plot.adjusted(0.5, 0.5, -0.5, -0.5));
    for (const SmallLine& line : m_model.lines) {
        const std::vector<QPointF> path = drawnPath(line, m_model.x, m_model.y, height);
        // A single point cannot be stroked, so lines with fewer than two drawable points are
        // skipped.
        if (path.size() < 2)
            continue;
        QPainterPath drawn(toWidget(path.front()));
        for (size_t i = 1; i < path.size(); ++i)
            drawn.lineTo(toWidget(path[i]));
        // Drawn in widget pixels, so the stroke keeps its width however the drawing is stretched.
        QPen pen(line.colour, line.widthPx, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
        if (!line.dash.isEmpty()) {
            QVector<qreal> pattern; // Qt counts dashes in pen widths
            for (qreal part : line.dash)
                pattern << part / std::max(1.0, line.widthPx);
            pen.setDashPattern(pattern);
        }
        painter.setOpacity(line.opacity);
        painter.setPen(pen);
        painter.drawPath(drawn);
    }
    // Opacity belongs to the painter, not the pen, so it is reset here for the marker and the
    // dots.
    painter.setOpacity(1);
    if (m_model.marker) {
        const double x = toWidget(QPointF(smallChartX(*m_model.marker, m_model.x), 0)).x();
        QPen pen(m_model.markerColour, 1);
        pen.setDashPattern({4, 3});
        painter.setPen(pen);
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    painter.restore();
    // Dots stay whole at the edges of the drawing.
    for (const SmallDot& dot : m_model.dots) {
        const QPointF centre = toWidget(QPointF(smallChartX(dot.x, m_model.x), smallChartY(dot.y, m_model.y, height)));
        // A point drawn with a round cap and a 7-pixel pen shows as a filled dot 7 pixels across.
        painter.setPen(QPen(dot.colour, kDotWidth, Qt::SolidLine, Qt::RoundCap));
        painter.drawPoint(centre);
    }

    painter.setPen(m_labels);
    const QFontMetrics metrics = fontMetrics();
    const double labelX = plot.right() + kLabelGapPx;
    // The top label's baseline at ascent aligns its top with the plot's top. The bottom label sits
    // its descenders on the plot's bottom edge.
    painter.drawText(QPointF(labelX, plot.top() + metrics.ascent()), m_format(m_model.y.to));
    painter.drawText(QPointF(labelX, plot.bottom() - metrics.descent()), m_format(m_model.y.from));
}

} // namespace talvo::forecast
