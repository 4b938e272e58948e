#pragma once
// What the chart page's status bar and status chip show, derived from the page's data state:
// a pure function of ChartStatusInputs, so every precedence rule is testable without widgets.

#include "ui/market/RetryQueue.h"

#include <QString>

#include <optional>

namespace talvo::status {

// Data counts as delayed when live and older than this.
inline constexpr qint64 kDelayedAfterMs = 180'000;
// An archive load is mentioned only once it has been under way this long.
inline constexpr qint64 kArchiveShownAfterMs = 400;

// The colour of a status dot: connected (up), stale (warn) or offline (down).
enum class DotKind { Connected, Stale, Offline };

// Item 1 of the status bar, in order of precedence.
enum class ConnectionState { Offline, RatePause, Failed, Delayed, Connected };

// The chip over the chart area, in order of precedence.
enum class ChipKind { RatePause, LostRetry, NoFresh, TroubleRetrying, TroubleParked };

struct ChartStatusInputs final {
    bool online = true;
    // The rate-limit pause: none when the gate is open; the whole seconds left while counting
    // down; 0 when the countdown is over but the pause still stands ("resuming…").
    std::optional<int> ratePauseS;
    // The current window's last load failed (the loader's `error`); the store stays on screen.
    bool currentFailed = false;
    std::optional<market::Trouble> loaderTrouble;
    std::optional<market::Trouble> heatmapTrouble;
    bool hasStore = false;
    // The store's `asOf` in epoch ms; 0 or less when the service did not say.
    qint64 asOfMs = 0;
    bool replaying = false;
    // An older page of candles is being loaded.
    bool loadingOlder = false;
    // When the archive load under way was first seen (epoch ms), none without one.
    std::optional<qint64> archiveStartMs;
    std::optional<double> archiveDaysLeft;
    qint64 nowMs = 0;
    // IANA names; an unusable user zone reads as UTC, an unusable or empty exchange zone as none.
    QString userZone = QStringLiteral("UTC");
    QString exchangeZone;

    bool operator==(const ChartStatusInputs&) const = default;
};

struct StatusChip final {
    ChipKind kind = ChipKind::NoFresh;
    DotKind dot = DotKind::Stale;
    QString text;
    QString title; // empty when the chip has none

    bool operator==(const StatusChip&) const = default;
};

// The status bar's items left to right (an absent item is not shown) and the chip.
struct ChartStatus final {
    ConnectionState connection = ConnectionState::Connected;
    DotKind connectionDot = DotKind::Connected;
    QString connectionText;
    std::optional<QString> lastProcessed;
    std::optional<QString> age;
    std::optional<QString> loadingEarlier;
    std::optional<QString> archive;
    QString local;
    QString localTitle;
    std::optional<QString> exchange;
    QString exchangeTitle;
    std::optional<StatusChip> chip;

    bool operator==(const ChartStatus&) const = default;
};

// Live data older than kDelayedAfterMs (or of unknown age) counts as delayed; a replay never does.
bool isDelayed(const ChartStatusInputs& inputs);
// The start of the minute that holds asOf − 1 ms (the last minute the service had processed),
// none when asOf is unknown.
std::optional<qint64> lastProcessedMinuteMs(qint64 asOfMs);
// "retrying" when either retries, else the one that is set.
std::optional<market::Trouble> combinedTrouble(std::optional<market::Trouble> loader,
                                               std::optional<market::Trouble> heatmap);

// The status in the current locale's texts.
ChartStatus deriveChartStatus(const ChartStatusInputs& inputs);

} // namespace talvo::status
