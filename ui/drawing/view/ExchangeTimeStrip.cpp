/*
 * Paints the exchange-time row. setRow, setCursorLabel and setStripStyle store their input and
 * schedule a repaint, and setRow and setCursorLabel return early on unchanged input. paintEvent
 * then draws from the stored state in order: background and top border, mark labels, the zone
 * label on the right, and the cursor box last so it covers the labels. zoneLabelRect serves both
 * painting and the tooltip, so the two agree on where the label sits.
 */
#include "ui/drawing/view/ExchangeTimeStrip.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace talvo::view {
namespace {

constexpr int kLabelPaddingPx = 4;

} // namespace

ExchangeTimeStrip::ExchangeTimeStrip(QWidget* parent)
    : QWidget(parent)
{
    // paintEvent fills the whole rectangle, so Qt need not clear it first. The height is fixed at
    // the style's, while the width follows the layout.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ExchangeTimeStrip::setStripStyle(const ExchangeStripStyle& style)
{
    m_style = style;
    // The new style's height changes sizeHint, so the layout is told to ask again.
    updateGeometry();
    update();
}

bool ExchangeTimeStrip::setRow(const ExchangeRow& row)
{
    if (row == m_row)
        return false;
    m_row = row;
    ++m_rowChanges;
    update();
    return true;
}

void ExchangeTimeStrip::setCursorLabel(const std::optional<QString>& text, double x)
{
    // With no cursor text, a change of x alone is ignored, since nothing is shown.
    if (text == m_cursorText && (!text || x == m_cursorX))
        return;
    m_cursorText = text;
    m_cursorX = x;
    update();
}

QSize ExchangeTimeStrip::sizeHint() const
{
    return {200, m_style.heightPx};
}

QRect ExchangeTimeStrip::zoneLabelRect() const
{
    // Under the price axis, reaching left into the plot when the axis is narrower than the label.
    // Two pixels of slack: glyphs taken from a fallback font (the minus sign) may measure short.
    const int textWidth = QFontMetrics(m_style.font).horizontalAdvance(m_row.zoneLabel) + 2 * kLabelPaddingPx + 2;
    // For example, width 800 with plot 740 and a label 120 wide gives left 680, while a label 40
    // wide gives 740. The rect never starts right of the axis or left of 0.
    const int left = std::max(0, std::min(m_row.plotWidth, width() - textWidth));
    return {left, 0, width() - left, height()};
}

void ExchangeTimeStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_style.background);
    painter.fillRect(QRect(0, 0, width(), 1), m_style.border);
    painter.setFont(m_style.font);
    const QFontMetrics metrics(m_style.font);
    const double plotWidth = std::max(0, m_row.plotWidth);
    // Each label centred on its mark, kept inside the plot.
    const auto place = [&](double x, int textWidth) {
        // For example, a 40-pixel label at x 10 would start at −10 and is moved to 0.
        return std::clamp(x - textWidth / 2.0, 0.0, std::max(0.0, plotWidth - textWidth));
    };
    painter.setPen(m_style.text);
    const QRect zone = zoneLabelRect();
    // A label that would run under the zone label is left out rather than cut.
    const int labelsRight = std::min(m_row.plotWidth, zone.left());
    for (const ExchangeRowLabel& label : m_row.labels) {
        const int textWidth = metrics.horizontalAdvance(label.text);
        const double left = place(label.x, textWidth);
        if (left + textWidth > labelsRight)
            continue;
        // Text starts at y 1, below the one-pixel border.
        painter.drawText(QRectF(left, 1, textWidth + 1, height() - 1), Qt::AlignLeft | Qt::AlignVCenter, label.text);
    }
    const QRect zoneText = zone.adjusted(kLabelPaddingPx, 1, -kLabelPaddingPx, 0);
    // A zone label wider than its padded rect is elided at the right.
    painter.drawText(zoneText, Qt::AlignRight | Qt::AlignVCenter,
                     metrics.elidedText(m_row.zoneLabel, Qt::ElideRight, zoneText.width()));
    if (m_cursorText) {
        const int boxWidth = metrics.horizontalAdvance(*m_cursorText) + 2 * kLabelPaddingPx;
        const QRectF box(place(m_cursorX, boxWidth), 1, boxWidth, height() - 1);
        painter.fillRect(box, m_style.cursorBackground);
        painter.setPen(m_style.cursorText);
        painter.drawText(box, Qt::AlignCenter, *m_cursorText);
    }
}

bool ExchangeTimeStrip::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (zoneLabelRect().contains(help->pos()) && !m_zoneTitle.isEmpty())
            QToolTip::showText(help->globalPos(), m_zoneTitle, this);
        else
            QToolTip::hideText();
        // Tooltip events are consumed here. Any tooltip is hidden when the pointer is off the
        // label or there is no title.
        return true;
    }
    return QWidget::event(event);
}

} // namespace talvo::view
