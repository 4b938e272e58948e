#include "ui/drawing/canvas/LineStroker.h"

#include "ui/drawing/canvas/RasterTarget.h"

#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace talvo::canvas {

namespace {

// How many lines QPaintEngineEx::drawLines strokes at a time.
constexpr std::size_t kStrokeGroupLines = 16;

// The device pixels a segment of a line of this width can touch, antialiasing included.
QRect segmentBounds(QPointF from, QPointF to, double widthPx)
{
    const double reach = widthPx / 2 + 2;
    return QRectF(QPointF(std::min(from.x(), to.x()) - reach, std::min(from.y(), to.y()) - reach),
                  QPointF(std::max(from.x(), to.x()) + reach, std::max(from.y(), to.y()) + reach))
        .toAlignedRect();
}

// Draws a solid hairline polyline as the runs of consecutive segments that reach the region. A run
// ends well outside the region, so its end caps never show.
void drawPolylineIn(QPainter& painter, const std::vector<QPointF>& points, const QRegion& region)
{
    std::size_t runStart = 0;
    bool inRun = false;
    for (std::size_t i = 1; i <= points.size(); ++i) {
        const bool shows = i < points.size() && region.intersects(segmentBounds(points[i - 1], points[i], 1));
        if (shows && !inRun) {
            runStart = i - 1;
            inRun = true;
        } else if (!shows && inRun) {
            painter.drawPolyline(points.data() + runStart, int(i - runStart));
            inRun = false;
        }
    }
}

} // namespace

std::vector<double> dashPattern(LineDash dash)
{
    switch (dash) {
    case LineDash::Solid: return {};
    case LineDash::Dotted: return {1, 1};
    case LineDash::Dashed: return {2, 2};
    case LineDash::LongDashed: return {6, 6};
    case LineDash::SparseDotted: return {1, 4};
    }
    return {};
}

std::vector<QLineF> dashedSegments(const std::vector<QPointF>& points, const std::vector<double>& patternPx)
{
    std::vector<QLineF> pieces;
    if (points.size() < 2)
        return pieces;
    if (patternPx.empty()) {
        pieces.reserve(points.size() - 1);
        for (std::size_t i = 1; i < points.size(); ++i)
            pieces.emplace_back(points[i - 1], points[i]);
        return pieces;
    }
    std::size_t dash = 0;
    double leftInDash = patternPx[0];
    for (std::size_t i = 1; i < points.size(); ++i) {
        const QPointF from = points[i - 1];
        const QPointF delta = points[i] - from;
        const double length = std::hypot(delta.x(), delta.y());
        double at = 0;
        while (at < length) {
            const double step = std::min(leftInDash, length - at);
            if (dash % 2 == 0 && length > 0)
                pieces.emplace_back(from + delta * (at / length), from + delta * ((at + step) / length));
            at += step;
            leftInDash -= step;
            if (leftInDash <= 1e-9) {
                dash = (dash + 1) % patternPx.size();
                leftInDash = std::max(0.5, patternPx[dash]);
            }
        }
    }
    return pieces;
}

void strokePolyline(QPainter& painter, const std::vector<QPointF>& points, const QColor& colour, double widthPx,
                    LineDash dash, const QRegion& region)
{
    if (points.empty())
        return;
    const std::vector<double> pattern = dashPattern(dash);
    if (widthPx <= 1.0) {
        QPen pen(colour, 1);
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::FlatCap);
        if (!pattern.empty())
            pen.setDashPattern(QList<qreal>(pattern.begin(), pattern.end()));
        painter.setPen(pen);
        if (points.size() == 1)
            painter.drawPoint(points.front());
        else if (region.isEmpty() || !pattern.empty())
            // Qt's own dashes run on along the whole line; clipping keeps their phase.
            painter.drawPolyline(points.data(), int(points.size()));
        else
            drawPolylineIn(painter, points, region);
        return;
    }
    std::vector<double> patternPx = pattern;
    for (double& length : patternPx)
        length *= widthPx;
    QPen pen(colour, widthPx);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    if (points.size() == 1) {
        painter.drawPoint(points.front());
        return;
    }
    const std::vector<QLineF> pieces = dashedSegments(points, patternPx);
    if (const std::optional<RasterTarget> target = RasterTarget::of(painter);
        target && painter.testRenderHint(QPainter::Antialiasing)) {
        // Each piece is blended on its own, so the painter's clip alone decides what shows.
        const std::vector<QLineF> large = target->strokePieces(pieces, widthPx, colour);
        if (!large.empty())
            painter.drawLines(large.data(), int(large.size()));
        return;
    }
    if (region.isEmpty()) {
        painter.drawLines(pieces.data(), int(pieces.size()));
        return;
    }
    // The raster engine strokes wide lines in groups whose overlaps blend once; drawing whole groups,
    // counted from the line's first piece, keeps a translucent line's joins as a full paint has them.
    for (std::size_t first = 0; first < pieces.size(); first += kStrokeGroupLines) {
        const std::size_t count = std::min(kStrokeGroupLines, pieces.size() - first);
        const auto group = pieces.begin() + std::ptrdiff_t(first);
        if (std::any_of(group, group + std::ptrdiff_t(count), [&](const QLineF& piece) {
                return region.intersects(segmentBounds(piece.p1(), piece.p2(), widthPx));
            }))
            painter.drawLines(&*group, int(count));
    }
}

} // namespace talvo::canvas
