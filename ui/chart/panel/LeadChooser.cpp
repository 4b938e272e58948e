/*
 * Lets the user pick which forward leads of one indicator are drawn. A count line carries quick
 * links (1–5, all, none), a grid of LeadChip toggles is laid out five per row, and an optional
 * line lists per-lead errors. The chooser holds no chosen set of its own: each click reads the
 * current choice from the editor's model, changes it, and writes the whole list back with
 * setCodeLeads through changeSettings; refresh then checks the chips from the model. The set of
 * chips is fixed at construction from offeredLeads; setIndicator only recolours the samples and
 * retitles.
 */
#include "ui/chart/panel/LeadChooser.h"

#include "ui/chart/panel/ArrowNavigation.h"
#include "ui/chart/panel/LineSample.h"
#include "ui/i18n/Durations.h"
#include "ui/i18n/Localisation.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/KeptWidgets.h"
#include "ui/widgets/ThemeManager.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace talvo::panel {

namespace {

// Chip i goes to row i / 5 and column i % 5; for example, the seventh chip (i = 6) lands in row 1,
// column 1.
constexpr int kChipColumns = 5;
constexpr int kChipHeightPx = 24;
constexpr int kChipWidthPx = 44;

QString leadText(int lead)
{
    // Lead 3 gives "+3".
    return QLatin1Char('+') + QString::number(lead);
}

} // namespace

QString leadTitle(int lead, const indicators::ForwardSpec& codeSpec, indicators::DrawAt at)
{
    // The caption's key is translated with a "time" value only when the caption carries minutes.
    const indicators::LeadCaption caption = indicators::leadCaption(lead, codeSpec, at);
    QVariantHash values;
    if (caption.timeMinutes)
        values.insert(QStringLiteral("time"), i18n::durationText(*caption.timeMinutes, i18n::DurationForm::By));
    return leadText(lead) + QStringLiteral(": ") + i18n::text(caption.key, values);
}

LeadChip::LeadChip(int lead, QWidget* parent)
    : QAbstractButton(parent)
    , m_lead(lead)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Text and accessible name are both "+lead".
    setText(leadText(lead));
    setAccessibleName(leadText(lead));
}

// Stores the colour and dash of the line that is drawn under the text while the chip is checked.
void LeadChip::setSample(const QColor& colour, indicators::Dash dash)
{
    m_colour = colour;
    m_dash = dash;
    update();
}

QSize LeadChip::sizeHint() const
{
    return {kChipWidthPx, kChipHeightPx};
}

void LeadChip::paintEvent(QPaintEvent*)
{
    const widgets::DesignTokens& tokens = widgets::activeTokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool on = isChecked();
    // A focused chip gets the accent outline; otherwise a checked chip gets the stronger border.
    painter.setPen(QPen(hasFocus() ? tokens.accentText : (on ? tokens.borderStrong : tokens.border), 1));
    painter.setBrush(on ? tokens.hover : (underMouse() ? tokens.hover : Qt::transparent));
    painter.drawRoundedRect(box, 3, 3);
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(on);
    painter.setFont(font);
    painter.setPen(on ? tokens.text : tokens.muted);
    // A checked chip lifts its bold text 5 px to make room for the sample line, which is inset 8
    // px on each side. On a 44 px chip the box is 43 px wide, so the line is 27 px long.
    const QRectF textBox = on ? box.adjusted(0, 0, 0, -5) : box;
    painter.drawText(textBox, Qt::AlignCenter, text());
    if (on)
        paintLine(painter, box.left() + 8, box.bottom() - 5, box.width() - 16, m_dash, m_colour);
}

