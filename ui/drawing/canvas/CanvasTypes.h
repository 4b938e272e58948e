#pragma once
// Plain records and small value types shared by the chart canvas: data points, identifiers, ranges.

#include <QColor>
#include <QtGlobal>

#include <limits>
#include <optional>

namespace talvo::canvas {

// Times on the canvas are whole epoch seconds (UTC).
using TimeSec = qint64;
using SeriesId = int;
using PriceLineId = int;

// A colour of 0 (fully transparent black) in a record means "the series default".
struct CandleRecord {
    TimeSec time = 0;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    QRgb bodyColour = 0;
    QRgb borderColour = 0;
    QRgb wickColour = 0;
};

struct HistogramRecord {
    TimeSec time = 0;
    double value = 0;
    QRgb colour = 0;
};

// A NaN value is whitespace: the point is hidden and the line breaks there.
struct LineRecord {
    TimeSec time = 0;
    double value = std::numeric_limits<double>::quiet_NaN();
};

enum class SeriesKind { Candlestick, Histogram, Line };

enum class LineDash { Solid, Dotted, Dashed, LongDashed, SparseDotted };

// Where a custom primitive paints relative to the series of its pane.
enum class PrimitiveLayer { Below, Normal, Above };

// How much of the canvas a change needs repainted; higher levels include lower ones.
enum class RedrawLevel { None = 0, Cursor = 1, Light = 2, Full = 3 };

// A range of fractional bar indexes (logical range), both ends inclusive.
struct LogicalRange {
    double from = 0;
    double to = 0;
};

struct ValueRange {
    double min = 0;
    double max = 0;

    bool isEmpty() const { return !(max >= min); }
    bool operator==(const ValueRange&) const = default;
    void include(double value)
    {
        if (value < min)
            min = value;
        if (value > max)
            max = value;
    }
};

// The first and last data index drawn; empty when last < first.
struct IndexSpan {
    int first = 0;
    int last = -1;

    bool isEmpty() const { return last < first; }
    int count() const { return isEmpty() ? 0 : last - first + 1; }
};

} // namespace talvo::canvas
