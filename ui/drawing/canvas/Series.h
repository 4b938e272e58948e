#pragma once
// A series on a pane: its look, its data and the questions the canvas asks of it (values over a
// range for autoscale, the last value, the value at a bar). Series are owned by the ChartModel.

#include "ui/drawing/canvas/CanvasTypes.h"
#include "ui/drawing/canvas/PriceScale.h"
#include "ui/drawing/canvas/SeriesData.h"
#include "ui/drawing/canvas/SeriesDecorations.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace talvo::canvas {

class Series;

// The model listens to its series so that the time scale and the redraw follow data changes.
class SeriesObserver {
public:
    virtual ~SeriesObserver() = default;
    virtual void seriesReset(const Series& series) = 0;
    virtual void seriesTimesAdded(const Series& series, std::vector<TimeSec> sortedTimes) = 0;
    // Times added and times dropped (both sorted) by a replaced tail.
    virtual void seriesTimesReplaced(const Series& series, std::vector<TimeSec> added,
                                     const std::vector<TimeSec>& dropped) = 0;
    virtual void seriesChanged(const Series& series) = 0;
    // Records at or after `from` changed; no time was added or dropped.
    virtual void seriesTailChanged(const Series& series, TimeSec from) = 0;
};

struct SeriesOptions {
    QString title;
    bool visible = true;
    // A label with the last value on the price axis, and a line across the pane at it.
    bool lastValueVisible = true;
    bool lastValueLineVisible = false;
    // The line's look; without a colour it takes the newest record's.
    std::optional<QColor> lastValueLineColour;
    LineDash lastValueLineDash = LineDash::Dotted;
    bool affectsAutoscale = true;
    // An overlay series has its own autoscaled scale over the pane (volume under the candles, say),
    // with these margins, and no labels on the pane's axis.
    bool overlay = false;
    double overlayTopMargin = 0.8;
    double overlayBottomMargin = 0;
};

class Series {
public:
    Series(SeriesId id, SeriesKind kind, int pane, SeriesObserver& observer);
    virtual ~Series() = default;
    Series(const Series&) = delete;
    Series& operator=(const Series&) = delete;

    SeriesId id() const { return m_id; }
    SeriesKind kind() const { return m_kind; }
    int pane() const { return m_pane; }

    const SeriesOptions& options() const { return m_options; }
    void setOptions(const SeriesOptions& options);

    PriceLineId addPriceLine(const PriceLineOptions& line);
    void updatePriceLine(PriceLineId id, const PriceLineOptions& line);
    void removePriceLine(PriceLineId id);
    const std::map<PriceLineId, PriceLineOptions>& priceLines() const { return m_priceLines; }

    // Markers are kept sorted by time (stable, so stacking follows the given order).
    void setMarkers(std::vector<SeriesMarker> markers);
    // Replaces the markers from `from` to `to` (times inclusive) with `markers`, all inside that span.
    void replaceMarkers(TimeSec from, TimeSec to, std::vector<SeriesMarker> markers);
    const std::vector<SeriesMarker>& markers() const { return m_markers; }

    // Record access for the painters and the hit-testing, in record order.
    virtual int size() const = 0;
    virtual TimeSec timeAt(int record) const = 0;
    virtual int lowerBound(TimeSec time) const = 0;
    // The value the series shows at a record (close for candles); NaN for whitespace.
    virtual double valueAt(int record) const = 0;
    // The vertical extent of a record (high and low for candles).
    virtual ValueRange extentAt(int record) const;
    virtual QColor colourAt(int record) const = 0;
    std::vector<TimeSec> times() const;
    // Whether every time of the series is one of `sortedTimes` (ascending, no repeats).
    virtual bool timesWithin(const std::vector<TimeSec>& sortedTimes) const = 0;

    // The scale of an overlay series (kept up to date by the model).
    PriceScale& overlayScale() { return m_overlayScale; }
    const PriceScale& overlayScale() const { return m_overlayScale; }

protected:
    friend class ChartModel;
    // Panes below a removed one move up.
    void setPane(int pane) { m_pane = pane; }

    void notifyReset() { m_observer.seriesReset(*this); }
    void notifyTimesAdded(std::vector<TimeSec> times) { m_observer.seriesTimesAdded(*this, std::move(times)); }
    void notifyTimesReplaced(std::vector<TimeSec> added, const std::vector<TimeSec>& dropped)
    {
        m_observer.seriesTimesReplaced(*this, std::move(added), dropped);
    }
    void notifyChanged() { m_observer.seriesChanged(*this); }
    void notifyTailChanged(TimeSec from) { m_observer.seriesTailChanged(*this, from); }
    // Appending a newer record adds a time; replacing the newest only redraws.
    void notifyUpdate(UpdateResult result, TimeSec time);

private:
    SeriesId m_id;
    SeriesKind m_kind;
    int m_pane;
    SeriesObserver& m_observer;
    SeriesOptions m_options;
    std::map<PriceLineId, PriceLineOptions> m_priceLines;
    PriceLineId m_nextPriceLineId = 1;
    std::vector<SeriesMarker> m_markers;
    PriceScale m_overlayScale;
};

