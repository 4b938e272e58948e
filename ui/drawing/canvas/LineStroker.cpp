#include "ui/drawing/canvas/LineStroker.h"

#include <QPainter>

#include <cmath>

namespace talvo::canvas {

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
                    LineDash dash)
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
        else
            painter.drawPolyline(points.data(), int(points.size()));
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
    painter.drawLines(pieces.data(), int(pieces.size()));
}

} // namespace talvo::canvas
