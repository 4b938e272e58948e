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
    const double pad = std::max(std::abs(range.min) * 0.01, 1e-9);
    return {range.min - pad, range.max + pad};
}

double niceStep(double rawStep)
{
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
    topMargin_ = std::clamp(std::isfinite(top) ? top : 0.0, 0.0, 0.95);
    bottomMargin_ = std::clamp(std::isfinite(bottom) ? bottom : 0.0, 0.0, 0.95 - topMargin_);
}

void PriceScale::setFixedRange(ValueRange range)
{
    if (!std::isfinite(range.min) || !std::isfinite(range.max) || range.isEmpty())
        return;
    autoScale_ = false;
    range_ = widenFlat(range);
}

void PriceScale::applyAutoRange(std::optional<ValueRange> range)
{
    if (!autoScale_ || !range || range->isEmpty())
        return;
    range_ = widenFlat(*range);
}

ValueRange PriceScale::paddedRange() const
{
    const double inner = std::max(1e-9, 1.0 - topMargin_ - bottomMargin_);
    const double perShare = (range_.max - range_.min) / inner;
    return {range_.min - bottomMargin_ * perShare, range_.max + topMargin_ * perShare};
}

double PriceScale::valueToY(double value) const
{
    const ValueRange padded = paddedRange();
    return (padded.max - value) / (padded.max - padded.min) * heightPx_;
}

double PriceScale::yToValue(double y) const
{
    const ValueRange padded = paddedRange();
    if (heightPx_ <= 0)
        return padded.max;
    return padded.max - y / heightPx_ * (padded.max - padded.min);
}

void PriceScale::scaleBy(double factor)
{
    if (!std::isfinite(factor) || factor <= 0)
        return;
    const double middle = (range_.min + range_.max) / 2;
    const double half = (range_.max - range_.min) / 2 * std::clamp(factor, 0.01, 100.0);
    autoScale_ = false;
    range_ = widenFlat({middle - half, middle + half});
}

std::vector<double> PriceScale::ticks(double minSpacingPx) const
{
    std::vector<double> values;
    if (heightPx_ <= 0 || minSpacingPx <= 0)
        return values;
    const ValueRange padded = paddedRange();
    const double span = padded.max - padded.min;
    const double step = niceStep(span * minSpacingPx / heightPx_);
    if (!std::isfinite(step) || step <= 0)
        return values;
    const double first = std::ceil(padded.min / step);
    // Counting steps (not adding them up) keeps tick values exact and the loop finite.
    for (int i = 0; i < 1000; ++i) {
        const double value = (first + i) * step;
        if (value > padded.max)
            break;
        values.push_back(std::abs(value) < step * 1e-9 ? 0.0 : value);
    }
    return values;
}

void PriceScale::setPrecision(int decimals)
{
    precision_ = std::clamp(decimals, 0, 12);
}

QString PriceScale::format(double value) const
{
    if (formatter_)
        return formatter_(value);
    return QString::number(value, 'f', precision_);
}

} // namespace talvo::canvas
