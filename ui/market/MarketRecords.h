#pragma once
// The in-memory records the market answers are converted into. Chart times are whole epoch
// seconds; scheduler times (as-of, spans) stay in epoch milliseconds.

#include <QString>

#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace talvo::market {

struct Bar final {
    qint64 time = 0; // period start, epoch s
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    bool synthetic = false; // no exchange data: filled with the previous close
    bool operator==(const Bar&) const = default;
};

struct VolumePoint final {
    qint64 time = 0;
    double value = 0; // base-asset volume
    bool up = false;  // close >= open
    bool operator==(const VolumePoint&) const = default;
};

struct CandleBatch final {
    std::vector<Bar> bars; // oldest first
    std::vector<VolumePoint> volume;
    qint64 asOf = 0; // epoch ms: end of the newest processed minute
    bool lastOpen = false;
};

struct SeriesPoint final {
    qint64 time = 0;
    double value = 0;
    bool operator==(const SeriesPoint&) const = default;
};
// A deque, so that the older points of a page go in front at the cost of the page alone.
using Series = std::deque<SeriesPoint>;

struct FanLine final {
    int age = 0; // 0 current, -1 … -5 made that many view candles earlier
    Series middle;
    Series upper; // channels only
    Series lower;
};

struct SignalPoint final {
    qint64 time = 0;
    int dir = 0; // +1 up, -1 down
    bool operator==(const SignalPoint&) const = default;
};

struct SignalMark final {
    qint64 time = 0; // the signal's minute, epoch s
    int dir = 0;
    bool kept = false;      // stood until its period closed (or until now)
    bool confirmed = false; // a confirmed MFRACTAL turn
    bool operator==(const SignalMark&) const = default;
};

struct ForwardLines final {
    std::vector<int> k;        // leads, ascending
    std::vector<Series> lines; // one per lead, in the order of k
    std::optional<qint64> finalTo;
};

struct IndicatorSeries final {
    QString code;
    Series line; // the value, or a channel's middle
    Series upper;
    Series lower;
    std::optional<FanLine> current;
    std::vector<FanLine> older;            // newest first: -1, -2, …
    std::vector<SignalPoint> signalPoints; // `signals` is taken by Qt
    std::vector<SignalMark> marks;
    std::optional<double> last;
    std::optional<qint64> lastTime;
    std::optional<ForwardLines> fwd; // only in a freshly converted answer
};

struct IndicatorBatch final {
    std::vector<qint64> times; // oldest first, epoch s
    int nReal = 0;             // real candles; the rest is the predicted future
    std::optional<qint64> nowTime;
    qint64 asOf = 0; // epoch ms
    QString mode;
    std::map<QString, IndicatorSeries> codes;
};

// The service's live minute as answered (prices finite; volume may be missing).
struct LiveMinute final {
    qint64 tMs = 0;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    std::optional<double> volume;
};

struct FormingBar final {
    Bar bar;
    double volume = 0;
};

struct Closure final {
    qint64 from = 0; // epoch s
    qint64 to = 0;
    bool operator==(const Closure&) const = default;
};

// An `/orderbook/heatmap` answer as read; what it means per column is the heatmap loader's.
struct HeatmapAnswer final {
    std::vector<qint64> t; // column period starts, epoch ms
    double price0 = 0;
    double step = 0;
    std::vector<std::vector<double>> bid; // per column, one quantity per row
    std::vector<std::vector<double>> ask;
    // At least one column, a finite price0 and a step above 0.
    bool hasData() const { return !t.empty() && step > 0; }
};

} // namespace talvo::market
