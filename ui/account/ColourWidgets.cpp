/*
 * Draws and edits the colour sheet's small controls. ColourWell paints a rounded swatch.
 * ColourPicker pairs a well with either an editable code field or a read-only label, and sends
 * both the dialog's choice and typed text through type(), which drops anything validColour rejects
 * and emits colourChosen for the rest. ColourPreview paints one indicator's look from a
 * PreviewLook, converting the pixel dash lengths from previewDashes into Qt's pen-width units.
 * HeatBar spreads its stops evenly along a horizontal gradient.
 */
#include "ui/account/ColourWidgets.h"

#include "ui/i18n/Localisation.h"
#include "ui/indicators/ColourSchemes.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/ThemeManager.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace talvo::account {

namespace {

// The well's fixed size and its sizeHint both come from these two constants.
constexpr int kWellWidthPx = 22;
constexpr int kWellHeightPx = 18;
constexpr int kCodeFieldWidthPx = 84;
constexpr int kHeatBarHeightPx = 12;
constexpr int kHeatBarWidthPx = 240;
// The preview's geometry in pixels.
constexpr qreal kTopY = 4;
constexpr qreal kMiddleY = 9;
constexpr qreal kBottomY = 14;
// With a prediction the lines stop at 36 px, leaving a 3 px gap before the prediction segment runs
// from 39 px to the 60 px edge.
constexpr qreal kLineEndWithPrediction = 36;
constexpr qreal kPredictionStart = 39;
constexpr qreal kWideLinePx = 2.5;
constexpr qreal kThinLinePx = 1.5;
// Band lines are drawn at 85 % opacity and the middle line at 50 %, so the middle recedes between
// the two bands.
constexpr qreal kBandLineAlpha = 0.85;
constexpr qreal kMiddleLineAlpha = 0.5;

// Works on its own copy of the colour and replaces the alpha with a 0 to 1 fraction.
QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

} // namespace

