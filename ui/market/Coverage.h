#pragma once
// The archive coverage of one instrument (`/instruments/{canonical}/coverage`) and the pure
// queries the loaders ask of it. All times here are epoch milliseconds.

#include "ui/market/TimeFrame.h"

#include <QJsonValue>
#include <QString>

#include <limits>
#include <optional>
#include <vector>

namespace talvo::market {

inline constexpr qint64 kDayMs = 86'400'000;
inline constexpr qint64 kNeverMs = std::numeric_limits<qint64>::max();

struct LoadedSpan final {
    qint64 from = 0;
    qint64 to = 0;
    qint64 expiresAt = kNeverMs;
    bool operator==(const LoadedSpan&) const = default;
};

struct MsSpan final {
    qint64 from = 0;
    qint64 to = 0;
    bool operator==(const MsSpan&) const = default;
};

struct Coverage final {
    QString instrument;
    qint64 asOf = 0;
    qint64 receivedAt = 0;
    qint64 historyFrom = 0;
    std::optional<qint64> aMs;
    std::optional<qint64> bMs; // 00:00 UTC of the oldest day in the database; older is archive only
    int maxDays = 31;
    double idleHours = 24;
    std::vector<LoadedSpan> loaded; // by `from`
    // Where the order book's 5-minute and 1-minute data start; none when the answer had no number.
    std::optional<qint64> bookFrom;
    std::optional<qint64> book1mFrom;
    // Whether the answer named each start at all: a named start without a number means the
    // instrument has no such book stored, an unnamed one that the service did not say.
    bool bookFromKnown = false;
    bool book1mFromKnown = false;
};

// Nothing unless the answer is an object with a finite `history_from_ms` and a `b_ms` key that
// holds null or a finite number.
std::optional<Coverage> coverageFromJson(const QJsonValue& answer, qint64 receivedAtMs);

qint64 dayStartMs(qint64 atMs);

// Loaded spans still valid at `nowMs`, cut at the archive boundary and merged.
std::vector<MsSpan> usableSpans(const Coverage& c, qint64 nowMs);
// Stretches between `from` (default the history start) and `to` that only the archive holds.
std::vector<MsSpan> archiveOnlyGaps(const Coverage& c, qint64 nowMs, std::optional<qint64> fromMs = std::nullopt,
                                    std::optional<qint64> toMs = std::nullopt);
// Whether a replay at `atMs` needs no archive load first.
bool replayableAtOnce(const Coverage* c, qint64 nowMs, qint64 atMs);
bool olderThanDatabase(const Coverage* c, qint64 atMs);
// Whole UTC days touched by [from, to).
qint64 daysInRange(qint64 fromMs, qint64 toMs);
// Start of an archive load of at most `maxDays` whole days ending at `edgeMs`, not before `historyFromMs`.
qint64 olderLoadStart(qint64 edgeMs, int maxDays, qint64 historyFromMs);
// How many candles of `tf` one archive load can bring, at most `limit`.
int candlesFittingArchiveLoad(int maxDays, TimeFrame tf, int limit);

} // namespace talvo::market
