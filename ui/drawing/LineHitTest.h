#pragma once
// Which line lies under the pointer: the distance from the pointer to the few segments of each
// candidate line around it, the nearest within a tolerance winning. Points are logical pixels;
// a point without coordinates is left out.

#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

namespace talvo::drawing {

inline constexpr double kLineHitTolerancePx = 4;

// Distance from p to the segment a–b (a point when a equals b).
double distanceToSegment(QPointF p, QPointF a, QPointF b);

struct HitCandidate final {
    QString key;
    // The sampled points in time order; consecutive ones form the segments, a lone last point
    // counts as a segment of zero length.
    std::vector<std::optional<QPointF>> points;
};

enum class TieRule { LaterWins, FirstWins };

// The key of the nearest candidate within the tolerance.
std::optional<QString> nearestLine(QPointF pointer, const std::vector<HitCandidate>& candidates, TieRule tie,
                                   double tolerancePx = kLineHitTolerancePx);

} // namespace talvo::drawing
