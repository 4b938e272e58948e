/*
 * Shows one prediction indicator's forecast card. A header holds the swatch, name, code and last
 * value, followed by either a loading note or a body with a small chart, the predicted turns and
 * the then-and-now table. show derives a ForecastCardModel from the inputs and redraws only when
 * the model, the item or the zone has changed. render writes every text from the stored model,
 * which also lets a language change redraw without new inputs. Times read relative to the chart
 * marker in the chosen zone, and the rich-text parts escape each plain text before it goes into
 * HTML.
 */
#include "ui/chart/forecast/ForecastCard.h"

#include "ui/chart/forecast/ForecastStyle.h"
#include "ui/chart/forecast/SmallTable.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/ZoneTime.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/ThemeManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

namespace talvo::forecast {

namespace {

// Times arrive in seconds, and the formatter takes milliseconds for both the time and now.
QString timeText(qint64 timeSec, qint64 nowSec, const QString& zone)
{
    return i18n::formatTimeOrDateTime(timeSec * 1000, nowSec * 1000, i18n::zoneNamed(zone));
}

QLabel* makeLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

// Escapes the text and colours it with QColor::name, which gives the #rrggbb form, for example
// #ff0000 for pure red.
QString coloured(const QString& text, const QColor& colour)
{
    return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(colour.name(), text.toHtmlEscaped());
}

} // namespace

ForecastCard::ForecastCard(QWidget* parent)
    : QFrame(parent)
    , m_swatch(makeSwatch(this))
    , m_name(makeLabel(QStringLiteral("cardName"), this))
    , m_code(makeLabel(QStringLiteral("cardCode"), this))
    , m_last(makeLabel(QStringLiteral("cardLast"), this))
    , m_loading(makeLabel(QStringLiteral("cardNote"), this))
    , m_body(new QWidget(this))
    , m_chart(new SmallChart(m_body))
    , m_from(makeLabel(QStringLiteral("chartAxis"), m_body))
    , m_to(makeLabel(QStringLiteral("chartAxis"), m_body))
    , m_turns(makeLabel(QStringLiteral("turnsLine"), m_body))
    , m_thenNow(makeLabel(QStringLiteral("subheading"), m_body))
    , m_thenNowNote(makeLabel(QStringLiteral("cardNote"), m_body))
    , m_linesNote(makeLabel(QStringLiteral("cardNote"), m_body))
    , m_table(new SmallTable(m_body))
{
    setObjectName(QStringLiteral("forecastCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(widgets::metrics::kSpace12Px, widgets::metrics::kSpace12Px, widgets::metrics::kSpace12Px,
                               widgets::metrics::kSpace12Px);
    layout->setSpacing(widgets::metrics::kSpace8Px);
    auto* head = new QHBoxLayout;
    head->setSpacing(widgets::metrics::kSpace8Px);
    head->addWidget(m_swatch);
    head->addWidget(m_name);
    head->addWidget(m_code);
    head->addStretch(1);
    head->addWidget(m_last);
    layout->addLayout(head);
    layout->addWidget(m_loading);
    // m_loading and m_body share the column, and render shows exactly one of them; the chart,
    // texts and table are children of m_body, so they hide with it.
    layout->addWidget(m_body);

    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(widgets::metrics::kSpace6Px);
    body->addWidget(m_chart);
    auto* axis = new QHBoxLayout;
    axis->addWidget(m_from);
    axis->addStretch(1);
    axis->addWidget(m_to);
    body->addLayout(axis);
    // Rich text, because the turns line carries coloured arrows and bold values.
    m_turns->setTextFormat(Qt::RichText);
    m_turns->setWordWrap(true);
    body->addWidget(m_turns);
    body->addSpacing(widgets::metrics::kSpace4Px);
    body->addWidget(m_thenNow);
    m_thenNowNote->setWordWrap(true);
    body->addWidget(m_thenNowNote);
    body->addWidget(m_linesNote);
    body->addWidget(m_table);
    // Redraws from the stored model whenever the language changes.
    widgets::onLocaleChange(this, [this] { render(); });
}

void ForecastCard::show(const ForecastCardInputs& inputs, const QString& zone)
{
    ForecastCardModel model = forecastCardModel(inputs);
    // The first call always renders, even when the new model equals the default one.
    if (m_shown && model == m_model && inputs.item == m_item && zone == m_zone)
        return;
    m_shown = true;
    m_model = std::move(model);
    m_item = inputs.item;
    m_zone = zone;
    render();
}

void ForecastCard::render()
{
    const indicators::ChartIndicator& item = m_item;
    paintSwatch(m_swatch, item.colour);
    m_name->setText(item.name);
    m_code->setText(item.code);
    m_code->setVisible(item.code != item.name);
    m_last->setText(valueText(m_model.last, item));
    m_loading->setText(i18n::text(QStringLiteral("forecast.loading")));
    // While loading, only the header and the note show, and the rest of render is skipped.
    m_loading->setVisible(m_model.loading);
    m_body->setVisible(!m_model.loading);
    if (m_model.loading)
        return;

    const widgets::DesignTokens& tokens = widgets::activeTokens();
    // The marker value, in seconds, is the now that every time text is relative to; it is 0 when
    // there is no marker.
    const qint64 now = qint64(m_model.chart.marker.value_or(0));
    // A copy, so titles can be set on the dots without touching the stored model that show
    // compares against.
    SmallChartModel chart = m_model.chart;
    // Dots and turns are paired by position; any surplus on either side gets no title.
    for (size_t i = 0; i < chart.dots.size() && i < m_model.turns.size(); ++i) {
        const Turn& turn = m_model.turns[i];
        chart.dots[i].title = QStringLiteral("%1 · %2 %3")
                                  .arg(timeText(turn.time, now, m_zone), valueText(turn.value, item),
                                       i18n::text(turn.dir > 0 ? QStringLiteral("forecast.turnsUp")
                                                               : QStringLiteral("forecast.turnsDown")));
    }
    m_chart->setBorderColour(tokens.border);
    m_chart->setLabelColour(tokens.muted);
    m_chart->setValueFormat([item](double value) { return valueText(value, item); });
    m_chart->setModel(chart);
    m_chart->setAccessibleName(
        i18n::text(QStringLiteral("forecast.chartOf"),
                   {{QStringLiteral("name"), item.name}, {QStringLiteral("n"), kForecastChartPeriods}}));
    m_from->setText(timeText(qint64(chart.x.from), now, m_zone));
    m_to->setText(timeText(qint64(chart.x.to), now, m_zone));

    switch (m_model.prediction) {
    case PredictionState::FutureOff:
        // Plain catalogue texts are escaped because m_turns renders rich text.
        m_turns->setText(i18n::text(QStringLiteral("forecast.noFan")).toHtmlEscaped());
        break;
    case PredictionState::None:
        m_turns->setText(i18n::text(QStringLiteral("forecast.noPrediction")).toHtmlEscaped());
        break;
    case PredictionState::Shown: {
        QString line = i18n::text(QStringLiteral("forecast.turns")).toHtmlEscaped() + u' ';
        // With no turn, the line gives the no-turn text at the prediction end, or at now when
        // there is none; the join below then adds nothing.
        if (m_model.turns.empty()) {
            line += i18n::text(QStringLiteral("forecast.noTurn"),
                               {{QStringLiteral("time"), timeText(m_model.predictionEnd.value_or(now), now, m_zone)}})
                        .toHtmlEscaped();
        }
        QStringList turns;
        for (const Turn& turn : m_model.turns) {
            const bool up = turn.dir > 0;
            turns << QStringLiteral("%1 %2 · <b>%3</b> %4")
                         .arg(coloured(up ? QStringLiteral("▲") : QStringLiteral("▼"), up ? tokens.up : tokens.down),
                              timeText(turn.time, now, m_zone).toHtmlEscaped(),
                              valueText(turn.value, item).toHtmlEscaped(),
                              i18n::text(up ? QStringLiteral("forecast.turnsUp") : QStringLiteral("forecast.turnsDown"))
                                  .toHtmlEscaped());
        }
        // Turns are separated by a non-breaking space set between two plain spaces.
        line += turns.join(QStringLiteral(" &nbsp; "));
        m_turns->setText(line);
        break;
    }
    }

    m_thenNow->setText(i18n::text(QStringLiteral("forecast.thenNow")));
    m_thenNowNote->setText(i18n::text(QStringLiteral("forecast.thenNowNote")));
    // The note and the table never show together; the table shows only in the Rows state.
    m_linesNote->setVisible(m_model.lines != LinesState::Rows);
    m_table->setVisible(m_model.lines == LinesState::Rows);
    if (m_model.lines == LinesState::Loading)
        m_linesNote->setText(i18n::text(QStringLiteral("forecast.loadingLines")));
    else if (m_model.lines == LinesState::NoClosed)
        m_linesNote->setText(i18n::text(QStringLiteral("forecast.noClosed")));
    if (m_model.lines != LinesState::Rows)
        return;

    // The header is the period, then the final value, then one column per lead of the model.
    QStringList header{i18n::text(QStringLiteral("forecast.period")), i18n::text(QStringLiteral("forecast.final"))};
    for (int k : m_model.leads)
        header << leadText(k);
    const QString hit = i18n::text(QStringLiteral("forecast.hit"));
    const QString miss = i18n::text(QStringLiteral("forecast.miss"));
    const QString noDirection = i18n::text(QStringLiteral("forecast.noDirection"));
    std::vector<std::vector<TableCell>> rows;
    for (const ThenNowRow& row : m_model.rows) {
        std::vector<TableCell> cells;
        cells.push_back(TableCell{timeText(row.time, now, m_zone).toHtmlEscaped(), {}});
        cells.push_back(TableCell{valueText(row.finalValue, item).toHtmlEscaped(), {}});
        for (const ForecastRecord& record : row.records) {
            // A record without a hit gets a dash, the muted colour and the no-direction title; a
            // hit of true or false picks a tick or a cross in the up or down colour.
            QString mark = QStringLiteral("–");
            QString title = noDirection;
            QColor markColour = tokens.muted;
            if (record.hit) {
                mark = *record.hit ? QStringLiteral("✓") : QStringLiteral("✗");
                title = *record.hit ? hit : miss;
                markColour = *record.hit ? tokens.up : tokens.down;
            }
            const QString value = valueText(record.value, item).toHtmlEscaped();
            // Below a record with a value go its signed error, in the muted colour, and the mark.
            // A record without a value shows only its value text and gets no title.
            const QString under =
                record.value ? QStringLiteral("<br><span style=\"color:%1\">%2</span> %3")
                                   .arg(tokens.muted.name(), signedValueText(record.error, item).toHtmlEscaped(),
                                        coloured(mark, markColour))
                             : QString();
            cells.push_back(TableCell{value + under, record.value ? title : QString()});
        }
        rows.push_back(std::move(cells));
    }
    m_table->setContent(header, rows);
    m_table->setAccessibleName(i18n::text(QStringLiteral("forecast.thenNowOf"), {{QStringLiteral("name"), item.name}}));
}

QString ForecastCard::turnsText() const
{
    // Strips the markup so the text reads as it appears on screen.
    return QTextDocumentFragment::fromHtml(m_turns->text()).toPlainText();
}

QString ForecastCard::linesText() const
{
    // Checked with isVisibleTo against this card, so the answer holds even when the card itself is
    // not on screen.
    return m_linesNote->isVisibleTo(this) ? m_linesNote->text() : QString();
}

QString ForecastCard::lastText() const
{
    return m_last->text();
}

} // namespace talvo::forecast
