/*
 * Finds the line under the pointer by measuring the distance from the pointer to each candidate's
 * polyline and keeping the nearest one within the tolerance. nearestLine calls candidateDistance
 * once per candidate, which takes the smallest distanceToSegment over each present point and the
 * point after it.
 */
#include "ui/drawing/LineHitTest.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace talvo::drawing {

double distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double lengthSquared = QPointF::dotProduct(ab, ab);
    if (lengthSquared <= 0)
        return std::hypot(p.x() - a.x(), p.y() - a.y());
    // t is p's projection onto a–b as a share of its length, clamped so the nearest point stays on
    // the segment; with a=(0,0), b=(10,0), p=(15,3), t=1.5 becomes 1, nearest is (10,0) and the
    // distance is hypot(5,3)≈5.83.
    const double t = std::clamp(QPointF::dotProduct(p - a, ab) / lengthSquared, 0.0, 1.0);
    const QPointF nearest = a + t * ab;
    return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

namespace {

double candidateDistance(QPointF pointer, const HitCandidate& candidate)
{
    // Starting at infinity means a candidate with no points, or only gaps, never passes a finite
    // tolerance.
    double best = std::numeric_limits<double>::infinity();
    const auto& points = candidate.points;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!points[i])
            continue;
        const bool hasNext = i + 1 < points.size() && points[i + 1];
        const QPointF end = hasNext ? *points[i + 1] : *points[i];
        // A point followed by a gap still counts alone, like the last one.
        best = std::min(best, distanceToSegment(pointer, *points[i], end));
    }
    return best;
}

} // namespace

std::optional<QString> nearestLine(QPointF pointer, const std::vector<HitCandidate>& candidates, TieRule tie,
                                   double tolerancePx)
{
    std::optional<QString> winner;
    double best = std::numeric_limits<double>::infinity();
    for (const HitCandidate& candidate : candidates) {
        const double distance = candidateDistance(pointer, candidate);
        if (distance > tolerancePx)
            continue;
        // LaterWins uses <= so an equally near later candidate replaces the earlier one, while
        // FirstWins keeps the earliest; with no candidate in tolerance the result stays empty.
        const bool better = tie == TieRule::LaterWins ? distance <= best : distance < best;
        if (better) {
            best = distance;
            winner = candidate.key;
        }
    }
    return winner;
}

} // namespace talvo::drawing
