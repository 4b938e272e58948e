#pragma once
// Calendar periods of an export (a UTC quarter such as 2026-Q3 or a month such as 2026-07), the
// years and periods the wizard offers for an instrument's history and the plan's days, and the
// window the 1-minute order book is still kept for. Pure functions over epoch milliseconds.

#include <QString>

#include <optional>
#include <vector>

namespace talvo::exports {

inline constexpr qint64 kDayMs = 86'400'000;
// How long the 1-minute book is assumed to be kept when the coverage does not say.
inline constexpr int kBook1mAssumedDays = 30;

enum class PeriodLength { Quarter, Month };

struct PeriodRange final {
    qint64 startMs = 0;
    qint64 endMs = 0; // exclusive
    bool operator==(const PeriodRange&) const = default;
};

// The range of "2026-Q3" or "2026-07"; none for anything else.
std::optional<PeriodRange> periodRange(const QString& code);
QString periodCode(PeriodLength length, int year, int number);
int periodsPerYear(PeriodLength length);
PeriodRange periodRangeOf(PeriodLength length, int year, int number);

// What bounds the offer: the wizard's fixed now, where the history starts (for the order book
// the later of that and the book's start) and, with view days, the oldest start allowed.
struct OfferBounds final {
    qint64 nowMs = 0;
    qint64 historyFromMs = 0;
    std::optional<qint64> lowerBoundMs;
    bool nothing = false; // the instrument collects a book but has none stored
};

// The bounds for an instrument's history, its book start (for the order book) and the plan's days.
OfferBounds offerBounds(qint64 nowMs, qint64 historyFromMs, std::optional<qint64> bookFromMs, bool bookKnownNull,
                        std::optional<int> viewDays);

bool isOffered(const OfferBounds& bounds, PeriodLength length, int year, int number);
// Years with at least one offered period, newest first.
std::vector<int> offeredYears(const OfferBounds& bounds, PeriodLength length);
// The offered period numbers of a year, ascending.
std::vector<int> offeredPeriods(const OfferBounds& bounds, PeriodLength length, int year);

struct PeriodChoice final {
    int year = 0;
    std::optional<int> number; // none: no period offered that year
};
// The user's year while it is listed, else the newest listed (else now's year); the user's period
// while it is offered in that year, else the newest offered.
PeriodChoice choosePeriod(const OfferBounds& bounds, PeriodLength length, std::optional<int> wantedYear,
                          std::optional<int> wantedNumber);

int utcYear(qint64 atMs);

// The 1-minute book window: from `book1mFromMs` when known, else the first 00:00 UTC at or after
// now − 30 days.
qint64 book1mWindowStart(qint64 nowMs, std::optional<qint64> book1mFromMs);
bool overlapsBook1m(const PeriodRange& period, qint64 nowMs, qint64 windowStartMs);
// Whole days the window holds, at least 1.
int book1mDaysKept(qint64 nowMs, qint64 windowStartMs);

} // namespace talvo::exports
