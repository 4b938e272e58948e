/*
 * A side panel that owns a ChartController for one indicator and rebuilds it when the indicator's
 * code, colour, range, sign or precision change. Each setter stores its input and passes it on to
 * the chart when one exists, so whatever arrived before the chart was built is replayed in
 * rebuildChart. The first view is set once per code, as soon as the store and the indicator allow
 * it, and later data leaves the view as the user moved it. Hover reports from the chart and most
 * setters re-render the rich-text read-out: the time, the value, then each asked lead with its
 * colour, error and caption, and a loading note.
 */
#include "ui/chart/legend/MagnifierDrawer.h"

#include "ui/chart/legend/LegendValues.h"
#include "ui/chart/legend/MagnifierChart.h"
#include "ui/drawing/ChartController.h"
#include "ui/i18n/Durations.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/ZoneTime.h"
#include "ui/indicators/ForwardLeads.h"
#include "ui/widgets/Icons.h"
#include "ui/widgets/StyleEngine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace talvo::legend {

namespace {

constexpr int kDrawerWidthPx = 420;
constexpr int kChartHeightPx = 240;
constexpr int kPriceAxisPx = 64;
const char* const kDrawerSheet =
    "#magnifier { background: @surface; border-left: @hairline solid @border; } QLabel { color: @text; }";

} // namespace

MagnifierDrawer::MagnifierDrawer(core::Timers& timers, QWidget* parent)
    : QFrame(parent)
    , m_timers(timers)
    , m_title(new QLabel(this))
    , m_close(new QToolButton(this))
    , m_chartHost(new QWidget(this))
    , m_readout(new QLabel(this))
{
    setObjectName(QStringLiteral("magnifier"));
    setFixedWidth(kDrawerWidthPx);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    auto* head = new QHBoxLayout;
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    head->addWidget(m_title, 1);
    head->addWidget(m_close);
    layout->addLayout(head);
    m_chartHost->setMinimumHeight(kChartHeightPx);
    layout->addWidget(m_chartHost, 1);
    m_readout->setTextFormat(Qt::RichText);
    m_readout->setWordWrap(true);
    layout->addWidget(m_readout);
    m_close->setObjectName(QStringLiteral("magnifierClose"));
    m_close->setAutoRaise(true);
    connect(m_close, &QToolButton::clicked, this, &MagnifierDrawer::closeRequested);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    // The shortcut works across the whole window, so it only asks to close while the drawer is
    // shown.
    connect(escape, &QShortcut::activated, this, [this] {
        if (isVisible())
            emit closeRequested();
    });
    updateHead();
    // A language change re-renders both texts from their keys.
    i18n::subscribe(this, [this](const QString&) {
        updateHead();
        updateReadout();
    });
}

MagnifierDrawer::~MagnifierDrawer() = default;

void MagnifierDrawer::setIndicator(const std::optional<indicators::ChartIndicator>& indicator)
{
    // The key joins code, colour, range flag, sign flag and precision; only a change in one of
    // these rebuilds the chart, such as the same indicator coming back with a new colour.
    const auto key = [](const std::optional<indicators::ChartIndicator>& i) {
        return i ? QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(i->code, i->colour.name())
                       .arg(i->bounded)
                       .arg(i->isSigned)
                       .arg(i->precision)
                 : QString();
    };
    const bool rebuild = key(indicator) != key(m_indicator);
    // A new code, or a change to or from none, lets applyData fit the first view again.
    const bool newCode = !indicator || !m_indicator || indicator->code != m_indicator->code;
    m_indicator = indicator;
    if (newCode)
        m_viewSet = false;
    updateHead();
    if (rebuild)
        rebuildChart();
}

void MagnifierDrawer::setTheme(widgets::ThemeName theme)
{
    // The page hands the theme over with every other input: only a new one restyles the drawer.
    if (m_themed && theme == m_theme)
        return;
    m_themed = true;
    m_theme = theme;
    const widgets::DesignTokens& tokens = widgets::designTokens(theme);
    widgets::setOwnStyleSheet(this, widgets::themedStyleSheet(QString::fromLatin1(kDrawerSheet), tokens));
    m_close->setIcon(widgets::icon(widgets::IconKind::Close, tokens.text2));
    if (m_chart)
        m_chart->setTheme(drawing::chartThemeOf(tokens, theme), widgets::themeNameText(theme));
    updateReadout();
}

