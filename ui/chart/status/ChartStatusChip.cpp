/*
 * Draws the chart's single status chip and keeps it sized and placed. setStatus() stores the chip,
 * then sets the tooltip, accessible name and visibility, resizes to sizeHint() and places it.
 * Placement only happens once keepAtTopCentre() has set a top margin; from then on an event filter
 * on the parent re-centres the chip on each parent resize. Painting reads the active theme tokens
 * every time, so a palette change only needs a repaint, while a font change needs a new size and
 * position.
 */
#include "ui/chart/status/ChartStatusChip.h"

#include "ui/chart/status/StatusDot.h"
#include "ui/widgets/StyleSheet.h"
#include "ui/widgets/ThemeManager.h"

#include <QEvent>
#include <QPainter>

namespace talvo::status {

namespace {

constexpr int kPaddingPx = widgets::metrics::kSpace12Px;
constexpr int kGapPx = widgets::metrics::kSpace8Px;

} // namespace

ChartStatusChip::ChartStatusChip(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("chartStatusChip"));
    setFont(widgets::uiFont(widgets::metrics::kDenseFontPx));
    setAttribute(Qt::WA_TranslucentBackground);
    hide();
}

void ChartStatusChip::setStatus(const ChartStatus& status)
{
    // An equal chip skips the whole relayout and repaint, so repeated identical statuses cost
    // nothing.
    if (status.chip == m_chip)
        return;
    m_chip = status.chip;
    setToolTip(m_chip ? m_chip->title : QString());
    setAccessibleName(m_chip ? m_chip->text : QString());
    setVisible(m_chip.has_value());
    updateGeometry();
    // updateGeometry() informs any layout, while resize() sets the size directly; place() centres
    // by width(), so the size must be current first.
    resize(sizeHint());
    place();
    update();
}

QSize ChartStatusChip::sizeHint() const
{
    const int textWidth = m_chip ? fontMetrics().horizontalAdvance(m_chip->text) : 0;
    // The width follows the painted parts: padding, dot, gap, text, padding. With no chip the text
    // width is 0.
    return {kPaddingPx + kDotSizePx + kGapPx + textWidth + kPaddingPx, kHeightPx};
}

void ChartStatusChip::keepAtTopCentre(int topMarginPx)
{
    m_topMarginPx = topMarginPx;
    if (parentWidget())
        parentWidget()->installEventFilter(this);
    place();
}

void ChartStatusChip::place()
{
    // Without a top margin the owner places the chip, so there is nothing to do here.
    if (!m_topMarginPx || !parentWidget())
        return;
    // For example, a parent 800 px wide and a chip 200 px wide give x = 300. A chip wider than its
    // parent gives a negative x, which is clamped to 0.
    const int x = (parentWidget()->width() - width()) / 2;
    move(std::max(0, x), *m_topMarginPx);
    // Raising keeps the chip above sibling widgets over the chart.
    raise();
}

bool ChartStatusChip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The base result is returned, so the filter only watches the parent's resizes and never
    // consumes them.
    return QWidget::eventFilter(watched, event);
}

void ChartStatusChip::paintEvent(QPaintEvent*)
{
    if (!m_chip)
        return;
    const widgets::DesignTokens& tokens = widgets::activeTokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px pen on whole pixels so the border is not clipped at the
    // widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A radius of half the height gives fully rounded ends.
    const qreal radius = box.height() / 2;
    painter.setPen(QPen(tokens.borderStrong, 1));
    painter.setBrush(tokens.raised);
    painter.drawRoundedRect(box, radius, radius);
    paintDot(painter, QPointF(kPaddingPx + kDotSizePx / 2.0, box.center().y()), m_chip->dot, tokens);
    painter.setPen(tokens.text);
    // The text starts after the dot and the gap and runs to the right edge.
    const QRect textRect(kPaddingPx + kDotSizePx + kGapPx, 0, width() - kPaddingPx - kDotSizePx - kGapPx, height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, m_chip->text);
}

void ChartStatusChip::changeEvent(QEvent* event)
{
    // The application palette changes with the theme; the chip takes the new theme's colours.
    if (event->type() == QEvent::PaletteChange)
        update();
    // A new font changes the text's width, so the chip goes through the same resize and placement
    // as in setStatus().
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        resize(sizeHint());
        place();
    }
    QWidget::changeEvent(event);
}

} // namespace talvo::status
