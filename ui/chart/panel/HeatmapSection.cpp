/*
 * HeatLegend paints the heat scale as a gradient bar, drawn at the heatmap's opacity, with low and
 * high labels under it. HeatmapSection shows either the heatmap controls (the on switch, the
 * threshold and opacity sliders in whole percent, the legend and a no-book hint) or a LockedBox,
 * depending on whether the context has an order book. The sliders write fractions through the
 * editor's changeSettings, and refresh converts the stored fractions back to percent. The legend's
 * numbers come from the context's heat scale and the threshold.
 */
#include "ui/chart/panel/HeatmapSection.h"

#include "ui/chart/panel/PanelControls.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/Numbers.h"
#include "ui/widgets/LockedBox.h"
#include "ui/widgets/Switch.h"
#include "ui/widgets/ThemeManager.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace talvo::panel {

namespace {

// The legend's height: the 8 px bar, then the label line below it.
constexpr int kLegendHeightPx = 30;
constexpr int kBarHeightPx = 8;

// Formats a slider value for display, e.g. 35 becomes "35%".
QString percent(int value)
{
    return QString::number(value) + QLatin1Char('%');
}

// Rounds a fraction to the nearest whole percent, e.g. 0.347 gives 35 and 0.004 gives 0.
int percentOf(double fraction)
{
    return static_cast<int>(std::lround(fraction * 100));
}

} // namespace

