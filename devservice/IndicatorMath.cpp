/*
 * Computes indicator series over candle data: every function returns a vector as long as its
 * input, with NaN where no value exists, so results combine index by index. Smoothers and
 * oscillators take any double series such as closes or medians, range measures read the candles
 * directly, and the element-wise helpers build channel lines from two series.
 */
#include "devservice/IndicatorMath.h"

#include <algorithm>
#include <cmath>

namespace talvo::devservice::math {

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

} // namespace

std::vector<double> closes(const std::vector<Candle>& bars)
{
    std::vector<double> out;
    out.reserve(bars.size());
    for (const Candle& bar : bars)
        out.push_back(bar.close);
    return out;
}

std::vector<double> medians(const std::vector<Candle>& bars)
{
    std::vector<double> out;
    out.reserve(bars.size());
    for (const Candle& bar : bars)
        out.push_back((bar.high + bar.low) / 2);
    return out;
}

// alpha = 2 / (length + 1), length below 1 counting as 1; the state starts at the first non-NaN
// value, and NaN inputs give NaN output while the state carries on. E.g. length 3 (alpha 0.5) over
// 10, 12 gives 10, 11.
std::vector<double> ema(const std::vector<double>& values, int length)
{
    const double alpha = 2.0 / (std::max(1, length) + 1);
    std::vector<double> out(values.size(), kNan);
    double state = kNan;
    for (size_t i = 0; i < values.size(); ++i) {
        if (std::isnan(values[i]))
            continue;
        state = std::isnan(state) ? values[i] : state + alpha * (values[i] - state);
        out[i] = state;
    }
    return out;
}

// The second pass skips the NaN entries of the first, so the output is NaN exactly where the input
// was.
std::vector<double> dema(const std::vector<double>& values, int length)
{
    const std::vector<double> first = ema(values, length);
    const std::vector<double> second = ema(first, length);
    std::vector<double> out(values.size(), kNan);
    for (size_t i = 0; i < values.size(); ++i)
        out[i] = 2 * first[i] - second[i];
    return out;
}

// The newest value weighs length, the one before length − 1, and so on; NaN values and positions
// before the series start drop out with their weights. E.g. length 3 over 1, 2, 3 gives (3·3 + 2·2
// + 1·1) / 6 ≈ 2.33 at the third point.
std::vector<double> wma(const std::vector<double>& values, int length)
{
    length = std::max(1, length);
    std::vector<double> out(values.size(), kNan);
    for (size_t i = 0; i < values.size(); ++i) {
        double sum = 0;
        double weights = 0;
        for (int k = 0; k < length && size_t(k) <= i; ++k) {
            const double value = values[i - size_t(k)];
            if (std::isnan(value))
                continue;
            sum += value * (length - k);
            weights += length - k;
        }
        if (weights > 0)
            out[i] = sum / weights;
    }
    return out;
}

// Smooths 2·WMA(length / 2) − WMA(length) by a WMA over floor(√length) points; length 9 uses 4, 9
// and 3.
std::vector<double> hma(const std::vector<double>& values, int length)
{
    const std::vector<double> half = wma(values, std::max(1, length / 2));
    const std::vector<double> full = wma(values, length);
    std::vector<double> raw(values.size(), kNan);
    for (size_t i = 0; i < values.size(); ++i)
        raw[i] = 2 * half[i] - full[i];
    return wma(raw, std::max(1, int(std::sqrt(double(length)))));
}

// Gains and losses are smoothed as x += (value − x) / length from 0, and the result is the gain's
// share of both, 50 when both are zero. Index 0 and steps touching NaN stay NaN while the
// smoothing carries on; the first valid step gives 100 on a rise and 0 on a fall.
std::vector<double> rsi(const std::vector<double>& values, int length)
{
    length = std::max(1, length);
    std::vector<double> out(values.size(), kNan);
    double gain = 0;
    double loss = 0;
    for (size_t i = 1; i < values.size(); ++i) {
        if (std::isnan(values[i]) || std::isnan(values[i - 1]))
            continue;
        const double change = values[i] - values[i - 1];
        gain += (std::max(change, 0.0) - gain) / length;
        loss += (std::max(-change, 0.0) - loss) / length;
        out[i] = gain + loss > 0 ? 100 * gain / (gain + loss) : 50;
    }
    return out;
}

