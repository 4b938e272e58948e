#include "devservice/MarketBook.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace talvo::devservice {

namespace {

// A step of 1, 2 or 5 times a power of ten near `raw`.
double niceStep(double raw)
{
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double scaled = raw / power;
    return (scaled < 1.5 ? 1 : scaled < 3.5 ? 2 : 5) * power;
}

} // namespace

QJsonObject orderBookHeatmap(const InstrumentSpec& spec, const std::vector<Candle>& candles)
{
    if (candles.empty())
        return QJsonObject{
            {"t", QJsonArray()}, {"price0", 0}, {"step", 0}, {"bid", QJsonArray()}, {"ask", QJsonArray()}};
    double low = candles.front().low;
    double high = candles.front().high;
    for (const Candle& candle : candles) {
        low = std::min(low, candle.low);
        high = std::max(high, candle.high);
    }
    const double pad = (high - low) * 0.1 + high * 0.002;
    const double step = niceStep(std::max((high - low + 2 * pad) / 80, high * 1e-6));
    const double price0 = std::floor((low - pad) / step) * step;
    const int rows = int(std::ceil((high + pad - price0) / step)) + 1;

    QJsonArray t, bids, asks;
    for (const Candle& candle : candles) {
        QJsonArray bid, ask;
        for (int r = 0; r < rows; ++r) {
            const double price = price0 + (r + 0.5) * step;
            const double distance = std::abs(price - candle.close) / step;
            const double noise = 0.4 + hashUnit(spec.seed ^ 0xB00C, quint64(candle.tMs / kMinuteMs) * 997 + quint64(r));
            const double wall = hashUnit(spec.seed ^ 0x3A11, quint64(r)) < 0.06 ? 4 : 1; // a few resting walls
            const double quantity = spec.baseVolume * 8 * std::exp(-distance / 6) * noise * wall;
            const double rounded = std::round(quantity * 1000) / 1000;
            bid.append(price < candle.close && rounded > 0 ? rounded : 0);
            ask.append(price >= candle.close && rounded > 0 ? rounded : 0);
        }
        t.append(candle.tMs);
        bids.append(bid);
        asks.append(ask);
    }
    return QJsonObject{{"t", t}, {"price0", price0}, {"step", step}, {"bid", bids}, {"ask", asks}};
}

} // namespace talvo::devservice
