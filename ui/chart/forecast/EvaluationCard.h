#pragma once
// One prediction indicator on the evaluation tab: its head, a small chart of the mean absolute
// error per lead (one line per time frame) and the table of the error and the right direction
// per lead of its ladder.

#include "ui/chart/forecast/EvaluationLoads.h"
#include "ui/chart/forecast/SmallChart.h"
#include "ui/indicators/ChartIndicator.h"

#include <QFrame>

#include <array>

class QLabel;

namespace talvo::forecast {

class SmallTable;

inline constexpr int kEvaluationChartHeightPx = 120;
inline constexpr double kMaeHeadroom = 1.08;

struct EvaluationCardInputs final {
    indicators::ChartIndicator item;
    std::vector<TfResult> results;
    std::array<QColor, 16> series;
};

// The time frame's colour when several are shown: the series colour at (2 × its position among
// the eight) mod 16.
QColor timeFrameColour(market::TimeFrame tf, const std::array<QColor, 16>& series);
// The chart of the mean absolute error per lead over the ladder (titles of the dots left empty).
SmallChartModel evaluationChartModel(const EvaluationCardInputs& inputs);

class EvaluationCard final : public QFrame {
    Q_OBJECT
public:
    explicit EvaluationCard(QWidget* parent = nullptr);

    void show(const EvaluationCardInputs& inputs);

    const QString& code() const { return m_inputs.item.code; }
    SmallChart* chart() const { return m_chart; }
    SmallTable* table() const { return m_table; }
    QWidget* legend() const { return m_legend; }

private:
    void render();

    EvaluationCardInputs m_inputs;
    QLabel* m_swatch;
    QLabel* m_name;
    QLabel* m_code;
    SmallChart* m_chart;
    QLabel* m_first;
    QLabel* m_leadLabel;
    QLabel* m_last;
    QWidget* m_legend;
    std::vector<market::TimeFrame> m_legendFrames; // the legend shown, in these colours
    std::array<QColor, 16> m_legendSeries;
    SmallTable* m_table;
};

} // namespace talvo::forecast