ColourWell::ColourWell(QWidget* parent)
    : QAbstractButton(parent)
{
    setFixedSize(kWellWidthPx, kWellHeightPx);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void ColourWell::setColour(const QColor& colour)
{
    m_colour = colour;
    update();
}

QSize ColourWell::sizeHint() const
{
    return {kWellWidthPx, kWellHeightPx};
}

void ColourWell::paintEvent(QPaintEvent*)
{
    const widgets::DesignTokens& tokens = widgets::activeTokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A half-pixel inset centres the 1 px border on whole pixels, so it is neither blurred nor
    // clipped at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The border switches to the accent colour while the well has keyboard focus, which is its
    // only focus indicator.
    painter.setPen(QPen(hasFocus() ? tokens.accentText : tokens.borderStrong, 1));
    // A disabled (read-only) well is filled at 60 % opacity.
    painter.setBrush(isEnabled() ? m_colour : withAlpha(m_colour, 0.6));
    painter.drawRoundedRect(box, widgets::metrics::kRadiusBadgePx, widgets::metrics::kRadiusBadgePx);
}

ColourPicker::ColourPicker(widgets::TextSource label, bool editable, QWidget* parent)
    : QWidget(parent)
    , m_label(std::move(label))
    , m_editable(editable)
    , m_well(new ColourWell(this))
{
    setObjectName(QStringLiteral("colourPicker"));
    // As high as the code field, read-only or not, so every row of the sheet lines up.
    setFixedHeight(widgets::metrics::kHeightFormControlPx);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(widgets::metrics::kSpace6Px);
    layout->addWidget(m_well, 0, Qt::AlignVCenter);
    // Read-only wells are disabled, so they cannot be clicked and the colour dialog is only wired
    // up in the editable branch.
    m_well->setEnabled(editable);
    if (editable) {
        m_code = new QLineEdit(this);
        m_code->setObjectName(QStringLiteral("colourCode"));
        // Seven characters fit "#" plus six hexadecimal digits.
        m_code->setMaxLength(kCodeChars);
        m_code->setFixedWidth(kCodeFieldWidthPx);
        m_code->setProperty("mono", true);
        layout->addWidget(m_code);
        // textEdited fires only for user input and not for setText, so setColour never loops back
        // into type().
        connect(m_code, &QLineEdit::textEdited, this, [this](const QString& text) { type(text); });
        // On leaving the field, the text reverts to m_colour, the last valid colour; a half-typed
        // or invalid code is discarded.
        connect(m_code, &QLineEdit::editingFinished, this, [this] { m_code->setText(m_colour); });
        connect(m_well, &QAbstractButton::clicked, this, [this] {
            // The dialog opens on the current colour. A cancelled dialog returns an invalid
            // QColor, which is ignored.
            const QColor chosen = QColorDialog::getColor(QColor(m_colour), window(), m_label ? m_label() : QString());
            if (chosen.isValid())
                type(chosen.name());
        });
    } else {
        m_codeText = new QLabel(this);
        m_codeText->setObjectName(QStringLiteral("colourCode"));
        m_codeText->setProperty("mono", true);
        m_codeText->setProperty("tone", QStringLiteral("secondary"));
        layout->addWidget(m_codeText, 0, Qt::AlignVCenter);
    }
    layout->addStretch(1);
    widgets::onLocaleChange(this, [this] { retranslate(); });
}

void ColourPicker::retranslate()
{
    const QString label = m_label ? m_label() : QString();
    m_well->setAccessibleName(label);
    m_well->setToolTip(label);
    if (m_code)
        m_code->setAccessibleName(i18n::text(QStringLiteral("colors.codeAria"), {{"label", label}}));
}

void ColourPicker::setColour(const QString& colour)
{
    m_colour = colour;
    m_well->setColour(QColor(colour));
    // The field is not rewritten while it has focus, so an update cannot overwrite what the user
    // is typing.
    if (m_code && !m_code->hasFocus())
        m_code->setText(colour);
    if (m_codeText)
        m_codeText->setText(colour);
}

void ColourPicker::type(const QString& text)
{
    // Typing into a read-only picker is ignored, even when type() is called directly.
    if (!m_editable)
        return;
    // Surrounding spaces are trimmed first. A code validColour rejects leaves the current colour
    // and well unchanged.
    const std::optional<QString> valid = indicators::validColour(QJsonValue(text.trimmed()));
    if (!valid)
        return;
    // The field's text is left alone, so the user keeps typing while the well already shows the
    // new colour.
    m_colour = *valid;
    m_well->setColour(QColor(*valid));
    emit colourChosen(*valid);
}

// Lengths are in pixels. For example, Dashed gives 3 px on and 3 px off.
QList<qreal> previewDashes(indicators::LineStyle style)
{
    switch (style) {
    case indicators::LineStyle::Solid: return {};
    case indicators::LineStyle::Dashed: return {3, 3};
    case indicators::LineStyle::Long: return {8, 5};
    case indicators::LineStyle::Dots: return {1.5, 1.5};
    case indicators::LineStyle::Sparse: return {1.5, 5};
    }
    // Reached only for a value outside the enum; it is drawn solid.
    return {};
}

ColourPreview::ColourPreview(PreviewLook look, QWidget* parent)
    : QWidget(parent)
    , m_look(std::move(look))
{
    setFixedSize(kWidthPx, kHeightPx);
}

void ColourPreview::setLook(PreviewLook look)
{
    m_look = std::move(look);
    update();
}

void ColourPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Width-2 indicators are drawn at 2.5 px and all others at 1.5 px.
    const qreal width = m_look.wide ? kWideLinePx : kThinLinePx;
    const qreal lineEnd = m_look.prediction ? kLineEndWithPrediction : kWidthPx;
    const auto line = [&](qreal y, const QColor& colour, indicators::LineStyle style, qreal from, qreal to) {
        QPen pen(colour, width);
        // Flat caps keep dashes at their exact length and stop lines from poking past their end
        // points.
        pen.setCapStyle(Qt::FlatCap);
        const QList<qreal> dashes = previewDashes(style);
        if (!dashes.isEmpty()) {
            // Qt counts dash lengths in pen widths.
            QList<qreal> pattern;
            for (qreal dash : dashes)
                pattern << dash / width;
            pen.setDashPattern(pattern);
        }
        painter.setPen(pen);
        painter.drawLine(QPointF(from, y), QPointF(to, y));
    };
    if (m_look.channel) {
        // The band fill uses the middle line's colour at bandAlpha and is 10 px high, spanning the
        // top and bottom line positions.
        painter.fillRect(QRectF(0, kTopY, lineEnd, kBottomY - kTopY), withAlpha(m_look.line, m_look.bandAlpha));
        line(kTopY, withAlpha(m_look.upper, kBandLineAlpha), m_look.styles.band, 0, lineEnd);
        line(kMiddleY, withAlpha(m_look.line, kMiddleLineAlpha), m_look.styles.main, 0, lineEnd);
        line(kBottomY, withAlpha(m_look.lower, kBandLineAlpha), m_look.styles.band, 0, lineEnd);
    } else {
        line(kMiddleY, m_look.line, m_look.styles.main, 0, lineEnd);
    }
    // The prediction continues the middle line's colour and y-position, but in the prediction
    // style.
    if (m_look.prediction)
        line(kMiddleY, m_look.line, m_look.styles.pred, kPredictionStart, kWidthPx);
}

HeatBar::HeatBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("heatBar"));
    // Only the height is pinned to 12 px; the width follows the layout.
    setMinimumHeight(kHeatBarHeightPx);
    setMaximumHeight(kHeatBarHeightPx);
}

void HeatBar::setStops(const QList<QColor>& stops)
{
    m_stops = stops;
    update();
}

QSize HeatBar::sizeHint() const
{
    return {kHeatBarWidthPx, kHeatBarHeightPx};
}

void HeatBar::paintEvent(QPaintEvent*)
{
    // Nothing is painted until stops are set.
    if (m_stops.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, width(), 0);
    for (qsizetype i = 0; i < m_stops.size(); ++i)
        gradient.setColorAt(m_stops.size() == 1 ? 0 : qreal(i) / qreal(m_stops.size() - 1), m_stops[i]);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(rect()), widgets::metrics::kRadiusBadgePx, widgets::metrics::kRadiusBadgePx);
}

} // namespace talvo::account
