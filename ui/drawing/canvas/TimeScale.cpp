/*
 * Holds the sorted, unique times shared by the series, together with the mapping between index and
 * x. The mapping is x = width − (baseIndex + rightOffset − index + 0.5) × barSpacing, so the
 * newest bar's position depends only on the right offset and the spacing. Every setter and gesture
 * goes through clampRightOffset. Its upper limit depends on width and spacing and its lower limit
 * on the count of times, so the offset is re-clamped whenever any of these changes.
 */
#include "ui/drawing/canvas/TimeScale.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace talvo::canvas {

TimeScale::TimeScale(TimeScaleOptions options)
    : m_options(options)
    , m_barSpacing(std::clamp(options.barSpacing, options.minBarSpacing, options.maxBarSpacing))
    , m_rightOffset(options.rightOffset)
{
}

void TimeScale::setOptions(const TimeScaleOptions& options)
{
    m_options = options;
    // std::clamp needs a low bound not above the high one; this raises maxBarSpacing to
    // minBarSpacing when the options invert them.
    m_options.maxBarSpacing = std::max(m_options.minBarSpacing, m_options.maxBarSpacing);
    // Spacing is re-clamped before the offset because the offset's upper limit depends on the
    // spacing.
    setBarSpacing(m_barSpacing);
    setRightOffset(m_rightOffset);
}

void TimeScale::setTimes(std::vector<TimeSec> times)
{
    m_times.assign(times.begin(), times.end());
    // A new count of times moves the lower limit of the offset.
    m_rightOffset = clampRightOffset(m_rightOffset);
}

int TimeScale::mergeTimes(std::span<const TimeSec> sorted)
{
    if (sorted.empty())
        return 0;
    const std::size_t before = m_times.size();
    // A batch newer than every time is appended and one older than every time is prepended;
    // because x depends on baseIndex − index, prepending leaves the newest bar where it was.
    if (m_times.empty() || sorted.front() > m_times.back()) {
        m_times.insert(m_times.end(), sorted.begin(), sorted.end());
    } else if (sorted.back() < m_times.front()) {
        m_times.insert(m_times.begin(), sorted.begin(), sorted.end());
    } else {
        // Only the part of the scale up to the newest merged time can change.
        const auto tail = std::upper_bound(m_times.begin(), m_times.end(), sorted.back());
        const auto prefixSize = std::size_t(std::distance(m_times.begin(), tail));
        std::vector<TimeSec> head;
        head.reserve(prefixSize + sorted.size());
        // Example: times {10, 20, 30, 40} and sorted {20, 25}: the tail starts at 30, and
        // set_union of {10, 20} with {20, 25} keeps one copy of 20 and gives {10, 20, 25}. The
        // prefix is replaced and 1 is returned.
        std::set_union(m_times.begin(), tail, sorted.begin(), sorted.end(), std::back_inserter(head));
        // An unchanged size means every merged time was already present, so the deque is left
        // untouched.
        if (head.size() != prefixSize) {
            m_times.erase(m_times.begin(), tail);
            m_times.insert(m_times.begin(), head.begin(), head.end());
        }
    }
    m_rightOffset = clampRightOffset(m_rightOffset);
    return static_cast<int>(m_times.size() - before);
}

std::optional<int> TimeScale::indexOfTime(TimeSec time) const
{
    const int index = lowerBound(time);
    // lowerBound returns pointCount() for a time past the end, so the bound check comes before the
    // read.
    if (index < pointCount() && m_times[std::size_t(index)] == time)
        return index;
    return std::nullopt;
}

int TimeScale::lowerBound(TimeSec time) const
{
    return static_cast<int>(std::lower_bound(m_times.begin(), m_times.end(), time) - m_times.begin());
}

std::optional<TimeSec> TimeScale::timeAt(int index) const
{
    if (index < 0 || index >= pointCount())
        return std::nullopt;
    return m_times[std::size_t(index)];
}

void TimeScale::setWidth(double widthPx)
{
    m_widthPx = std::max(0.0, widthPx);
    m_rightOffset = clampRightOffset(m_rightOffset);
}

