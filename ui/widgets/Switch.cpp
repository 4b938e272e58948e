/*
 * Paints a checkable button as a rounded track with a circular knob. It keeps its accessible name
 * and tooltip in step with the current language by re-evaluating its TextSource members in
 * retranslate. Checking, clicking and keyboard toggling come from QAbstractButton; only the size
 * and the drawing are its own.
 */
#include "ui/widgets/Switch.h"

#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/ThemeManager.h"

#include <QPainter>

namespace talvo::widgets {

namespace {
// Knob diameter is 18 - 2 * 3 = 12. Its left edge is at 3 when off and at 30 - 3 - 12 = 15 when
// on.
constexpr int kTrackWidthPx = 30;
constexpr int kTrackHeightPx = 18;
constexpr int kKnobInsetPx = 3;
} // namespace

Switch::Switch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // With a fixed policy, layouts keep the widget at exactly the 30 by 18 track of sizeHint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    onLocaleChange(this, [this] { retranslate(); });
}

void Switch::setLabel(TextSource label)
{
    m_label = std::move(label);
    retranslate();
}

void Switch::setTitle(TextSource title)
{
    m_title = std::move(title);
    retranslate();
}

QSize Switch::sizeHint() const
{
    return {kTrackWidthPx, kTrackHeightPx};
}

void Switch::paintEvent(QPaintEvent*)
{
    const DesignTokens& tokens = activeTokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px pen on pixel centres, so the stroke is not clipped at the
    // widget edge.
    const QRectF track = QRectF(0, 0, kTrackWidthPx, kTrackHeightPx).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    const bool on = isChecked();
    painter.setOpacity(isEnabled() ? 1.0 : 0.45);
    // A focused off switch gets an accentText border; an on switch always uses the accent colour.
    painter.setPen(QPen(on ? tokens.accent : (hasFocus() ? tokens.accentText : tokens.borderStrong), 1));
    painter.setBrush(on ? tokens.accent : tokens.hover);
    painter.drawRoundedRect(track, radius, radius);
    const qreal knob = kTrackHeightPx - 2 * kKnobInsetPx;
    const qreal x = on ? kTrackWidthPx - kKnobInsetPx - knob : kKnobInsetPx;
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? tokens.onAccent : tokens.text2);
    painter.drawEllipse(QRectF(x, kKnobInsetPx, knob, knob));
}

void Switch::retranslate()
{
    // An empty source gives an empty name and clears the tooltip.
    setAccessibleName(m_label ? m_label() : QString());
    setToolTip(m_title ? m_title() : QString());
}

} // namespace talvo::widgets