HeatLegend::HeatLegend(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void HeatLegend::show(const QList<QColor>& stops, double opacity, const QString& low, const QString& high)
{
    m_stops = stops;
    m_opacity = opacity;
    m_low = low;
    m_high = high;
    // The accessible description carries the same low and high texts that are painted.
    setAccessibleDescription(low + QStringLiteral(" – ") + high);
    update();
}

QSize HeatLegend::sizeHint() const
{
    return {160, kLegendHeightPx};
}

void HeatLegend::paintEvent(QPaintEvent*)
{
    const widgets::DesignTokens& tokens = widgets::activeTokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar(0.5, 0.5, width() - 1, kBarHeightPx);
    QList<QColor> stops;
    // Invalid colours are dropped and the remaining stops are spread evenly: three stops sit at 0,
    // 0.5 and 1, and a single stop at 0 gives a flat bar. With no valid stop only the labels are
    // drawn.
    for (const QColor& stop : m_stops) {
        if (stop.isValid())
            stops << stop;
    }
    if (!stops.isEmpty()) {
        QLinearGradient gradient(bar.topLeft(), bar.topRight());
        for (qsizetype i = 0; i < stops.size(); ++i)
            gradient.setColorAt(stops.size() == 1 ? 0.0 : double(i) / double(stops.size() - 1), stops[i]);
        // The opacity applies to the bar only and is reset to 1 so the labels draw fully opaque.
        painter.setOpacity(m_opacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(bar, 2, 2);
        painter.setOpacity(1);
    }
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(tokens.text2);
    // The labels share one strip under the bar, with low at the left and high at the right.
    const QRectF labels(0, bar.bottom() + 2, width(), height() - bar.bottom() - 2);
    painter.drawText(labels, Qt::AlignLeft | Qt::AlignTop, m_low);
    painter.drawText(labels, Qt::AlignRight | Qt::AlignTop, m_high);
}

HeatmapSection::HeatmapSection(PanelEditor& editor, QWidget* parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_controls(new QWidget(this))
    , m_show(new SwitchRow(widgets::catalogText(QStringLiteral("panel.showHeatmap")), {}, m_controls))
    , m_threshold(new SliderRow(widgets::catalogText(QStringLiteral("panel.threshold")),
                                widgets::catalogText(QStringLiteral("panel.heatThreshold")), 0, 90, 5, percent,
                                m_controls))
    , m_opacity(new SliderRow(widgets::catalogText(QStringLiteral("panel.opacity")),
                              widgets::catalogText(QStringLiteral("panel.heatOpacity")), 20, 100, 5, percent,
                              m_controls))
    , m_legendLabel(new QLabel(m_controls))
    , m_legend(new HeatLegend(m_controls))
    , m_noBook(makeHint(widgets::catalogText(QStringLiteral("panel.noBook")), m_controls))
    , m_locked(new widgets::LockedBox(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(makeSectionTitle(widgets::catalogText(QStringLiteral("panel.heatmap")), this));

    auto* controls = new QVBoxLayout(m_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(6);
    m_show->toggle()->setObjectName(QStringLiteral("heatmap"));
    // The switch only edits the settings; refresh then enables or disables the sliders from the
    // stored value.
    connect(m_show, &SwitchRow::toggled, this,
            [this](bool on) { m_editor.changeSettings([on](indicators::ChartSettings& s) { s.heatmap = on; }); });
    controls->addWidget(m_show);
    m_threshold->slider()->setObjectName(QStringLiteral("heatThreshold"));
    // Slider percent becomes a stored fraction, e.g. 35 gives 0.35; percentOf in refresh turns it
    // back into 35.
    connect(m_threshold, &SliderRow::moved, this, [this](int value) {
        m_editor.changeSettings([value](indicators::ChartSettings& s) { s.heatThreshold = value / 100.0; });
    });
    controls->addWidget(m_threshold);
    m_opacity->slider()->setObjectName(QStringLiteral("heatOpacity"));
    m_opacity->setTitle(widgets::catalogText(QStringLiteral("panel.opacityTitle")));
    connect(m_opacity, &SliderRow::moved, this, [this](int value) {
        m_editor.changeSettings([value](indicators::ChartSettings& s) { s.heatOpacity = value / 100.0; });
    });
    controls->addWidget(m_opacity);
    m_legendLabel->setObjectName(QStringLiteral("panelHint"));
    widgets::bindText(m_legendLabel, widgets::catalogText(QStringLiteral("panel.heatScale")),
                      [this](const QString& text) {
                          m_legendLabel->setText(text);
                          m_legend->setAccessibleName(text);
                      });
    controls->addWidget(m_legendLabel);
    controls->addWidget(m_legend);
    controls->addWidget(m_noBook);
    controls->addWidget(makeHint(widgets::catalogText(QStringLiteral("panel.heatText")), m_controls));
    layout->addWidget(m_controls);

    // The locked box stands in for the controls when the context has no order book, and its
    // compare-plans request goes to the editor.
    m_locked->setTitle(widgets::catalogText(QStringLiteral("panel.notIncluded")));
    m_locked->setText(widgets::catalogText(QStringLiteral("panel.heatLocked")));
    connect(m_locked, &widgets::LockedBox::comparePlansRequested, &m_editor, &PanelEditor::comparePlansRequested);
    layout->addWidget(m_locked);
    // A locale change reruns refresh so the legend's numbers are formatted for the new locale.
    widgets::onLocaleChange(this, [this] { refresh(m_editor.model()); });
}

void HeatmapSection::refresh(const PanelModel& model)
{
    const PanelContext& context = model.context;
    const indicators::ChartSettings& s = model.settings;
    // Exactly one of the controls and the locked box is visible.
    m_controls->setVisible(context.orderbook);
    m_locked->setVisible(!context.orderbook);
    m_locked->setPlan(context.planName);
    m_show->setChecked(s.heatmap);
    m_threshold->setValue(percentOf(s.heatThreshold));
    m_opacity->setValue(percentOf(s.heatOpacity));
    // While the heatmap is off the sliders are disabled but still show the stored values.
    m_threshold->setEnabled(s.heatmap);
    m_opacity->setEnabled(s.heatmap);
    // The legend needs both the heatmap on and a known scale; otherwise the label and the bar are
    // hidden and keep their last contents.
    const bool legend = s.heatmap && context.heatScale.has_value();
    m_legendLabel->setVisible(legend);
    m_legend->setVisible(legend);
    if (legend) {
        // High is the scale with its base asset appended, and low is the scale times the
        // threshold. For example, a scale of 12.5 and a threshold of 0.2 give a low of 2.5.
        const double scale = *context.heatScale;
        QString high = i18n::localNumber(scale, 2);
        if (!context.baseAsset.isEmpty())
            high += QLatin1Char(' ') + context.baseAsset;
        m_legend->show(context.heatStops, s.heatOpacity, i18n::localNumber(scale * s.heatThreshold, 2), high);
    }
    // The no-book hint shows only while the heatmap is on and the context reports no heat data.
    m_noBook->setVisible(s.heatmap && context.heatEmpty);
}

} // namespace talvo::panel