bool TimeScale::setBarSpacing(double spacing)
{
    if (!std::isfinite(spacing))
        return false;
    const double clamped = std::clamp(spacing, m_options.minBarSpacing, m_options.maxBarSpacing);
    // This reports only the spacing change; setRightOffset adds whether the new limits moved the
    // offset.
    const bool changed = clamped != m_barSpacing;
    m_barSpacing = clamped;
    return setRightOffset(m_rightOffset) || changed;
}

bool TimeScale::setRightOffset(double bars)
{
    if (!std::isfinite(bars))
        return false;
    const double clamped = clampRightOffset(bars);
    const bool changed = clamped != m_rightOffset;
    m_rightOffset = clamped;
    return changed;
}

double TimeScale::maxRightOffset() const
{
    // The newest bar stays at least minVisibleBars from the left edge (once there is a width).
    if (m_widthPx <= 0)
        return m_options.maxRightOffset;
    // Example: width 600, spacing 6 and minVisibleBars 2 give 98, which puts the newest bar's
    // centre at 600 − 98.5 × 6 = 9.
    const double byWidth = m_widthPx / m_barSpacing - m_options.minVisibleBars;
    return std::min(m_options.maxRightOffset, byWidth);
}

// Example: 100 times and minVisibleBars 2 give −98, which puts index 0 at width − 1.5 × spacing.
double TimeScale::minRightOffset() const
{
    // The oldest bar stays at least minVisibleBars from the right edge.
    return m_options.minVisibleBars - 1 - baseIndex();
}

double TimeScale::clampRightOffset(double bars) const
{
    const double low = minRightOffset();
    // When the limits cross, the lower one wins.
    return std::max(low, std::min(bars, maxRightOffset()));
}

double TimeScale::indexToX(double index) const
{
    // Example: width 600, spacing 6, 100 times and offset 0 map index 99 to 597, the centre of the
    // rightmost bar slot.
    return m_widthPx - (baseIndex() + m_rightOffset - index + 0.5) * m_barSpacing;
}

double TimeScale::xToIndex(double x) const
{
    return baseIndex() + m_rightOffset + 0.5 - (m_widthPx - x) / m_barSpacing;
}

std::optional<double> TimeScale::timeToX(TimeSec time) const
{
    const auto index = indexOfTime(time);
    if (!index)
        return std::nullopt;
    return indexToX(*index);
}

LogicalRange TimeScale::visibleLogicalRange() const
{
    return {xToIndex(0), xToIndex(m_widthPx)};
}

IndexSpan TimeScale::visibleIndexes() const
{
    if (m_times.empty() || m_widthPx <= 0)
        return {};
    const LogicalRange range = visibleLogicalRange();
    // floor and ceil widen the range to whole indexes and ±1 adds a neighbour on each side; last
    // clamps to −1, so a plot lying wholly left of index 0 gives last below first.
    const double first = std::floor(range.from) - 1;
    const double last = std::ceil(range.to) + 1;
    const double maxIndex = baseIndex();
    return {int(std::clamp(first, 0.0, maxIndex)), int(std::clamp(last, -1.0, maxIndex))};
}

bool TimeScale::scrollByPixels(double dxPx)
{
    // A positive dx lowers the offset: 12 px at spacing 6 moves it 2 bars toward older data.
    return setRightOffset(m_rightOffset - dxPx / m_barSpacing);
}

bool TimeScale::scrollByBars(double bars)
{
    return setRightOffset(m_rightOffset + bars);
}

bool TimeScale::zoomAt(double xPx, double newSpacing)
{
    if (!std::isfinite(newSpacing) || !std::isfinite(xPx))
        return false;
    // The anchor is read at the old spacing, before m_barSpacing changes.
    const double anchorIndex = xToIndex(xPx);
    const double spacing = std::clamp(newSpacing, m_options.minBarSpacing, m_options.maxBarSpacing);
    if (spacing == m_barSpacing)
        return false;
    m_barSpacing = spacing;
    // Solve indexToX(anchorIndex) == xPx for the right offset.
    setRightOffset(anchorIndex - baseIndex() - 0.5 + (m_widthPx - xPx) / m_barSpacing);
    // True whenever the spacing changed, even if clamping kept the anchor from staying put.
    return true;
}

bool TimeScale::reset()
{
    // Spacing comes first so the offset is clamped against the restored spacing.
    const bool spacingChanged = setBarSpacing(m_options.barSpacing);
    return setRightOffset(m_options.rightOffset) || spacingChanged;
}

} // namespace talvo::canvas
