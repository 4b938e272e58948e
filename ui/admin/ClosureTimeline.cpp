/*
 * Turns a calendar's closures into a seven-day strip. previewWindowAt fixes the window at the UTC
 * day of a given instant, closuresFromJson reads the reply's closure list, and previewBlocks maps
 * each closure to a pixel block for a given width. ClosureTimeline holds one window and its
 * closures, set through setClosures. Painting and tooltips both recompute the blocks from the
 * current width, so a resize needs no extra bookkeeping. The theme is held by reference and must
 * outlive the widget.
 */
#include "ui/admin/ClosureTimeline.h"

#include "ui/i18n/Localisation.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/ThemeManager.h"

#include <QDateTime>
#include <QHelpEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QTimeZone>
#include <QToolTip>

#include <algorithm>

namespace talvo::admin {

PreviewWindow previewWindowAt(qint64 nowMs)
{
    // Floor division, so an instant before the epoch falls on the earlier day: nowMs = -1 gives
    // (-1 - kDayMs + 1) / kDayMs = -1, where plain division would truncate to day 0. For
    // non-negative values truncation already is the floor.
    const qint64 day = nowMs >= 0 ? nowMs / kDayMs : (nowMs - kDayMs + 1) / kDayMs;
    return PreviewWindow{day * kDayMs, day * kDayMs + kPreviewSpanMs};
}

std::vector<Closure> closuresFromJson(const QJsonValue& value)
{
    std::vector<Closure> closures;
    // A reply that is not an object, or has no "closures" array, gives an empty list rather than
    // an error. Entries without a numeric from_ms and to_ms are skipped, and fractional
    // milliseconds are truncated.
    for (const QJsonValue& each : value.toObject().value("closures").toArray()) {
        const QJsonObject object = each.toObject();
        if (!object.value("from_ms").isDouble() || !object.value("to_ms").isDouble())
            continue;
        closures.push_back(Closure{static_cast<qint64>(object.value("from_ms").toDouble()),
                                   static_cast<qint64>(object.value("to_ms").toDouble())});
    }
    return closures;
}

std::vector<PreviewBlock> previewBlocks(const std::vector<Closure>& closures, PreviewWindow window, double widthPx)
{
    std::vector<PreviewBlock> blocks;
    const double span = static_cast<double>(window.toMs - window.fromMs);
    // A window of zero or negative length, or a widget with no width yet, gives no blocks, which
    // also keeps the division below away from zero.
    if (span <= 0 || widthPx <= 0)
        return blocks;
    for (const Closure& closure : closures) {
        const qint64 from = std::max(closure.fromMs, window.fromMs);
        const qint64 to = std::min(closure.toMs, window.toMs);
        // Clipping to the window leaves nothing for a closure wholly outside it or one whose end
        // is not after its start, so these are skipped.
        if (to <= from)
            continue;
        PreviewBlock block;
        // With a 700 px strip, a closure starting 1.5 days into the window gets x = 1.5 / 7 × 700
        // = 150. A 10-minute closure would be about 0.7 px wide, so it is raised to kMinBlockPx.
        block.x = static_cast<double>(from - window.fromMs) / span * widthPx;
        block.width = std::max(kMinBlockPx, static_cast<double>(to - from) / span * widthPx);
        // The tooltip uses the unclipped times, so a closure running past either edge of the
        // window still shows its full extent.
        block.tooltip =
            timeText(closure.fromMs) + QStringLiteral(" – ") + timeText(closure.toMs) + QStringLiteral(" UTC");
        blocks.push_back(block);
    }
    return blocks;
}

QStringList previewAxisLabels(PreviewWindow window)
{
    QStringList labels;
    // The loop includes toMs, so a seven-day window gives eight labels, one per boundary, always
    // in UTC whatever the calendar's zone.
    for (qint64 at = window.fromMs; at <= window.toMs; at += kDayMs)
        labels << QDateTime::fromMSecsSinceEpoch(at, QTimeZone::utc()).toString(QStringLiteral("MM-dd"));
    return labels;
}

ClosureTimeline::ClosureTimeline(const widgets::ThemeManager& theme, QWidget* parent)
    : QWidget(parent)
    , m_theme(theme)
{
    setObjectName(QStringLiteral("closureTimeline"));
    setMinimumHeight(kHeightPx);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    widgets::bindText(this, widgets::catalogText(QStringLiteral("adminCalendars.timeline")),
                      [this](const QString& name) { setAccessibleName(name); });
}

void ClosureTimeline::setClosures(PreviewWindow window, std::vector<Closure> closures)
{
    m_window = window;
    m_closures = std::move(closures);
    update();
}

std::vector<PreviewBlock> ClosureTimeline::blocks() const
{
    return previewBlocks(m_closures, m_window, width());
}

QSize ClosureTimeline::sizeHint() const
{
    // One height per day: 28 × 7 gives a preferred width of 196 px.
    return QSize(kHeightPx * kPreviewDays, kHeightPx);
}

void ClosureTimeline::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const widgets::DesignTokens& tokens = m_theme.tokens();
    // Half-pixel inset, so a 1 px pen lands on pixel centres and the border stays inside the
    // widget.
    const QRectF frame(0.5, 0.5, width() - 1.0, height() - 1.0);
    painter.setPen(tokens.border);
    painter.setBrush(tokens.hover);
    painter.drawRect(frame);
    // Day boundaries.
    painter.setPen(tokens.grid);
    // Only the six inner lines are drawn, since the frame supplies both outer edges. They match
    // the blocks only because the window spans exactly kPreviewDays days.
    for (int day = 1; day < kPreviewDays; ++day) {
        const double x = static_cast<double>(day) / kPreviewDays * width();
        painter.drawLine(QPointF(x, 0), QPointF(x, height()));
    }
    QColor fill = tokens.hatch;
    for (const PreviewBlock& block : blocks()) {
        const QRectF rect(block.x, 0, block.width, height());
        painter.save();
        painter.setClipRect(rect);
        painter.fillRect(rect, tokens.downSubtle);
        painter.setPen(QPen(fill, 1));
        // Each stroke rises at 45 degrees across the full height, so the first one starts a height
        // to the left to cover the block's left edge. The clip set above keeps the strokes inside
        // the block, and restore removes the clip before the outline is drawn.
        for (double x = block.x - height(); x < block.x + block.width; x += kHatchStepPx)
            painter.drawLine(QPointF(x, height()), QPointF(x + height(), 0));
        painter.restore();
        painter.setPen(tokens.down);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

bool ClosureTimeline::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        for (const PreviewBlock& block : blocks()) {
            // Blocks fill the full height, so only x is tested. Where closures overlap, the first
            // block in list order supplies the tooltip.
            if (help->pos().x() >= block.x && help->pos().x() <= block.x + block.width) {
                QToolTip::showText(help->globalPos(), block.tooltip, this);
                return true;
            }
        }
        // Away from every block, any tooltip shown is hidden. The event is still reported as
        // handled, so QWidget::event does not run for it.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

} // namespace talvo::admin
