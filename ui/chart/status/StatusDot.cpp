/*
 * Maps each DotKind to a theme colour and paints the round dot. Both the StatusDot widget and the
 * chart's chip draw through paintDot(), so their size and colours match.
 */
#include "ui/chart/status/StatusDot.h"

#include "ui/widgets/ThemeManager.h"

#include <QEvent>
#include <QPainter>

namespace talvo::status {

QColor dotColour(DotKind kind, const widgets::DesignTokens& tokens)
{
    switch (kind) {
    case DotKind::Connected: return tokens.up;
    case DotKind::Stale: return tokens.warn;
    case DotKind::Offline: return tokens.down;
    }
    // This fallback covers values outside the enum.
    return tokens.muted;
}

void paintDot(QPainter& painter, QPointF centre, DotKind kind, const widgets::DesignTokens& tokens)
{
    // save() and restore() keep the pen, brush and hint changes from leaking into the caller's
    // painter, such as the chip's.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColour(kind, tokens));
    const qreal radius = kDotSizePx / 2.0;
    painter.drawEllipse(centre, radius, radius);
    painter.restore();
}

StatusDot::StatusDot(QWidget* parent)
    : QWidget(parent)
{
    // The widget is exactly one dot across, so its centre is the dot's centre.
    setFixedSize(kDotSizePx, kDotSizePx);
}

void StatusDot::setKind(DotKind kind)
{
    // An unchanged kind skips the repaint.
    if (kind == m_kind)
        return;
    m_kind = kind;
    update();
}

void StatusDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintDot(painter, QRectF(rect()).center(), m_kind, widgets::activeTokens());
}

void StatusDot::changeEvent(QEvent* event)
{
    // The application palette changes with the theme; the dot takes the new theme's colours.
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace talvo::status
