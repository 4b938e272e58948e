#pragma once
// The dash of an indicator's lines, which tells a Core indicator from its Fractal counterpart (and
// FREQ from HULL) where they share a pane and a colour, and the line styles each dash gives.

#include <QString>

namespace talvo::indicators {

enum class Dash { Solid, Dashed, Dotted, Long };

// The five styles the chart draws series with.
enum class LineStyle { Solid, Dashed, Long, Dots, Sparse };

// The styles of one indicator's series: its main (or middle) line, its band lines, its predictions.
struct SeriesStyles final {
    LineStyle main = LineStyle::Solid;
    LineStyle band = LineStyle::Solid;
    LineStyle pred = LineStyle::Dots;

    friend bool operator==(const SeriesStyles&, const SeriesStyles&) = default;
};

// `solid`, `dashed`, `dotted`, `long`.
QString dashId(Dash dash);
QString lineStyleId(LineStyle style);

SeriesStyles seriesStyles(bool channel, Dash dash);

} // namespace talvo::indicators
