/*
 * Builds the evaluation card for one prediction indicator. evaluationChartModel turns each time
 * frame's per-lead stats into a small chart of mean absolute error. render fills the head, chart,
 * axis labels, legend and table from the inputs that show stores. render runs again on every
 * locale change, so all text is rebuilt from m_inputs each time. With one result the card uses the
 * item's colour, dots and three stat columns; with several it uses per-frame colours, a legend and
 * one column per frame.
 */
#include "ui/chart/forecast/EvaluationCard.h"

#include "ui/chart/forecast/ForecastStyle.h"
#include "ui/chart/forecast/SmallTable.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/Numbers.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/ThemeManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace talvo::forecast {

namespace {

// A single line is drawn thicker than the lines of several frames that overlap one another.
constexpr double kOneFrameWidthPx = 2;
constexpr double kSeveralFramesWidthPx = 1.5;

QLabel* makeLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

// Returns the stats for lead k of this code in one frame's result. It gives null while the result
// is not Done, when the code has no stats, or when no entry has that lead. The scan is linear and
// the first matching lead wins.
const LeadStats* statsOf(const TfResult& result, const QString& code, int k)
{
    if (result.state != TfState::Done)
        return nullptr;
    const auto found = result.stats.find(code);
    if (found == result.stats.end())
        return nullptr;
    for (const LeadStats& stats : found->second) {
        if (stats.k == k)
            return &stats;
    }
    return nullptr;
}

QString count(int n)
{
    return i18n::localNumber(n, 0);
}

} // namespace

// The frame's position in kTimeFrames is doubled, so neighbouring frames sit two colours apart in
// the 16-colour series. For example, the frame at position 3 takes series[6].
QColor timeFrameColour(market::TimeFrame tf, const std::array<QColor, 16>& series)
{
    const auto position =
        std::find(market::kTimeFrames.begin(), market::kTimeFrames.end(), tf) - market::kTimeFrames.begin();
    return series[size_t((2 * position) % 16)];
}

SmallChartModel evaluationChartModel(const EvaluationCardInputs& inputs)
{
    SmallChartModel chart;
    chart.heightPx = kEvaluationChartHeightPx;
    // The x range spans the ladder. An empty ladder gives 0..1, and a one-lead ladder such as {5}
    // gives 5..6, so the range never has zero width.
    const std::vector<int> ladder = fullLadder(inputs.item.code);
    const double first = ladder.empty() ? 0 : ladder.front();
    const double last = ladder.empty() ? 1 : std::max<double>(ladder.back(), first + 1);
    chart.x = ValueRange{first, last};
    const bool several = inputs.results.size() > 1;
    double largest = 0;
    for (const TfResult& result : inputs.results) {
        SmallLine line;
        line.colour = several ? timeFrameColour(result.tf, inputs.series) : inputs.item.colour;
        line.widthPx = several ? kSeveralFramesWidthPx : kOneFrameWidthPx;
        for (int k : ladder) {
            const LeadStats* stats = statsOf(result, inputs.item.code, k);
            // Leads without stats or without an MAE are skipped, so the line joins only the leads
            // it has instead of dropping to zero.
            if (!stats || !stats->mae)
                continue;
            line.points.push_back(ChartPoint{double(k), *stats->mae});
            largest = std::max(largest, *stats->mae);
            // Hover dots with titles are made only for a single frame; several frames show bare
            // lines.
            if (!several) {
                SmallDot dot;
                dot.x = k;
                dot.y = *stats->mae;
                dot.colour = inputs.item.colour;
                dot.title = leadText(k) + QStringLiteral(": ") + valueText(*stats->mae, inputs.item);
                chart.dots.push_back(dot);
            }
        }
        chart.lines.push_back(std::move(line));
    }
    // The y axis starts at 0 and tops out at kMaeHeadroom times the largest error, e.g. a largest
    // MAE of 2.5 gives 0..2.7. When no positive error exists it falls back to 0..1.
    chart.y = largest > 0 ? ValueRange{0, kMaeHeadroom * largest} : ValueRange{0, 1};
    return chart;
}

