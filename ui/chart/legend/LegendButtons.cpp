/*
 * Two painted legend buttons. EyeButton draws an eye outline from two quadratic curves and a
 * pupil, with a slash when hidden. FlatTextButton draws centred text with a rounded fill on hover
 * or focus and an optional border. Both setters return early when nothing changed, so repeated
 * legend refreshes cause no repaint. Both lighten or fill on hover or keyboard focus.
 */
#include "ui/chart/legend/LegendButtons.h"

#include <QPainter>
#include <QPainterPath>

namespace talvo::legend {

EyeButton::EyeButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Keyboard users can reach the eye with Tab, and focus then highlights it the same way the
    // pointer does.
    setFocusPolicy(Qt::TabFocus);
}

void EyeButton::setShown(bool shown, const QColor& colour)
{
    if (shown == m_shown && colour == m_colour)
        return;
    m_shown = shown;
    m_colour = colour;
    update();
}

void EyeButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = m_colour;
    // Hover or focus lightens the colour by 30%.
    if (underMouse() || hasFocus())
        colour = colour.lighter(130);
    painter.setPen(QPen(colour, 1.3));
    // On a 16 × 16 button the box spans x 2 to 14 and y 4 to 12. The curves' control points sit 3
    // px outside it, at y 1 and 15, which gives the lens shape.
    const QRectF box = QRectF(rect()).adjusted(2, 4, -2, -4);
    QPainterPath eye;
    eye.moveTo(box.left(), box.center().y());
    eye.quadTo(box.center().x(), box.top() - 3, box.right(), box.center().y());
    eye.quadTo(box.center().x(), box.bottom() + 3, box.left(), box.center().y());
    painter.drawPath(eye);
    painter.setBrush(colour);
    painter.drawEllipse(box.center(), 1.8, 1.8);
    // The hidden state adds a diagonal from lower left to upper right that reaches 2 px beyond the
    // box.
    if (!m_shown)
        painter.drawLine(QPointF(box.left() + 1, box.bottom() + 2), QPointF(box.right() - 1, box.top() - 2));
}

FlatTextButton::FlatTextButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // WA_Hover makes Qt repaint on pointer enter and leave, which the hover fill depends on.
    setAttribute(Qt::WA_Hover);
}

void FlatTextButton::setColours(const QColor& text, const QColor& hover, const QColor& border, bool boxed)
{
    if (text == m_text && hover == m_hover && border == m_border && boxed == m_boxed)
        return;
    m_text = text;
    m_hover = hover;
    m_border = border;
    m_boxed = boxed;
    update();
}

QSize FlatTextButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // A boxed button gets 10 px of extra width for its border, otherwise 4 px.
    return {metrics.horizontalAdvance(text()) + (m_boxed ? 10 : 4), metrics.height() + 2};
}

void FlatTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The fill is drawn before the border, so the border stays on top when both show.
    if (underMouse() || hasFocus()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_hover);
        painter.drawRoundedRect(box, 3, 3);
    }
    if (m_boxed) {
        painter.setPen(m_border);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 3, 3);
    }
    painter.setPen(m_text);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace talvo::legend