void MagnifierDrawer::setTimeZone(const QString& ianaName)
{
    m_timeZone = ianaName;
    if (m_chart)
        m_chart->setTimeZone(ianaName);
    updateReadout();
}

void MagnifierDrawer::setTimeFrame(qint64 tfSec)
{
    // Held at 1 or more, so a zero or negative frame still gives the chart a positive step.
    m_tfSec = std::max<qint64>(tfSec, 1);
    if (m_chart)
        m_chart->setTimeFrame(m_tfSec);
}

void MagnifierDrawer::setPriceDecimals(int decimals)
{
    // Read only when the chart is rebuilt, so a change shows with the next rebuild.
    m_priceDecimals = decimals;
}

void MagnifierDrawer::setStore(const market::ChartStore* store, const std::vector<qint64>& futureTimes)
{
    m_store = store;
    m_future = futureTimes;
    applyData();
}

void MagnifierDrawer::setForward(const std::optional<market::ForwardWant>& want)
{
    m_want = want;
    if (m_chart && m_indicator) {
        // Without a chart the want is only stored; the chart gets a map holding just this code's
        // want, with a second argument that changes with the code and the number of leads.
        market::ForwardWants wants;
        if (want)
            wants[m_indicator->code] = *want;
        m_chart->setForward(wants,
                            m_indicator->code + QLatin1Char('|') + QString::number(want ? want->leads.size() : 0));
    }
    updateReadout();
}

void MagnifierDrawer::setShowFuture(bool showFuture)
{
    m_showFuture = showFuture;
    if (m_chart && m_indicator)
        m_chart->setVisibility({{m_indicator->code}, m_showFuture, 5, false});
    updateReadout();
}

void MagnifierDrawer::setLeadErrors(const QHash<int, double>& errors)
{
    m_leadErrors = errors;
    updateReadout();
}

void MagnifierDrawer::rebuildChart()
{
    // The old controller is destroyed before a new one is made on the same host widget.
    m_chart.reset();
    if (!m_indicator)
        return;
    drawing::ChartCallbacks callbacks;
    callbacks.onHover = [this](const std::optional<drawing::HoverPoint>& point) {
        // When the hover ends m_hoverSec is cleared, so the read-out goes back to the line's last
        // point.
        m_hoverSec = point ? std::optional<qint64>(point->timeSec) : std::nullopt;
        updateReadout();
    };
    m_chart = std::make_unique<drawing::ChartController>(m_chartHost, m_timers, std::move(callbacks));
    const widgets::DesignTokens& tokens = widgets::designTokens(m_theme);
    m_chart->setTheme(drawing::chartThemeOf(tokens, m_theme), widgets::themeNameText(m_theme));
    m_chart->setTimeFrame(m_tfSec);
    m_chart->setTimeZone(m_timeZone);
    m_chart->setComposition(magnifierComposition(*m_indicator, m_priceDecimals));
    m_chart->setVisibility({{m_indicator->code}, m_showFuture, 5, false});
    // The forced fit keeps the price pane, which only lends the small chart its times, smallest.
    m_chart->setPaneAsk({{}, {}, true});
    // Passes the stored want and data to the fresh chart; both calls also refresh the read-out.
    setForward(m_want);
    applyData();
}

void MagnifierDrawer::applyData()
{
    if (m_chart) {
        m_chart->setStore(m_store, m_future);
        // Waits until store and indicator are both set and magnifierView returns a view, which
        // needs a now time in the store.
        if (!m_viewSet && m_store && m_indicator) {
            // The plot width leaves room for the price axis and is at least 1 px; a 404 px host
            // gives 340.
            const double plotWidth = std::max(1, m_chartHost->width() - kPriceAxisPx);
            if (const auto first = magnifierView(*m_store, m_indicator->code, m_tfSec, plotWidth)) {
                m_chart->setView({*first, *first, QStringLiteral("mag|") + m_indicator->code, std::nullopt});
                m_viewSet = true;
            }
        }
    }
    updateReadout();
}

void MagnifierDrawer::updateHead()
{
    const QString name = m_indicator ? m_indicator->name : QString();
    m_title->setText(i18n::text(QStringLiteral("mag.title"), {{QStringLiteral("name"), name}}));
    setAccessibleName(i18n::text(QStringLiteral("mag.label"), {{QStringLiteral("name"), name}}));
    m_close->setToolTip(i18n::text(QStringLiteral("mag.close")));
    m_close->setAccessibleName(m_close->toolTip());
}

void MagnifierDrawer::updateReadout()
{
    m_readout->setText(readoutText());
}