EvaluationCard::EvaluationCard(QWidget* parent)
    : QFrame(parent)
    , m_swatch(makeSwatch(this))
    , m_name(makeLabel(QStringLiteral("cardName"), this))
    , m_code(makeLabel(QStringLiteral("cardCode"), this))
    , m_chart(new SmallChart(this))
    , m_first(makeLabel(QStringLiteral("chartAxis"), this))
    , m_leadLabel(makeLabel(QStringLiteral("chartAxis"), this))
    , m_last(makeLabel(QStringLiteral("chartAxis"), this))
    , m_legend(new QWidget(this))
    , m_table(new SmallTable(this))
{
    setObjectName(QStringLiteral("forecastCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(widgets::metrics::kSpace12Px, widgets::metrics::kSpace12Px, widgets::metrics::kSpace12Px,
                               widgets::metrics::kSpace12Px);
    layout->setSpacing(widgets::metrics::kSpace6Px);
    auto* head = new QHBoxLayout;
    head->setSpacing(widgets::metrics::kSpace8Px);
    head->addWidget(m_swatch);
    head->addWidget(m_name);
    head->addWidget(m_code);
    head->addStretch(1);
    layout->addLayout(head);
    layout->addWidget(m_chart);
    auto* axis = new QHBoxLayout;
    axis->addWidget(m_first);
    axis->addStretch(1);
    axis->addWidget(m_leadLabel);
    axis->addStretch(1);
    axis->addWidget(m_last);
    // Pads the right side by the chart's width beyond its plot, so the first and last lead labels
    // line up under the plot area.
    axis->addSpacing(m_chart->sizeHint().width() - int(kSmallChartWidth)); // under the plot, not the labels
    layout->addLayout(axis);
    auto* legend = new QHBoxLayout(m_legend);
    legend->setContentsMargins(0, 0, 0, 0);
    legend->setSpacing(widgets::metrics::kSpace8Px);
    layout->addWidget(m_legend);
    layout->addSpacing(widgets::metrics::kSpace4Px);
    layout->addWidget(m_table);
    // Re-renders on a locale change so numbers and texts follow the new locale.
    widgets::onLocaleChange(this, [this] { render(); });
}

void EvaluationCard::show(const EvaluationCardInputs& inputs)
{
    m_inputs = inputs;
    render();
}

void EvaluationCard::render()
{
    const indicators::ChartIndicator& item = m_inputs.item;
    const widgets::DesignTokens& tokens = widgets::activeTokens();
    paintSwatch(m_swatch, item.colour);
    m_name->setText(item.name);
    m_code->setText(item.code);
    m_code->setVisible(item.code != item.name);

    const SmallChartModel chart = evaluationChartModel(m_inputs);
    m_chart->setBorderColour(tokens.border);
    m_chart->setLabelColour(tokens.muted);
    m_chart->setValueFormat([item](double value) { return valueText(value, item); });
    m_chart->setModel(chart);
    m_chart->setAccessibleName(i18n::text(QStringLiteral("eval.chartOf"), {{QStringLiteral("name"), item.name}}));
    const std::vector<int> ladder = fullLadder(item.code);
    m_first->setText(leadText(ladder.empty() ? 0 : ladder.front()));
    m_last->setText(leadText(ladder.empty() ? 0 : ladder.back()));
    m_leadLabel->setText(i18n::text(QStringLiteral("eval.lead")));

    const bool several = m_inputs.results.size() > 1;
    QLayout* legend = m_legend->layout();
    std::vector<market::TimeFrame> legendFrames;
    if (several) {
        for (const TfResult& result : m_inputs.results)
            legendFrames.push_back(result.tf);
    }
    // The legend is kept only when the same frames are shown in the same series colours and it
    // already has entries. This avoids rebuilding its widgets on every render. With a single frame
    // both lists are empty, but the count check keeps that case from counting as kept.
    const bool legendKept = legendFrames == m_legendFrames && m_inputs.series == m_legendSeries && legend->count() > 0;
    m_legendFrames = legendFrames;
    m_legendSeries = m_inputs.series;
    if (!legendKept) {
        // Taking item 0 until none is left removes every swatch, name and the trailing stretch;
        // the stretch has no widget, so deleting its widget pointer deletes nothing.
        while (QLayoutItem* entry = legend->takeAt(0)) {
            delete entry->widget();
            delete entry;
        }
    }
    m_legend->setVisible(several);
    if (several && !legendKept) {
        for (const TfResult& result : m_inputs.results) {
            QLabel* swatch = makeSwatch(m_legend);
            paintSwatch(swatch, timeFrameColour(result.tf, m_inputs.series));
            legend->addWidget(swatch);
            QLabel* name = makeLabel(QStringLiteral("legendName"), m_legend);
            name->setText(market::timeFrameText(result.tf));
            legend->addWidget(name);
        }
        // The cast holds because m_legend's layout is the QHBoxLayout made in the constructor. The
        // stretch pushes the entries to the left.
        static_cast<QHBoxLayout*>(legend)->addStretch(1);
    }

    // The first header cell stays empty above the column of leads.
    QStringList header{QString()};
    if (several) {
        for (const TfResult& result : m_inputs.results)
            header << market::timeFrameText(result.tf);
    } else {
        header << i18n::text(QStringLiteral("eval.mae")) << i18n::text(QStringLiteral("eval.hitRate"))
               << i18n::text(QStringLiteral("eval.periods"));
    }
    std::vector<std::vector<TableCell>> rows;
    for (int k : ladder) {
        std::vector<TableCell> cells{TableCell{leadText(k), {}}};
        for (const TfResult& result : m_inputs.results) {
            const LeadStats* stats = statsOf(result, item.code, k);
            // Every frame gets cells for every lead: missing stats pass nullopt on to valueText
            // and rateText. The texts are HTML-escaped before they are joined into cell text.
            const QString mae = valueText(stats ? stats->mae : std::nullopt, item).toHtmlEscaped();
            const QString rate = rateText(stats ? stats->rate : std::nullopt).toHtmlEscaped();
            // With several frames each frame takes one cell, "error · rate", and the counts of
            // periods, hits and directional cases go into the cell's title instead.
            if (several) {
                const QString title =
                    stats ? i18n::text(QStringLiteral("eval.cellTitle"), {{QStringLiteral("n"), count(stats->n)},
                                                                          {QStringLiteral("hits"), count(stats->hits)},
                                                                          {QStringLiteral("dir"), count(stats->dir)}})
                          : QString();
                cells.push_back(TableCell{mae + QStringLiteral(" · ") + rate, title});
                continue;
            }
            QString hitRate = rate;
            // The hit and direction counts are appended only when there were directional cases,
            // e.g. 3 hits out of 5 adds " (3/5)" after the rate.
            if (stats && stats->dir > 0)
                hitRate += QStringLiteral(" (%1/%2)").arg(count(stats->hits), count(stats->dir));
            cells.push_back(TableCell{mae, {}});
            cells.push_back(TableCell{hitRate, {}});
            // The period count shows a dash when this lead has no stats.
            cells.push_back(TableCell{stats ? count(stats->n) : QStringLiteral("—"), {}});
        }
        rows.push_back(std::move(cells));
    }
    m_table->setContent(header, rows);
    m_table->setAccessibleName(i18n::text(QStringLiteral("eval.tableOf"), {{QStringLiteral("name"), item.name}}));
}

} // namespace talvo::forecast
