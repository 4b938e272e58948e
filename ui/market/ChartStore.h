#pragma once
// What the chart draws for one instrument and time frame, and the forward lines the chart
// wants. Built and merged by the loading scheduler; plain values.

#include "ui/market/MarketRecords.h"
#include "ui/market/TimeFrame.h"

#include <QString>

#include <deque>
#include <map>
#include <optional>
#include <vector>

namespace talvo::market {

enum class ForwardAt { Target, Forecast };

struct ForwardWant final {
    ForwardAt at = ForwardAt::Target;
    std::vector<int> leads; // ascending
    bool operator==(const ForwardWant&) const = default;
};
using ForwardWants = std::map<QString, ForwardWant>; // by code

// An inclusive range of epoch seconds.
struct SecondsRange final {
    qint64 from = 0;
    qint64 to = 0;
    bool operator==(const SecondsRange&) const = default;
};

// What one code's current window was loaded with.
struct LoadedWindow final {
    qint64 asOf = 0;
    bool future = false;
    int fan = 0;
    int futureLen = 0;
    std::optional<ForwardWant> fwd;
};

struct ForwardState final {
    ForwardAt at = ForwardAt::Target;
    std::vector<int> leads;
    std::map<int, Series> lines; // by lead
    std::vector<SecondsRange> cover;
    std::optional<qint64> finalTime; // epoch s up to which the points are final
};

struct ChartStore final {
    QString key; // canonical|tf
    int epoch = 1;
    // Deques: an older page goes in front at the cost of the page, not of the store.
    std::deque<Bar> bars; // oldest first, no duplicate times
    std::deque<VolumePoint> volume;
    std::map<QString, IndicatorSeries> ind; // without `fwd`
    std::map<QString, LoadedWindow> loaded;
    std::map<QString, std::vector<SecondsRange>> cover;
    std::optional<qint64> windowStart;
    qint64 asOf = 0;
    bool lastOpen = false;
    std::optional<qint64> nowTime;
    std::vector<qint64> future;
    std::optional<std::map<QString, ForwardState>> fwd;
};

// What merges changed in a store since its readers last looked, so that they redo just that.
// Spans are inclusive epoch seconds; an indicator's predictions and fans count as changed with it.
struct StoreChange final {
    bool whole = false;                    // a new store: everything
    std::optional<SecondsRange> bars;      // bars and volume added or replaced
    std::map<QString, SecondsRange> codes; // indicator points added or replaced
    bool future = false;                   // the now time or the future times
    bool forward = false;                  // forward lines

    void addBars(SecondsRange span);
    void addCode(const QString& code, SecondsRange span);
    // Everything `other` changed as well.
    void add(const StoreChange& other);
    bool empty() const { return !whole && !bars && codes.empty() && !future && !forward; }
};

// "BINANCE:BTCUSDT|1h"; an empty canonical when there is no instrument.
QString chartStoreKey(const QString& canonical, TimeFrame tf);

} // namespace talvo::market
