/*
 * Turns per-minute usage counts into bar rectangles for a fixed 60-slot window and paints them.
 * usageGeometry works entirely in the drawing's own units and is independent of the widget.
 * setData keeps its result and schedules a repaint. paintEvent scales those units to the widget's
 * width, then writes three time labels under the plot from the same slots' minutes.
 */
#include "ui/developer/UsageChart.h"

#include "ui/i18n/ZoneTime.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/ThemeManager.h"

#include <QPainter>

#include <algorithm>

namespace talvo::developer {

namespace {

constexpr qreal kSlotPitch = 10;
constexpr qreal kSlotInset = 1;
constexpr qreal kBarWidth = 8;
constexpr qreal kCreditsOpacity = 0.85;
// The first, the middle (slot 30) and the last minute get a label.
constexpr std::array<int, 3> kLabelledSlots{0, 30, kUsageSlots - 1};

} // namespace

UsageGeometry usageGeometry(const QList<UsageMinute>& minutes, qint64 toMs)
{
    UsageGeometry geometry;
    // The scale is the tallest stacked bar, credits plus rejected, over every minute given, even
    // those outside the window; it starts at 1, so an empty or all-zero list never divides by
    // zero.
    for (const UsageMinute& minute : minutes)
        geometry.scale = std::max(geometry.scale, minute.costUnits + minute.rejected);
    // Example: toMs 3,661,500 gives lastMs 3,660,000 and firstMs 3,660,000 − 59 × 60,000 =
    // 120,000.
    const qint64 lastMs = toMs - toMs % kMinuteMs;
    const qint64 firstMs = lastMs - (kUsageSlots - 1) * kMinuteMs;
    for (int i = 0; i < kUsageSlots; ++i)
        geometry.columns[static_cast<size_t>(i)].minuteMs = firstMs + i * kMinuteMs;
    for (const UsageMinute& minute : minutes) {
        // Minutes outside the window or off a minute boundary are dropped; a second entry for the
        // same minute replaces the first one's bars instead of adding to them.
        if (minute.minuteMs < firstMs || minute.minuteMs > lastMs || (minute.minuteMs - firstMs) % kMinuteMs != 0)
            continue;
        const auto i = static_cast<size_t>((minute.minuteMs - firstMs) / kMinuteMs);
        UsageSlot& slot = geometry.columns[i];
        // Slot 5 starts at x = 51, leaving a 1-unit gap on each side of its 8-wide bar.
        const qreal x = kSlotPitch * static_cast<qreal>(i) + kSlotInset;
        // Example: 50 units at scale 100 gives a bar 58 high whose top sits at y = 62.
        const qreal creditsHeight = minute.costUnits / geometry.scale * kUsageBarSpan;
        if (minute.costUnits > 0)
            slot.credits = QRectF(x, kUsageHeight - creditsHeight, kBarWidth, creditsHeight);
        if (minute.rejected > 0) {
            const qreal height = minute.rejected / geometry.scale * kUsageBarSpan;
            // The rejected bar sits on top of the credits bar; with no credits, creditsHeight is 0
            // and it starts at the bottom.
            slot.rejected = QRectF(x, kUsageHeight - creditsHeight - height, kBarWidth, height);
        }
    }
    return geometry;
}

UsageChart::UsageChart(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("usageChart"));
    // The chart, one label row and the gap above it, so the labels are never clipped.
    setMinimumHeight(sizeHint().height());
}

void UsageChart::setData(const QList<UsageMinute>& minutes, qint64 toMs)
{
    m_geometry = usageGeometry(minutes, toMs);
    update();
}

QStringList UsageChart::timeLabels() const
{
    QStringList labels;
    for (int slot : kLabelledSlots)
        labels << i18n::formatTime(m_geometry.columns[static_cast<size_t>(slot)].minuteMs, i18n::systemZone());
    return labels;
}

QRect UsageChart::plotRect() const
{
    // Always 120 pixels high; only the width follows the widget.
    return QRect(0, 0, width(), kChartHeightPx);
}

QSize UsageChart::sizeHint() const
{
    return QSize(static_cast<int>(kUsageWidth), kChartHeightPx + fontMetrics().height() + widgets::metrics::kSpace4Px);
}

void UsageChart::paintEvent(QPaintEvent*)
{
    const widgets::DesignTokens& tokens = widgets::activeTokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRect plot = plotRect();
    painter.save();
    // The drawing's units, stretched to the widget's width.
    painter.scale(plot.width() / kUsageWidth, plot.height() / kUsageHeight);
    QColor credits = tokens.accent;
    credits.setAlphaF(kCreditsOpacity);
    for (const UsageSlot& slot : m_geometry.columns) {
        if (slot.credits)
            painter.fillRect(*slot.credits, credits);
        if (slot.rejected)
            painter.fillRect(*slot.rejected, tokens.down);
    }
    QPen baseline(tokens.border);
    // A cosmetic pen stays one pixel wide despite the scaling above.
    baseline.setCosmetic(true);
    painter.setPen(baseline);
    painter.drawLine(QPointF(0, kUsageBaselineY), QPointF(kUsageWidth, kUsageBaselineY));
    // Undoing the scale lets the labels be drawn in plain widget pixels.
    painter.restore();

    painter.setPen(tokens.text2);
    const QStringList labels = timeLabels();
    const QRect labelRow(0, plot.bottom() + 1 + widgets::metrics::kSpace4Px, width(), fontMetrics().height());
    // timeLabels always returns one label per entry of kLabelledSlots, so indexes 0 to 2 exist.
    painter.drawText(labelRow, Qt::AlignLeft | Qt::AlignVCenter, labels.at(0));
    painter.drawText(labelRow, Qt::AlignHCenter | Qt::AlignVCenter, labels.at(1));
    painter.drawText(labelRow, Qt::AlignRight | Qt::AlignVCenter, labels.at(2));
}

} // namespace talvo::developer
