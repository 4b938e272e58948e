/*
 * Paints a column of rounded bars from a list of width percentages. The count constructor and
 * setLines fill that list from a fixed cycle. The height follows the bar count and the width
 * expands with the layout. The accessible name comes from a TextSource, by default the catalog's
 * loading text, reapplied on each locale change.
 */
#include "ui/widgets/Skeleton.h"

#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/ThemeManager.h"

#include <QPainter>

namespace talvo::widgets {

namespace {
constexpr int kBarHeightPx = 10;
constexpr int kGapPx = metrics::kSpace8Px;
constexpr int kCycle[] = {40, 85, 70, 60, 90};

QList<int> cycledWidths(int lines)
{
    QList<int> widths;
    for (int i = 0; i < lines; ++i)
        widths << kCycle[static_cast<size_t>(i) % std::size(kCycle)];
    return widths;
}
} // namespace

Skeleton::Skeleton(int lines, QWidget* parent)
    : Skeleton(cycledWidths(std::max(1, lines)), parent)
{
}

Skeleton::Skeleton(QList<int> widthsPercent, QWidget* parent)
    : QWidget(parent)
    , m_widths(std::move(widthsPercent))
    , m_name(catalogText(QStringLiteral("common.loading")))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    onLocaleChange(this, [this] { applyName(); });
}

void Skeleton::setLines(int lines)
{
    m_widths = cycledWidths(std::max(1, lines));
    // updateGeometry is needed because the height hint depends on the bar count.
    updateGeometry();
    update();
}

void Skeleton::setName(TextSource name)
{
    m_name = std::move(name);
    applyName();
}

void Skeleton::applyName()
{
    setAccessibleName(m_name());
}

QSize Skeleton::sizeHint() const
{
    const int count = static_cast<int>(m_widths.size());
    // The height is count bars plus count − 1 gaps; one bar gives just the bar height, with no
    // gap.
    return {200, count * kBarHeightPx + std::max(0, count - 1) * kGapPx};
}

QSize Skeleton::minimumSizeHint() const
{
    // A minimum width of 0 lets the bars shrink with any page width, while the height stays fixed.
    return {0, sizeHint().height()};
}

void Skeleton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(activeTokens().hover);
    int y = 0;
    for (const int percent : m_widths) {
        // Out-of-range percentages are clamped. For example, 85 in a 300 px widget gives a 255 px
        // bar, and 120 gives the full 300 px.
        const qreal barWidth = width() * std::clamp(percent, 0, 100) / 100.0;
        painter.drawRoundedRect(QRectF(0, y, barWidth, kBarHeightPx), metrics::kRadiusBadgePx, metrics::kRadiusBadgePx);
        y += kBarHeightPx + kGapPx;
    }
}

} // namespace talvo::widgets
