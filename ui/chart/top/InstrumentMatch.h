#pragma once
// Which instruments the picker lists for a query, and the texts a listed instrument shows.

#include "ui/market/Instrument.h"

#include <QString>

#include <vector>

namespace talvo::top {

inline constexpr int kPickerLimit = 50;

// The instruments whose canonical, source, base and quote joined by blanks contain the trimmed,
// lower-cased query (all for an empty query), in list order, at most `limit` of them.
std::vector<market::Instrument> matchInstruments(const std::vector<market::Instrument>& list, const QString& query,
                                                 int limit = kPickerLimit);

// A canonical split after its first colon: "BINANCE:" and "BTCUSDT". No colon: no source part.
struct CanonicalParts final {
    QString source; // up to and including the colon
    QString rest;
};
CanonicalParts splitCanonical(const QString& canonical);

// "paused" and "retired" in the current language; any other status as it came.
QString statusText(const QString& status);
// Base and quote joined by a slash for an active instrument, else its status text.
QString pairOrStatus(const market::Instrument& instrument);

} // namespace talvo::top