LeadChooser::LeadChooser(const indicators::ChartIndicator& indicator, const indicators::ForwardSpec& codeSpec,
                         PanelEditor& editor, ArrowNavigation* navigation, bool withErrors, QWidget* parent)
    : QWidget(parent)
    , m_indicator(indicator)
    , m_codeSpec(codeSpec)
    , m_editor(editor)
    , m_withErrors(withErrors)
    , m_count(new QLabel(this))
    , m_errors(new QLabel(this))
{
    setObjectName(QStringLiteral("leadChooser"));
    widgets::onLocaleChange(this, [this] { retitle(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 2, 0, 6);
    layout->setSpacing(4);

    auto* head = new QHBoxLayout;
    head->setSpacing(2);
    m_count->setObjectName(QStringLiteral("panelHint"));
    head->addWidget(m_count);
    head->addStretch(1);
    // The first item of each pair is the id passed to quickChoiceLeads; the second is only the
    // link's label.
    const QList<QPair<QString, widgets::TextSource>> quick = {
        {QStringLiteral("1-5"), widgets::fixedText(QStringLiteral("1–5"))},
        {QStringLiteral("all"), widgets::catalogText(QStringLiteral("fwd.all"))},
        {QStringLiteral("none"), widgets::catalogText(QStringLiteral("fwd.none"))},
    };
    for (qsizetype i = 0; i < quick.size(); ++i) {
        // Dots go between links, never before the first one.
        if (i > 0) {
            auto* dot = new QLabel(QStringLiteral("·"), this);
            dot->setObjectName(QStringLiteral("panelHint"));
            head->addWidget(dot);
        }
        QPushButton* button = widgets::makeButton(quick[i].second, widgets::ButtonVariant::Ghost, this);
        button->setObjectName(QStringLiteral("panelLink"));
        const QString choice = quick[i].first;
        connect(button, &QPushButton::clicked, this,
                [this, choice] { choose(indicators::quickChoiceLeads(m_codeSpec, choice)); });
        head->addWidget(button);
    }
    layout->addLayout(head);

    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    const QList<int> offered = indicators::offeredLeads(codeSpec);
    for (qsizetype i = 0; i < offered.size(); ++i) {
        auto* chip = new LeadChip(offered[i], this);
        chip->setObjectName(QStringLiteral("chip:%1#%2").arg(indicator.code).arg(offered[i]));
        const int lead = offered[i];
        widgets::bindText(
            chip, [lead, codeSpec] { return leadTitle(lead, codeSpec, indicators::DrawAt::Target); },
            [chip](const QString& text) { chip->setToolTip(text); });
        connect(chip, &LeadChip::clicked, this, [this, lead] {
            // Toggles against the model's current choice: with [1, 2] chosen, clicking 3 gives [1,
            // 2, 3] and clicking 2 gives [1]. New leads are appended at the end.
            QList<int> chosen =
                indicators::chosenLeads(m_editor.model().settings.forward, m_indicator.code, m_codeSpec);
            if (chosen.contains(lead))
                chosen.removeAll(lead);
            else
                chosen << lead;
            choose(chosen);
        });
        // The navigation is optional; with null, the chips take no part in arrow-key movement.
        if (navigation)
            navigation->addChip(chip, indicator.code);
        grid->addWidget(chip, static_cast<int>(i / kChipColumns), static_cast<int>(i % kChipColumns));
        m_chips << chip;
    }
    // Stretching the column after the last chip column packs the chips to the left.
    grid->setColumnStretch(kChipColumns, 1);
    layout->addLayout(grid);
    // Runs after all the chips exist, so each one gets its sample.
    showIndicator();

    m_errors->setObjectName(QStringLiteral("panelHint"));
    m_errors->setWordWrap(true);
    widgets::bindText(this, widgets::catalogText(QStringLiteral("fwd.errorTitle")),
                      [this](const QString& text) { m_errors->setToolTip(text); });
    layout->addWidget(m_errors);
    widgets::onLocaleChange(this, [this] { refresh(m_editor.model()); });
}

void LeadChooser::setIndicator(const indicators::ChartIndicator& indicator)
{
    if (indicator == m_indicator)
        return;
    m_indicator = indicator;
    retitle();
    showIndicator();
}

void LeadChooser::retitle()
{
    setAccessibleName(i18n::text(QStringLiteral("fwd.linesOf"), {{QStringLiteral("name"), m_indicator.name}}));
}

void LeadChooser::showIndicator()
{
    // Each chip's sample: the line at its lead's alpha.
    for (LeadChip* chip : std::as_const(m_chips)) {
        QColor colour = m_indicator.colour;
        // Each chip's sample alpha comes from its lead.
        colour.setAlphaF(indicators::leadAlpha(chip->lead(), m_codeSpec));
        chip->setSample(colour, m_indicator.dash);
    }
}

void LeadChooser::refresh(const PanelModel& model)
{
    const indicators::ForwardPrefs& prefs = model.settings.forward;
    const QList<int> chosen = indicators::chosenLeads(prefs, m_indicator.code, m_codeSpec);
    // n is the number of chosen leads and total is the number of chips offered.
    QString count = i18n::text(QStringLiteral("fwd.count"),
                               {{QStringLiteral("n"), chosen.size()}, {QStringLiteral("total"), m_chips.size()}});
    // When the spec's first lead is 0, a second catalog note is appended.
    if (m_codeSpec.first == 0)
        count += QStringLiteral(" · ") + i18n::text(QStringLiteral("fwd.zeroAlways"));
    widgets::showText(m_count, count);
    for (LeadChip* chip : std::as_const(m_chips))
        chip->setChecked(chosen.contains(chip->lead()));
    // Without the error line, or with no error text, the label is emptied and hidden.
    const QString errors = m_withErrors ? errorText(model) : QString();
    widgets::showText(m_errors, errors);
    m_errors->setVisible(!errors.isEmpty());
}

void LeadChooser::choose(const QList<int>& leads)
{
    // The code is copied before the callback runs, and the callback captures it by reference.
    const QString code = m_indicator.code;
    m_editor.changeSettings(
        [&](indicators::ChartSettings& s) { s.forward = indicators::setCodeLeads(s.forward, code, leads); });
}

QString LeadChooser::errorText(const PanelModel& model) const
{
    // Empty when analysis is off, or when no lead has an mae; otherwise every error is listed,
    // including ones without an mae, which are formatted from nullopt.
    if (!model.context.forward.analysis)
        return {};
    const std::vector<indicators::LeadError> errors = model.forwardErrors.value(m_indicator.code);
    if (std::none_of(errors.begin(), errors.end(), [](const indicators::LeadError& e) { return e.mae.has_value(); }))
        return {};
    QStringList parts;
    for (const indicators::LeadError& error : errors)
        parts << leadText(error.k) + QLatin1Char(' ') + panelValueText(m_indicator, error.mae);
    // Gives a translated heading, then the entries, for example "+1 a · +2 b".
    return i18n::text(QStringLiteral("fwd.errorRow")) + QStringLiteral(": ") + parts.join(QStringLiteral(" · "));
}

} // namespace talvo::panel
