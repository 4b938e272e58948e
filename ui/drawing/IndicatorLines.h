#pragma once
// The series of one indicator on its pane: the main (or middle) line, a channel's bands, the
// current prediction and the fan of older predictions, each with its base alpha, width and style.
// Applies data, visibility and emphasis in place.

#include "ui/drawing/Emphasis.h"
#include "ui/drawing/canvas/ChartModel.h"
#include "ui/indicators/ChartIndicator.h"
#include "ui/market/ChartStore.h"
#include "ui/market/MarketRecords.h"

#include <vector>

namespace talvo::drawing {

canvas::LineDash canvasDash(indicators::LineStyle style);

class IndicatorLines final {
public:
    static constexpr int kFanSize = 5;
    enum class Role { Main, Upper, Lower, Prediction, PredictionUpper, PredictionLower, Fan };
    struct Line final {
        canvas::SeriesId id = 0;
        Role role = Role::Main;
        int fanIndex = 0; // 0 … 4 for ages −1 … −5
        QColor colour;
        double baseAlpha = 1;
        double baseWidth = 1;
    };

    // Adds the series to the pane; `onPricePane` keeps them out of the price axis's autoscale.
    IndicatorLines(canvas::ChartModel& model, int pane, const indicators::ChartIndicator& indicator, bool onPricePane);

    const indicators::ChartIndicator& indicator() const { return m_indicator; }
    int pane() const { return m_pane; }
    const std::vector<Line>& lines() const { return m_lines; }
    canvas::SeriesId mainSeries() const { return m_lines.front().id; }
    bool isChannel() const { return m_indicator.nwe; }

    void setData(const market::IndicatorSeries* series);
    // The points changed in `span` (predictions and fans are set again whole).
    void applyChange(const market::IndicatorSeries* series, market::SecondsRange span);
    void setVisibility(bool drawn, bool showFuture, int fan);
    // The series the pointer can hover while drawn.
    std::vector<canvas::SeriesId> hoverSeries(bool showFuture, int fan) const;
    void setEmphasis(EmphasisMode mode, bool boldLines);
    EmphasisMode emphasis() const { return m_mode; }
    // Style change of the dash (the catalog's dashes follow the visible partners).
    void setDash(indicators::Dash dash);
    // The last-value label on the price axis (only a non-channel line on the price pane).
    void setValueLabel(bool on);

private:
    void addLine(Role role, int fanIndex, QColor colour, double alpha, double width);
    void applyLook(const Line& line);
    canvas::LineSeries& series(const Line& line) const;
    bool shows(const Line& line, bool showFuture, int fan) const;

    canvas::ChartModel& m_model;
    int m_pane;
    indicators::ChartIndicator m_indicator;
    bool m_onPricePane;
    std::vector<Line> m_lines;
    EmphasisMode m_mode = EmphasisMode::None;
    bool m_boldLines = false;
};

} // namespace talvo::drawing
