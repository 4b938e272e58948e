/*
 * Implements the bookkeeping shared by every series and the three concrete kinds. Each setter
 * stores its input and then calls notifyChanged, so the observer hears of every look or decoration
 * change. Live data edits go through notifyUpdate, which turns the result of a record update into
 * an added-time or tail-changed call. The candle, histogram and line kinds answer the canvas's
 * per-record questions (value, vertical extent, colour) from their records and styles. A record's
 * own colour overrides the style's whenever it is nonzero.
 */
#include "ui/drawing/canvas/Series.h"

#include <algorithm>

namespace talvo::canvas {

namespace {

// A colour of 0 means the record carries no colour of its own, so the style's fallback is used;
// any other value is taken with its alpha.
QColor recordColour(QRgb colour, const QColor& fallback)
{
    return colour == 0 ? fallback : QColor::fromRgba(colour);
}

} // namespace

Series::Series(SeriesId id, SeriesKind kind, int pane, SeriesObserver& observer)
    : m_id(id)
    , m_kind(kind)
    , m_pane(pane)
    , m_observer(observer)
{
    // The margins come from the default options here, so the overlay scale is set up even if
    // setOptions is never called.
    m_overlayScale.setMargins(m_options.overlayTopMargin, m_options.overlayBottomMargin);
}

void Series::setOptions(const SeriesOptions& options)
{
    m_options = options;
    m_overlayScale.setMargins(options.overlayTopMargin, options.overlayBottomMargin);
    notifyChanged();
}

PriceLineId Series::addPriceLine(const PriceLineOptions& line)
{
    // Ids start at 1 and only grow, so removing a line never frees its id for reuse by a later
    // line.
    const PriceLineId id = m_nextPriceLineId++;
    m_priceLines[id] = line;
    notifyChanged();
    return id;
}

void Series::updatePriceLine(PriceLineId id, const PriceLineOptions& line)
{
    const auto it = m_priceLines.find(id);
    // An unknown id is ignored and sends no notification.
    if (it == m_priceLines.end())
        return;
    it->second = line;
    notifyChanged();
}

void Series::removePriceLine(PriceLineId id)
{
    // The observer is told only when a line was actually removed.
    if (m_priceLines.erase(id) > 0)
        notifyChanged();
}

void Series::setMarkers(std::vector<SeriesMarker> markers)
{
    std::stable_sort(markers.begin(), markers.end(),
                     [](const SeriesMarker& a, const SeriesMarker& b) { return a.time < b.time; });
    m_markers = std::move(markers);
    notifyChanged();
}

void Series::replaceMarkers(TimeSec from, TimeSec to, std::vector<SeriesMarker> markers)
{
    const auto byTime = [](const SeriesMarker& a, const SeriesMarker& b) { return a.time < b.time; };
    std::stable_sort(markers.begin(), markers.end(), byTime);
    // first is the first marker at or after from, and last is the first marker after to, so both
    // ends are inclusive. For example, with markers at 10, 20, 20, 30 and from = to = 20, both
    // markers at 20 go and the new ones are inserted at index 1. This relies on m_markers already
    // being sorted, and the result stays sorted while the new markers lie inside the span.
    const auto first = std::lower_bound(m_markers.begin(), m_markers.end(), from,
                                        [](const SeriesMarker& marker, TimeSec time) { return marker.time < time; });
    const auto last = std::upper_bound(first, m_markers.end(), to,
                                       [](TimeSec time, const SeriesMarker& marker) { return time < marker.time; });
    const auto at = m_markers.erase(first, last);
    m_markers.insert(at, std::make_move_iterator(markers.begin()), std::make_move_iterator(markers.end()));
    notifyChanged();
}

ValueRange Series::extentAt(int record) const
{
    // This default extent, a zero-height range at the shown value, is used by kinds without their
    // own extent, such as lines.
    const double value = valueAt(record);
    return {value, value};
}

std::vector<TimeSec> Series::times() const
{
    std::vector<TimeSec> result;
    result.reserve(std::size_t(size()));
    // Goes through the virtual timeAt, so this works for every kind.
    for (int i = 0; i < size(); ++i)
        result.push_back(timeAt(i));
    return result;
}

void Series::notifyUpdate(UpdateResult result, TimeSec time)
{
    // Appended adds a new time to the time scale. Replaced changed only the newest record, so only
    // a redraw from its time is needed. IgnoredOlder changed nothing, so nothing is sent.
    switch (result) {
    case UpdateResult::Appended: notifyTimesAdded({time}); break;
    case UpdateResult::Replaced: notifyTailChanged(time); break;
    case UpdateResult::IgnoredOlder: break;
    }
}

CandleSeries::CandleSeries(SeriesId id, int pane, SeriesObserver& observer)
    : RecordSeries(id, SeriesKind::Candlestick, pane, observer)
{
}

void CandleSeries::setStyle(const CandleStyle& style)
{
    m_style = style;
    notifyChanged();
}

double CandleSeries::valueAt(int record) const
{
    // The index must be in range, because SeriesData::at indexes the deque without a check.
    return data().at(record).close;
}

ValueRange CandleSeries::extentAt(int record) const
{
    const CandleRecord& candle = data().at(record);
    // Autoscale covers the whole wick, not just the close.
    return {candle.low, candle.high};
}

QColor CandleSeries::colourAt(int record) const
{
    return bodyColour(data().at(record));
}

QColor CandleSeries::bodyColour(const CandleRecord& candle) const
{
    // A candle counts as up when close >= open, so one with close == open takes the up colours.
    return recordColour(candle.bodyColour, candle.close >= candle.open ? m_style.upColour : m_style.downColour);
}

QColor CandleSeries::borderColour(const CandleRecord& candle) const
{
    return recordColour(candle.borderColour,
                        candle.close >= candle.open ? m_style.upBorderColour : m_style.downBorderColour);
}

QColor CandleSeries::wickColour(const CandleRecord& candle) const
{
    return recordColour(candle.wickColour, candle.close >= candle.open ? m_style.upWickColour : m_style.downWickColour);
}

HistogramSeries::HistogramSeries(SeriesId id, int pane, SeriesObserver& observer)
    : RecordSeries(id, SeriesKind::Histogram, pane, observer)
{
}

void HistogramSeries::setStyle(const HistogramStyle& style)
{
    m_style = style;
    notifyChanged();
}

double HistogramSeries::valueAt(int record) const
{
    return data().at(record).value;
}

ValueRange HistogramSeries::extentAt(int record) const
{
    const double value = data().at(record).value;
    // The column spans from its base to its value in either direction. For example, a value of -3
    // with base 0 gives {-3, 0}, so autoscale keeps the base in view.
    return {std::min(value, m_style.base), std::max(value, m_style.base)};
}

QColor HistogramSeries::colourAt(int record) const
{
    return recordColour(data().at(record).colour, m_style.colour);
}

LineSeries::LineSeries(SeriesId id, int pane, SeriesObserver& observer)
    : RecordSeries(id, SeriesKind::Line, pane, observer)
{
}

void LineSeries::setStyle(const LineStyle& style)
{
    m_style = style;
    notifyChanged();
}

double LineSeries::valueAt(int record) const
{
    return data().at(record).value;
}

// Every point takes the style's colour; line records carry no colour of their own here.
QColor LineSeries::colourAt(int) const
{
    return m_style.colour;
}

} // namespace talvo::canvas
