/*
 * Holds a pane's value range, either fed by autoscale or set by setFixedRange and scaleBy, and
 * widens it by the top and bottom margins into a padded range covering the whole height. valueToY,
 * yToValue and ticks all map through that padded range and the height from setHeight.
 */
#include "ui/drawing/canvas/PriceScale.h"

#include <algorithm>
#include <cmath>

namespace talvo::canvas {

namespace {

// A flat range (one value) still needs a height to map onto.
ValueRange widenFlat(ValueRange range)
{
    if (range.max > range.min)
        return range;
    // Pads by 1% of the value, at least 1e-9: a flat range at 50 becomes 49.5 to 50.5.
    const double pad = std::max(std::abs(range.min) * 0.01, 1e-9);
    return {range.min - pad, range.max + pad};
}

double niceStep(double rawStep)
{
    // The power of ten at or below rawStep; for 3.7 that is 1, and 5 is the first step reaching
    // 3.7.
    const double magnitude = std::pow(10.0, std::floor(std::log10(rawStep)));
    for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (factor * magnitude >= rawStep)
            return factor * magnitude;
    }
    return 10 * magnitude;
}

} // namespace

PriceScale::PriceScale() = default;

void PriceScale::setMargins(double top, double bottom)
{
    m_topMargin = std::clamp(std::isfinite(top) ? top : 0.0, 0.0, 0.95);
    // Capped so both margins together stay at or below 0.95.
    m_bottomMargin = std::clamp(std::isfinite(bottom) ? bottom : 0.0, 0.0, 0.95 - m_topMargin);
}

void PriceScale::setFixedRange(ValueRange range)
{
    if (!std::isfinite(range.min) || !std::isfinite(range.max) || range.isEmpty())
        return;
    m_autoScale = false;
    m_range = widenFlat(range);
}

void PriceScale::applyAutoRange(std::optional<ValueRange> range)
{
    if (!m_autoScale || !range || range->isEmpty())
        return;
    m_range = widenFlat(*range);
}

ValueRange PriceScale::paddedRange() const
{
    const double inner = std::max(1e-9, 1.0 - m_topMargin - m_bottomMargin);
    const double perShare = (m_range.max - m_range.min) / inner;
    // Margins 0.1 and 0.1 around 0 to 80 give inner 0.8, perShare 100, so -10 to 90.
    return {m_range.min - m_bottomMargin * perShare, m_range.max + m_topMargin * perShare};
}

double PriceScale::valueToY(double value) const
{
    const ValueRange padded = paddedRange();
    // y is 0 at padded.max and grows downward; with height 0 every value maps to 0.
    return (padded.max - value) / (padded.max - padded.min) * m_heightPx;
}

double PriceScale::yToValue(double y) const
{
    const ValueRange padded = paddedRange();
    if (m_heightPx <= 0)
        return padded.max;
    return padded.max - y / m_heightPx * (padded.max - padded.min);
}

void PriceScale::scaleBy(double factor)
{
    if (!std::isfinite(factor) || factor <= 0)
        return;
    const double middle = (m_range.min + m_range.max) / 2;
    const double half = (m_range.max - m_range.min) / 2 * std::clamp(factor, 0.01, 100.0);
    m_autoScale = false;
    m_range = widenFlat({middle - half, middle + half});
}

std::vector<double> PriceScale::ticks(double minSpacingPx) const
{
    std::vector<double> values;
    if (m_heightPx <= 0 || minSpacingPx <= 0)
        return values;
    const ValueRange padded = paddedRange();
    const double span = padded.max - padded.min;
    // Span 100 over 400 px with 30 px spacing gives a raw step of 7.5, rounded up to 10.
    const double step = niceStep(span * minSpacingPx / m_heightPx);
    if (!std::isfinite(step) || step <= 0)
        return values;
    const double first = std::ceil(padded.min / step);
    // Counting steps (not adding them up) keeps tick values exact and the loop finite.
    for (int i = 0; i < 1000; ++i) {
        const double value = (first + i) * step;
        if (value > padded.max)
            break;
        // A tick within a billionth of a step of zero becomes exactly 0, so it never formats as a
        // tiny or negative value.
        values.push_back(std::abs(value) < step * 1e-9 ? 0.0 : value);
    }
    return values;
}

void PriceScale::setPrecision(int decimals)
{
    m_precision = std::clamp(decimals, 0, 12);
}

QString PriceScale::format(double value) const
{
    if (m_formatter)
        return m_formatter(value);
    return QString::number(value, 'f', m_precision);
}

} // namespace talvo::canvas
