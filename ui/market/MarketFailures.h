#pragma once
// The market failures that callers recognise among request errors: an archive being loaded,
// an archive load too large, an indicator request over the point budget, and a plan without
// forward lines.

#include "ui/net/ApiError.h"

#include <optional>

namespace talvo::market {

struct ArchiveLoading final {
    double daysLeft = 0;
    double daysNeeded = 0;
    std::optional<qint64> from;
    std::optional<qint64> to;
};

struct ArchiveTooLarge final {
    double limitDays = 31;
    double daysNeeded = 0;
    std::optional<qint64> from;
    std::optional<qint64> to;
    std::optional<qint64> b;
};

enum class ForwardLock { Forward, ForwardAnalysis };

// Only a 409 `archive_loading`.
std::optional<ArchiveLoading> archiveLoadingOf(const net::RequestError& error);
// Only a 422 `archive_range_too_large`.
std::optional<ArchiveTooLarge> archiveTooLargeOf(const net::RequestError& error);
// The count of a 422 whose message begins with "<digits> points asked".
std::optional<qint64> pointsAskedOf(const net::RequestError& error);
// A 403 whose details name the feature `forward` or `forward_analysis`.
std::optional<ForwardLock> forwardLockOf(const net::RequestError& error);

} // namespace talvo::market
