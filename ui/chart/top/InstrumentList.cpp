/*
 * Draws the picker's matching instruments as fixed-height rows and tracks one highlighted row.
 * setRows replaces the rows, sizes the widget to fit them exactly and highlights the first.
 * setHighlight clamps any index and emits highlightChanged only on a real change, which the popup
 * uses to scroll that row into view. Hovering moves the highlight, and a left release on a row
 * highlights it and emits rowPicked. Painting walks only the rows the dirty rectangle touches, and
 * fills each row from the right: pair or status first, then the canonical, then the source badge
 * right after the canonical.
 */
#include "ui/chart/top/InstrumentList.h"

#include "ui/chart/top/InstrumentMatch.h"
#include "ui/chart/top/InstrumentPaint.h"
#include "ui/widgets/ThemeManager.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace talvo::top {

namespace {

// Inset of a row's text from its left and right edges; kGapPx separates the right-hand text, the
// canonical and the badge.
constexpr int kPaddingPx = 10;
constexpr int kGapPx = 8;

} // namespace

InstrumentList::InstrumentList(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("instrumentList"));
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void InstrumentList::setRows(std::vector<market::Instrument> rows)
{
    m_rows = std::move(rows);
    // The height is fixed to rows times kRowHeightPx, e.g. 7 rows make 210 px, so the enclosing
    // scroll area scrolls instead of squeezing the rows.
    setFixedHeight(count() * kRowHeightPx);
    // Resetting first means setHighlight(0) always sees a change, so it repaints and emits even
    // when row 0 was already highlighted.
    m_highlight = -1;
    setHighlight(0);
    updateGeometry();
    update();
}

void InstrumentList::setHighlight(int row)
{
    // Any index is pulled into 0..count-1, e.g. -1 becomes 0 and 99 with 5 rows becomes 4; an
    // empty list always gives -1.
    const int clamped = m_rows.empty() ? -1 : std::clamp(row, 0, count() - 1);
    if (clamped == m_highlight)
        return;
    m_highlight = clamped;
    update();
    emit highlightChanged(m_highlight);
}

void InstrumentList::moveHighlight(int delta)
{
    setHighlight(m_highlight + delta);
}

QRect InstrumentList::rowRect(int row) const
{
    return {0, row * kRowHeightPx, width(), kRowHeightPx};
}

int InstrumentList::rowAt(const QPoint& point) const
{
    if (point.y() < 0 || point.x() < 0 || point.x() >= width())
        return -1;
    // Integer division picks the band: y 65 with 30 px rows is row 2; a point below the last row
    // gives -1.
    const int row = point.y() / kRowHeightPx;
    return row < count() ? row : -1;
}

QSize InstrumentList::sizeHint() const
{
    return {320, count() * kRowHeightPx};
}

void InstrumentList::paintEvent(QPaintEvent* event)
{
    const widgets::DesignTokens& tokens = widgets::activeTokens();
    QPainter painter(this);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    // Only rows the damaged area touches are drawn: a rect from y 40 to 95 paints rows 1 to 3.
    const int first = qMax(0, event->rect().top() / kRowHeightPx);
    const int last = qMin(count() - 1, event->rect().bottom() / kRowHeightPx);
    for (int row = first; row <= last; ++row) {
        const market::Instrument& instrument = m_rows[static_cast<size_t>(row)];
        const QRect box = rowRect(row);
        if (row == m_highlight) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(tokens.hover);
            painter.drawRoundedRect(QRectF(box).adjusted(2, 1, -2, -1), widgets::metrics::kRadiusControlPx,
                                    widgets::metrics::kRadiusControlPx);
        }
        const QRect inner = box.adjusted(kPaddingPx, 0, -kPaddingPx, 0);
        const QString right = pairOrStatus(instrument);
        // The right text takes its natural width but never more than a third of the row, so the
        // canonical keeps room; when cut it elides on the left.
        const int rightWidth = qMin(roomFor(font(), right), inner.width() / 3);
        painter.setPen(instrument.status == u"active" ? tokens.text2 : tokens.muted);
        painter.drawText(QRect(inner.right() - rightWidth + 1, inner.top(), rightWidth, inner.height()),
                         Qt::AlignRight | Qt::AlignVCenter, metrics.elidedText(right, Qt::ElideLeft, rightWidth));
        const int badge = sourceBadgeWidth(font(), instrument.source);
        // The canonical gets what remains after the right text and, when there is a badge, the
        // badge plus a second gap; the badge is then placed after the width the canonical actually
        // used, not at a fixed column.
        const int room = inner.width() - rightWidth - kGapPx - (badge > 0 ? badge + kGapPx : 0);
        const int used = paintCanonical(painter, QRect(inner.left(), inner.top(), qMax(0, room), inner.height()),
                                        instrument.canonical, tokens.text, tokens.muted);
        if (badge > 0)
            paintSourceBadge(painter, QRect(inner.left() + used + kGapPx, inner.top(), badge, inner.height()),
                             instrument.source, instrument.futures, tokens);
    }
}

void InstrumentList::mouseMoveEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint());
    if (row >= 0)
        setHighlight(row);
    QWidget::mouseMoveEvent(event);
}

void InstrumentList::mouseReleaseEvent(QMouseEvent* event)
{
    const int row = rowAt(event->position().toPoint());
    // A left release on a row counts as a pick and skips the base handler; a release off the rows
    // or with another button goes on to QWidget.
    if (event->button() == Qt::LeftButton && row >= 0) {
        setHighlight(row);
        emit rowPicked(row);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace talvo::top
