#pragma once
// The signal markers on the candles: ZIVIZ arrows and MFRACTAL triangles, merged across the
// visible codes by candle and direction, ordered for stacking. Pure functions over the marks.

#include "ui/market/MarketRecords.h"

#include <QString>

#include <optional>
#include <vector>

namespace talvo::drawing {

struct CodeMarks final {
    QString code;
    const std::vector<market::SignalMark>* marks = nullptr;
};

struct SignalArrow final {
    qint64 candle = 0; // epoch s
    bool up = true;
    bool kept = true;
    bool big = false;
    double sizeFactor() const { return big ? 1.5 : 1.1; }
    bool operator==(const SignalArrow&) const = default;
};

struct SignalTriangle final {
    qint64 candle = 0;
    bool up = true;
    bool confirmed = false; // filled; a turn is hollow
    bool kept = true;
    double size = 1;
    // The size factors stacked nearer the candle on the same side: arrows first, then triangles.
    std::vector<double> innerFactors;
    bool operator==(const SignalTriangle&) const = default;
};

struct MarkerInputs final {
    qint64 tfSec = 60;
    std::optional<qint64> lastBarSec; // marks on later candles are skipped
    bool withdrawn = false;           // show marks that did not stand
};

// The leading number of the code's suffix (ZIVIZ-60min → 60), or 0.
int codeSuffixNumber(const QString& code);

// Arrows ordered by candle time, up before down.
std::vector<SignalArrow> mergeArrows(const std::vector<CodeMarks>& codes, const MarkerInputs& inputs);

// Triangles ordered by candle time, up before down, confirmed before turn, each with the factors
// stacked inside it (the arrows' on its candle and side, then the triangles before it).
std::vector<SignalTriangle> mergeTriangles(const std::vector<CodeMarks>& codes, const MarkerInputs& inputs,
                                           const std::vector<SignalArrow>& arrows);

} // namespace talvo::drawing
