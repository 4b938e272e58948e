#pragma once
// `/indicators` answers to an IndicatorBatch: lines, bands, fans with their offsets, signals,
// marks and forward lines. A value that is not a finite number, or that has no time point, is
// dropped on its own.

#include "ui/market/MarketRecords.h"

#include <QByteArray>

#include <optional>

namespace talvo::market {

// Nothing when the answer's bytes are not JSON or not an object.
std::optional<IndicatorBatch> indicatorBatchFromBody(const QByteArray& body);

// Marks in drawing order: by time, then down before up, then unconfirmed before confirmed.
void sortMarks(std::vector<SignalMark>& marks);

} // namespace talvo::market