QString MagnifierDrawer::readoutText() const
{
    // Empty until both an indicator and a store are set.
    if (!m_indicator || !m_store)
        return {};
    const widgets::DesignTokens& tokens = widgets::designTokens(m_theme);
    // Leads come from the want; without one none are listed and loading stays false.
    std::vector<int> leads = m_want ? m_want->leads : std::vector<int>{};
    const Readout readout = magnifierReadout(*m_store, m_indicator->code, m_hoverSec, leads);
    const QString muted = tokens.muted.name();
    QStringList lines;
    // Seconds become milliseconds for the formatter.
    QString time = readout.timeSec ? i18n::formatDateTime(*readout.timeSec * 1000, i18n::zoneNamed(m_timeZone))
                                   : QStringLiteral("—");
    // With the fan hidden, the time line carries a muted note.
    if (!m_showFuture)
        time += QStringLiteral(" <span style=\"color:%1\">%2</span>")
                    .arg(muted, i18n::text(QStringLiteral("mag.fanOff")).toHtmlEscaped());
    lines.append(time);
    const QString name = readout.predicted ? i18n::text(QStringLiteral("mag.prediction")) : m_indicator->name;
    lines.append(
        QStringLiteral("<span style=\"color:%1\">%2</span> %3")
            .arg(m_indicator->colour.name(), name.toHtmlEscaped(), indicatorNumber(readout.value, *m_indicator)));
    const auto codeSpec = indicators::forwardSpec(m_indicator->code);
    // Where the forward lines are measured from, once the want or the store tells.
    bool atKnown = m_want.has_value();
    // The store's forward state for the code takes precedence over the want's `at`, and either one
    // makes the placement known.
    market::ForwardAt at = m_want ? m_want->at : market::ForwardAt::Target;
    if (m_store->fwd) {
        const auto state = m_store->fwd->find(m_indicator->code);
        if (state != m_store->fwd->end()) {
            at = state->second.at;
            atKnown = true;
        }
    }
    for (const ReadoutLead& lead : readout.leads) {
        // The lead's alpha over the drawer's background, as the line is drawn.
        QColor sample = m_indicator->colour;
        if (codeSpec) {
            const double alpha = indicators::leadAlpha(lead.k, *codeSpec);
            // Blends the colour into the surface colour by alpha: alpha 0.5 on pure red over black
            // gives (0.5, 0, 0).
            sample = QColor::fromRgbF(sample.redF() * alpha + tokens.surface.redF() * (1 - alpha),
                                      sample.greenF() * alpha + tokens.surface.greenF() * (1 - alpha),
                                      sample.blueF() * alpha + tokens.surface.blueF() * (1 - alpha));
        }
        QString line = QStringLiteral("<span style=\"color:%1\">━</span> +%2 %3")
                           .arg(sample.name())
                           .arg(lead.k)
                           .arg(indicatorNumber(lead.value, *m_indicator));
        if (const auto error = m_leadErrors.constFind(lead.k); error != m_leadErrors.constEnd()) {
            // The sign is written separately from the magnitude, so an error of -0.25 shows as
            // −0.25 with a true minus sign.
            const QString magnitude = indicatorNumber(std::abs(*error), *m_indicator);
            line += QStringLiteral(" · ") +
                    i18n::text(QStringLiteral("fwd.error"),
                               {{QStringLiteral("value"),
                                 QString((*error < 0 ? QStringLiteral("−") : QStringLiteral("+")) + magnitude)}})
                        .toHtmlEscaped();
        }
        // A caption needs both a forward spec for the code and a known placement.
        if (codeSpec && atKnown) {
            const indicators::LeadCaption caption = indicators::leadCaption(lead.k, *codeSpec, at);
            QVariantHash values;
            if (caption.timeMinutes)
                values.insert(QStringLiteral("time"), i18n::durationText(*caption.timeMinutes, i18n::DurationForm::By));
            line += QStringLiteral(" <span style=\"color:%1\">(%2)</span>")
                        .arg(muted, i18n::text(caption.key, values).toHtmlEscaped());
        }
        lines.append(line);
    }
    if (readout.loading)
        lines.append(QStringLiteral("<span style=\"color:%1\">%2</span>")
                         .arg(muted, i18n::text(QStringLiteral("mag.loading")).toHtmlEscaped()));
    // Lines are joined with HTML breaks because the label renders rich text.
    return lines.join(QStringLiteral("<br>"));
}

} // namespace talvo::legend