// Place of the current value between the lowest and highest non-NaN values of the last length
// points: 0 at the low, 100 at the high, 50 when they are equal, NaN when the current value is
// NaN.
std::vector<double> stochastic(const std::vector<double>& values, int length)
{
    length = std::max(1, length);
    std::vector<double> out(values.size(), kNan);
    for (size_t i = 0; i < values.size(); ++i) {
        double low = INFINITY;
        double high = -INFINITY;
        for (int k = 0; k < length && size_t(k) <= i; ++k) {
            const double value = values[i - size_t(k)];
            if (std::isnan(value))
                continue;
            low = std::min(low, value);
            high = std::max(high, value);
        }
        if (!std::isnan(values[i]) && high >= low)
            out[i] = high > low ? 100 * (values[i] - low) / (high - low) : 50;
    }
    return out;
}

// E.g. 110 against 100 length points back gives 10; the first length entries stay NaN.
std::vector<double> momentum(const std::vector<double>& values, int length)
{
    std::vector<double> out(values.size(), kNan);
    for (size_t i = size_t(std::max(1, length)); i < values.size(); ++i)
        out[i] = 100 * (values[i] - values[i - size_t(length)]) / values[i - size_t(length)];
    return out;
}

// True range is the largest of high − low and the distances of high and low from the previous
// close; the first bar has no previous one and uses its own close.
std::vector<double> atr(const std::vector<Candle>& bars, int length)
{
    std::vector<double> ranges(bars.size(), kNan);
    for (size_t i = 0; i < bars.size(); ++i) {
        const double previous = i > 0 ? bars[i - 1].close : bars[i].close;
        ranges[i] =
            std::max({bars[i].high - bars[i].low, std::abs(bars[i].high - previous), std::abs(bars[i].low - previous)});
    }
    return ema(ranges, length);
}

// Looks back over at most length bars, fewer at the series start; lowest mirrors this with lows.
std::vector<double> highest(const std::vector<Candle>& bars, int length)
{
    std::vector<double> out(bars.size(), kNan);
    for (size_t i = 0; i < bars.size(); ++i) {
        double high = -INFINITY;
        for (int k = 0; k < length && size_t(k) <= i; ++k)
            high = std::max(high, bars[i - size_t(k)].high);
        out[i] = high;
    }
    return out;
}

std::vector<double> lowest(const std::vector<Candle>& bars, int length)
{
    std::vector<double> out(bars.size(), kNan);
    for (size_t i = 0; i < bars.size(); ++i) {
        double low = INFINITY;
        for (int k = 0; k < length && size_t(k) <= i; ++k)
            low = std::min(low, bars[i - size_t(k)].low);
        out[i] = low;
    }
    return out;
}

// Element-wise, sized by `upper`, so `lower` must be at least as long; offset keeps the same rule
// for `by`.
std::vector<double> middle(const std::vector<double>& upper, const std::vector<double>& lower)
{
    std::vector<double> out(upper.size(), kNan);
    for (size_t i = 0; i < upper.size(); ++i)
        out[i] = (upper[i] + lower[i]) / 2;
    return out;
}

std::vector<double> offset(const std::vector<double>& base, const std::vector<double>& by, double factor)
{
    std::vector<double> out(base.size(), kNan);
    for (size_t i = 0; i < base.size(); ++i)
        out[i] = base[i] + factor * by[i];
    return out;
}

// The close's distance from its EMA in units of twice the ATR, squeezed by tanh: one ATR above
// gives 100·tanh(0.5) ≈ 46, two give ≈ 76; NaN where the ATR is not positive.
std::vector<double> signedDeviation(const std::vector<Candle>& bars, int length)
{
    const std::vector<double> average = ema(closes(bars), length);
    const std::vector<double> range = atr(bars, length);
    std::vector<double> out(bars.size(), kNan);
    for (size_t i = 0; i < bars.size(); ++i) {
        if (range[i] > 0)
            out[i] = 100 * std::tanh((bars[i].close - average[i]) / (2 * range[i]));
    }
    return out;
}

} // namespace talvo::devservice::math
