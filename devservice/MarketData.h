#pragma once
// The substitute service's synthetic market: a few instruments, each with a seeded random walk
// of 1-minute bars from a fixed start up to the wall clock, aggregated into UTC-aligned periods.
// Deterministic: the same minute always has the same bar.

#include <QString>

#include <optional>
#include <unordered_map>
#include <vector>

namespace talvo::devservice {

inline constexpr qint64 kMinuteMs = 60'000;
inline constexpr qint64 kDayMsDev = 86'400'000;

struct InstrumentSpec final {
    QString canonical;
    QString symbol;
    QString source;
    QString base;
    QString quote;
    QString status;
    int priceDecimals = 2;
    double startPrice = 100;
    double minuteVolatility = 0.0008; // standard deviation of one minute's log return
    double baseVolume = 10;           // typical base-asset volume of one minute
    quint64 seed = 1;
    std::optional<QString> displayTz;
    bool weekendClosures = false; // the market closes over weekends (calendar and flat bars)
    bool book = true;             // collects the order book
    bool bookStored = true;       // has order-book data stored (coverage says null otherwise)
};

struct Candle final {
    qint64 tMs = 0;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    double volume = 0;
    bool hasData = true;
};

// A uniform number in [0, 1) from a key: the same key, the same number.
double hashUnit(quint64 seed, quint64 key);

class MarketData final {
public:
    // History starts at `historyFromMs` (aligned to a UTC day).
    explicit MarketData(qint64 historyFromMs);

    qint64 historyFromMs() const { return m_historyFromMs; }
    const std::vector<InstrumentSpec>& instruments() const { return m_instruments; }
    const InstrumentSpec* instrument(const QString& canonical) const;
    // The instrument to change in place (the administration's pause, book and zone).
    InstrumentSpec* changeableInstrument(const QString& canonical);
    // Adds an instrument; none when the canonical name is taken or the set is full. Instruments
    // never move in memory, so an export may keep its reference.
    const InstrumentSpec* addInstrument(InstrumentSpec listing);
    static constexpr std::size_t kMaxInstruments = 256;

    // The processed minutes before `asOfMs` aggregated into periods of `periodMinutes`: the
    // `count` newest periods that start before `endMs` (and before `asOfMs`), oldest first.
    // The newest may be incomplete.
    std::vector<Candle> candles(const InstrumentSpec& spec, int periodMinutes, qint64 asOfMs, qint64 endMs, int count);
    // The 1-minute bar of the minute starting at `minuteMs` (nothing before the history).
    std::optional<Candle> minute(const InstrumentSpec& spec, qint64 minuteMs);
    // The live minute holding `nowMs`: the minute's bar as far as `nowMs` has got into it.
    std::optional<Candle> liveMinute(const InstrumentSpec& spec, qint64 nowMs);

private:
    const std::vector<Candle>& historyUpTo(const InstrumentSpec& spec, qint64 untilMs);

    qint64 m_historyFromMs;
    std::vector<InstrumentSpec> m_instruments;
    std::unordered_map<quint64, std::vector<Candle>> m_history; // by seed
};

// The default instrument set.
std::vector<InstrumentSpec> defaultInstruments();

} // namespace talvo::devservice
