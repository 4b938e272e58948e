#pragma once
// The store's forward-line states: reconciling them with the chart's wants, and merging the
// forward lines of an answer into them.

#include "ui/market/ChartStore.h"

#include <optional>

namespace talvo::market {

// Every wanted code gets a state matching its want; states of codes no longer wanted stay.
// Returns whether the store's forward lines changed.
bool reconcileForward(ChartStore& store, const ForwardWants& wants);

// Whether the code's state holds every wanted lead at the wanted `at` (so its cover counts).
bool forwardStateMatches(const ChartStore& store, const QString& code, const ForwardWant& want);

// The answer's lines spliced in at `mergePoint`; the cover gains [coverFrom, coverTo].
void mergeForwardWindow(ChartStore& store, const QString& code, const ForwardWant& want,
                        const std::optional<ForwardLines>& answer, qint64 mergePoint, qint64 coverFrom, qint64 coverTo);

// The answer's lines merged as a fill over [from, to].
void mergeForwardFill(ChartStore& store, const QString& code, const ForwardWant& want,
                      const std::optional<ForwardLines>& answer, qint64 from, qint64 to, qint64 windowStart);

} // namespace talvo::market