// Shared plumbing of the three series kinds over their record type.
template <class Record> class RecordSeries : public Series {
public:
    using Series::Series;

    const SeriesData<Record>& data() const { return m_data; }
    void setData(std::vector<Record> records)
    {
        m_data.reset(std::move(records));
        notifyReset();
    }
    // The live edit: replaces the newest record or appends a newer one; an older one is ignored.
    UpdateResult update(const Record& record)
    {
        const UpdateResult result = m_data.update(record);
        notifyUpdate(result, record.time);
        return result;
    }
    // Adds older records in front; returns how many were taken.
    int prepend(std::vector<Record> page)
    {
        const std::vector<Record> taken = m_data.prepend(std::move(page));
        std::vector<TimeSec> times;
        times.reserve(taken.size());
        for (const Record& record : taken)
            times.push_back(record.time);
        notifyTimesAdded(std::move(times));
        return static_cast<int>(taken.size());
    }

    // Replaces the records at or after `from` (the newest window loaded again).
    void replaceFrom(TimeSec from, std::vector<Record> records)
    {
        TailReplacement result = m_data.replaceFrom(from, std::move(records));
        if (!result.dropped.empty())
            notifyTimesReplaced(std::move(result.added), result.dropped);
        else {
            if (!result.added.empty())
                notifyTimesAdded(std::move(result.added));
            notifyTailChanged(from);
        }
    }

    int size() const override { return m_data.size(); }
    TimeSec timeAt(int record) const override { return m_data.at(record).time; }
    int lowerBound(TimeSec time) const override { return m_data.lowerBound(time); }
    bool timesWithin(const std::vector<TimeSec>& sortedTimes) const override
    {
        // Both ascend: most series share the axis's times, so the next one is usually the match.
        auto at = sortedTimes.begin();
        for (const Record& record : m_data.records()) {
            if (at == sortedTimes.end())
                return false;
            if (*at != record.time)
                at = std::lower_bound(at, sortedTimes.end(), record.time);
            if (at == sortedTimes.end() || *at != record.time)
                return false;
            ++at;
        }
        return true;
    }

private:
    SeriesData<Record> m_data;
};

struct CandleStyle {
    QColor upColour{0x26, 0xa6, 0x9a};
    QColor downColour{0xef, 0x53, 0x50};
    QColor upBorderColour{0x26, 0xa6, 0x9a};
    QColor downBorderColour{0xef, 0x53, 0x50};
    QColor upWickColour{0x26, 0xa6, 0x9a};
    QColor downWickColour{0xef, 0x53, 0x50};
    bool borderVisible = true;
    bool wickVisible = true;
};

class CandleSeries final : public RecordSeries<CandleRecord> {
public:
    CandleSeries(SeriesId id, int pane, SeriesObserver& observer);
    const CandleStyle& style() const { return m_style; }
    void setStyle(const CandleStyle& style);

    double valueAt(int record) const override;
    ValueRange extentAt(int record) const override;
    QColor colourAt(int record) const override;
    QColor bodyColour(const CandleRecord& candle) const;
    QColor borderColour(const CandleRecord& candle) const;
    QColor wickColour(const CandleRecord& candle) const;

private:
    CandleStyle m_style;
};

struct HistogramStyle {
    QColor colour{0x26, 0xa6, 0x9a};
    // The value the columns grow from.
    double base = 0;
};

class HistogramSeries final : public RecordSeries<HistogramRecord> {
public:
    HistogramSeries(SeriesId id, int pane, SeriesObserver& observer);
    const HistogramStyle& style() const { return m_style; }
    void setStyle(const HistogramStyle& style);

    double valueAt(int record) const override;
    ValueRange extentAt(int record) const override;
    QColor colourAt(int record) const override;

private:
    HistogramStyle m_style;
};

struct LineStyle {
    QColor colour{0x21, 0x96, 0xf3};
    double widthPx = 1;
    LineDash dash = LineDash::Solid;
};

class LineSeries final : public RecordSeries<LineRecord> {
public:
    LineSeries(SeriesId id, int pane, SeriesObserver& observer);
    const LineStyle& style() const { return m_style; }
    void setStyle(const LineStyle& style);

    double valueAt(int record) const override;
    QColor colourAt(int record) const override;

private:
    LineStyle m_style;
};

} // namespace talvo::canvas
