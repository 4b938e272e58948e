/*
 * Generates each instrument's 1-minute history lazily and caches it per seed. historyUpTo extends
 * a random walk from the last cached close, and every bar's randomness is keyed by its minute
 * index through hashUnit, so extending in pieces gives the same bars as one pass. minute and
 * liveMinute read single bars from that cache, and candles folds minutes into periods aligned to
 * whole multiples of the period. Weekend closures and hashed data gaps become flat bars without
 * data. The instrument list is reserved up front so that pointers handed out stay valid.
 */
#include "devservice/MarketData.h"

#include <algorithm>
#include <cmath>

namespace talvo::devservice {

namespace {

// Scrambles the bits of x so that neighbouring inputs give unrelated outputs; hashUnit applies it
// both to the key and to the combined value.
quint64 splitMix(quint64 x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// A standard normal number from a key (Box-Muller over two hashed uniforms).
double hashNormal(quint64 seed, quint64 key)
{
    // Two distinct uniforms come from one key through its even and odd derivatives, and u1 is kept
    // above zero so the logarithm stays finite.
    const double u1 = std::max(hashUnit(seed, key * 2), 1e-12);
    const double u2 = hashUnit(seed, key * 2 + 1);
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

qint64 floorTo(qint64 value, qint64 step)
{
    // Rounds toward negative infinity, unlike plain division. For example, floorTo(-1, 60000) has
    // q 0 and a nonzero remainder on a negative value, so it gives -60000.
    const qint64 q = value / step;
    return (value % step != 0 && value < 0 ? q - 1 : q) * step;
}

// Saturday and Sunday, UTC.
bool isWeekend(qint64 ms)
{
    // 1970-01-01 was a Thursday; Monday is 1.
    const qint64 weekday = (floorTo(ms, kDayMsDev) / kDayMsDev + 3) % 7 + 1;
    // For example, day 2 after the epoch gives (2 + 3) % 7 + 1 = 6, a Saturday.
    return weekday >= 6;
}

// A few stretches without exchange data: on about one day in nine, 30 to 90 minutes from a
// random hour.
bool inDataGap(const InstrumentSpec& spec, qint64 minuteMs)
{
    const qint64 day = floorTo(minuteMs, kDayMsDev) / kDayMsDev;
    // A day always hashes the same way, so whether it has a gap never changes between calls.
    if (hashUnit(spec.seed ^ 0xD47A, quint64(day)) >= 0.11)
        return false;
    // The start hour runs from 0 to 21 and the length from 30 to 89 minutes, so a gap ends by
    // 22:29 and never crosses into the next day.
    const qint64 start = day * kDayMsDev + qint64(hashUnit(spec.seed ^ 0x51A7, quint64(day)) * 22) * 3'600'000;
    const qint64 length = (30 + qint64(hashUnit(spec.seed ^ 0x1E57, quint64(day)) * 60)) * kMinuteMs;
    return minuteMs >= start && minuteMs < start + length;
}

} // namespace

double hashUnit(quint64 seed, quint64 key)
{
    // Keeps the top 53 bits of the mixed value and scales them into [0, 1).
    return double(splitMix(seed * 0x2545F4914F6CDD1DULL ^ splitMix(key)) >> 11) / 9007199254740992.0;
}

std::vector<InstrumentSpec> defaultInstruments()
{
    std::vector<InstrumentSpec> list;
    list.push_back({"BINANCE:BTCUSDT", "BTCUSDT", "BINANCE", "BTC", "USDT", "active", 2, 64000, 0.0009, 12, 101,
                    std::nullopt, false});
    list.push_back({"BINANCE:ETHUSDT", "ETHUSDT", "BINANCE", "ETH", "USDT", "active", 2, 3200, 0.0011, 180, 202,
                    std::nullopt, false});
    list.push_back({"BINANCEF:BTCUSDT.P", "BTCUSDT.P", "BINANCE_USDM", "BTC", "USDT", "active", 1, 64050, 0.0010, 40,
                    303, std::nullopt, false});
    list.push_back({"BINANCE:SOLUSDT", "SOLUSDT", "BINANCE", "SOL", "USDT", "paused", 3, 145, 0.0014, 900, 404,
                    QStringLiteral("America/New_York"), true});
    list.push_back({"BINANCE:LUNAUSDT", "LUNAUSDT", "BINANCE", "LUNA", "USDT", "retired", 4, 0.45, 0.0020, 50000, 505,
                    std::nullopt, false});
    // A market with no book at all, and one that collects a book but has none stored.
    list[3].book = false;
    // Index 3 is the SOL listing and index 4 the LUNA listing pushed above.
    list[4].bookStored = false;
    return list;
}

MarketData::MarketData(qint64 historyFromMs)
    : m_historyFromMs(floorTo(historyFromMs, kDayMsDev))
    , m_instruments(defaultInstruments())
{
    // Reserving kMaxInstruments means addInstrument's push_back never reallocates, so pointers
    // from instrument, changeableInstrument and addInstrument stay valid.
    m_instruments.reserve(kMaxInstruments);
}

InstrumentSpec* MarketData::changeableInstrument(const QString& canonical)
{
    for (InstrumentSpec& listing : m_instruments) {
        if (listing.canonical == canonical)
            return &listing;
    }
    return nullptr;
}

const InstrumentSpec* MarketData::addInstrument(InstrumentSpec listing)
{
    // Refuses both a full set, so the reserved capacity is never exceeded, and a canonical name
    // that is already listed.
    if (m_instruments.size() >= kMaxInstruments || instrument(listing.canonical))
        return nullptr;
    m_instruments.push_back(std::move(listing));
    return &m_instruments.back();
}

const InstrumentSpec* MarketData::instrument(const QString& canonical) const
{
    for (const InstrumentSpec& spec : m_instruments) {
        if (spec.canonical == canonical)
            return &spec;
    }
    return nullptr;
}

const std::vector<Candle>& MarketData::historyUpTo(const InstrumentSpec& spec, qint64 untilMs)
{
    // Histories are keyed by seed, so instruments with the same seed read one shared cached walk.
    std::vector<Candle>& history = m_history[spec.seed];
    // Counts the minutes that start before untilMs, rounding up. With untilMs 90 seconds past the
    // history start, (90000 + 59999) / 60000 gives 2.
    const qint64 wanted = std::max<qint64>(0, (untilMs - m_historyFromMs + kMinuteMs - 1) / kMinuteMs);
    if (qint64(history.size()) >= wanted)
        return history;
    history.reserve(size_t(wanted));
    // Resuming from the cached last close lets a later extension join the walk without a jump.
    double price = history.empty() ? spec.startPrice : history.back().close;
    // Volatility clusters: a slowly wandering multiplier around 1.
    for (qint64 i = qint64(history.size()); i < wanted; ++i) {
        const qint64 tMs = m_historyFromMs + i * kMinuteMs;
        // Four keys per minute give the return, the two wicks and the activity each their own
        // normal draw.
        const quint64 key = quint64(i) * 4;
        if ((spec.weekendClosures && isWeekend(tMs)) || inDataGap(spec, tMs)) {
            // A closed or gap minute repeats the last price with zero volume and hasData false,
            // and price carries unchanged into the next minute.
            history.push_back(Candle{tMs, price, price, price, price, 0, false});
            continue;
        }
        const double hour = double(i) / 60.0;
        // The sine term stays in [0, 1], so regime stays in [0.75, 1.25] and drifts over days of
        // minutes.
        const double regime = 0.75 + 0.5 * (0.5 + 0.5 * std::sin(hour / 37.0 + double(spec.seed)));
        const double sigma = spec.minuteVolatility * regime;
        // A weak pull back to the start price keeps months of walk in a plausible band.
        const double drift = -0.00002 * std::log(price / spec.startPrice);
        const double ret = drift + sigma * hashNormal(spec.seed, key);
        const double open = price;
        const double close = open * std::exp(ret);
        const double wickUp = std::abs(hashNormal(spec.seed, key + 1)) * sigma * 0.6;
        const double wickDown = std::abs(hashNormal(spec.seed, key + 2)) * sigma * 0.6;
        const double high = std::max(open, close) * (1 + wickUp);
        const double low = std::min(open, close) * (1 - wickDown);
        // Volume grows with the size of the move relative to sigma and is scaled by a log-normal
        // factor.
        const double activity = std::exp(0.5 * hashNormal(spec.seed, key + 3)) * (1 + 3 * std::abs(ret) / sigma);
        history.push_back(Candle{tMs, open, high, low, close, spec.baseVolume * activity * 0.5, true});
        price = close;
    }
    return history;
}

std::optional<Candle> MarketData::minute(const InstrumentSpec& spec, qint64 minuteMs)
{
    const qint64 start = floorTo(minuteMs, kMinuteMs);
    if (start < m_historyFromMs)
        return std::nullopt;
    // Asking for history up to the end of this minute guarantees that the index read below exists.
    const auto& history = historyUpTo(spec, start + kMinuteMs);
    return history[size_t((start - m_historyFromMs) / kMinuteMs)];
}

std::optional<Candle> MarketData::liveMinute(const InstrumentSpec& spec, qint64 nowMs)
{
    auto full = minute(spec, nowMs);
    if (!full)
        return std::nullopt;
    // The minute as far as it has got: the close moves from the open toward the final close.
    const double progress = double(nowMs - full->tMs) / double(kMinuteMs);
    Candle live = *full;
    live.close = full->open + (full->close - full->open) * progress;
    // The wicks grow with the same progress but never sit inside the open and the current close.
    live.high = std::max({live.open, live.close, full->open + (full->high - full->open) * progress});
    live.low = std::min({live.open, live.close, full->open + (full->low - full->open) * progress});
    live.volume = full->volume * progress;
    return live;
}

std::vector<Candle> MarketData::candles(const InstrumentSpec& spec, int periodMinutes, qint64 asOfMs, qint64 endMs,
                                        int count)
{
    // A periodMinutes below 1 counts as 1.
    const qint64 period = qint64(std::max(1, periodMinutes)) * kMinuteMs;
    // limit is the start of the minute holding asOfMs unless endMs is earlier, so that minute is
    // excluded. A limit at or before the history start yields no candles.
    const qint64 limit = std::min(floorTo(asOfMs, kMinuteMs), endMs);
    if (count <= 0 || limit <= m_historyFromMs)
        return {};
    // This is the period holding the last minute before limit. With 5-minute periods and limit
    // 10:07, lastPeriod is 10:05.
    const qint64 lastPeriod = floorTo(limit - 1, period);
    // Goes back count − 1 periods but not before the period that holds the history start.
    const qint64 firstPeriod = std::max(lastPeriod - qint64(count - 1) * period, floorTo(m_historyFromMs, period));
    const auto& history = historyUpTo(spec, limit);

    std::vector<Candle> result;
    result.reserve(size_t((lastPeriod - firstPeriod) / period + 1));
    // The first period may begin before the history does, so reading starts at the history's first
    // minute.
    const qint64 firstMinute = std::max(firstPeriod, m_historyFromMs);
    for (qint64 index = (firstMinute - m_historyFromMs) / kMinuteMs; index < qint64(history.size()); ++index) {
        const Candle& minute = history[size_t(index)];
        // historyUpTo rounds up, so an endMs inside a minute can leave a minute at or past limit
        // in the cache; the loop stops there.
        if (minute.tMs >= limit)
            break;
        const qint64 start = floorTo(minute.tMs, period);
        // Each period's first minute opens its candle even without data, so every period in range
        // appears in the result.
        if (result.empty() || result.back().tMs != start) {
            Candle candle = minute;
            candle.tMs = start;
            result.push_back(candle);
            continue;
        }
        Candle& candle = result.back();
        // A minute without data adds nothing to a period that is already open.
        if (!minute.hasData)
            continue;
        if (!candle.hasData) { // the period's first traded minute sets its open
            candle = minute;
            candle.tMs = start;
            continue;
        }
        candle.high = std::max(candle.high, minute.high);
        candle.low = std::min(candle.low, minute.low);
        candle.close = minute.close;
        candle.volume += minute.volume;
    }
    return result;
}

} // namespace talvo::devservice
