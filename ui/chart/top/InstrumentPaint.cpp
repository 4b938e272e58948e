/*
 * Measures and paints the pieces a picker row or button shows: the canonical split into a muted
 * source part and a normal rest, and the source badge. Widths come from roomFor, so a caller can
 * reserve space with canonicalWidth or sourceBadgeWidth and then paint into that space. Both
 * painters return the pixels they used so the next piece can follow directly. Each painter saves
 * and restores the painter's state around its pen, brush and font changes.
 */
#include "ui/chart/top/InstrumentPaint.h"

#include "ui/chart/top/InstrumentMatch.h"

#include <QFontMetrics>
#include <QPainter>
#include <QtMath>

namespace talvo::top {

namespace {

constexpr int kBadgePaddingPx = 5;
constexpr int kBadgeHeightPx = 16;

} // namespace

QFont badgeFont(const QFont& base)
{
    QFont font = base;
    // One pixel under the small font size, demi-bold and upper-cased; sourceBadgeWidth measures
    // with this same font so the painted text fits its box.
    font.setPixelSize(widgets::metrics::kSmallFontPx - 1);
    font.setWeight(QFont::DemiBold);
    font.setCapitalization(QFont::AllUppercase);
    return font;
}

int sourceBadgeWidth(const QFont& base, const QString& source)
{
    if (source.isEmpty())
        return 0;
    return roomFor(badgeFont(base), source) + 2 * kBadgePaddingPx;
}

int paintSourceBadge(QPainter& painter, const QRect& area, const QString& source, bool futures,
                     const widgets::DesignTokens& tokens)
{
    if (source.isEmpty())
        return 0;
    const int width = sourceBadgeWidth(painter.font(), source);
    // The box is kBadgeHeightPx high and centred on the area's middle line, shifted one pixel
    // down.
    const QRect box(area.left(), area.center().y() - kBadgeHeightPx / 2 + 1, width, kBadgeHeightPx);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Futures read as a different market at a glance: accent tint instead of the neutral one.
    painter.setPen(futures ? QPen(tokens.accentText, 1) : Qt::NoPen);
    painter.setBrush(futures ? tokens.accentSubtle : tokens.hover);
    // The half-pixel inset puts a one-pixel outline on pixel centres so it is drawn sharp rather
    // than spread over two pixels.
    painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), widgets::metrics::kRadiusBadgePx,
                            widgets::metrics::kRadiusBadgePx);
    painter.setFont(badgeFont(painter.font()));
    painter.setPen(futures ? tokens.accentText : tokens.text2);
    painter.drawText(box, Qt::AlignCenter, source);
    painter.restore();
    return width;
}

int roomFor(const QFont& font, const QString& text)
{
    if (text.isEmpty())
        return 0;
    // Rounds the fractional advance up and adds one pixel, e.g. 41.2 px of text gets 43.
    return qCeil(QFontMetricsF(font).horizontalAdvance(text)) + 1;
}

int canonicalWidth(const QFont& font, const QString& canonical)
{
    const CanonicalParts parts = splitCanonical(canonical);
    return roomFor(font, parts.source) + roomFor(font, parts.rest);
}

int paintCanonical(QPainter& painter, const QRect& area, const QString& canonical, const QColor& text,
                   const QColor& muted)
{
    const CanonicalParts parts = splitCanonical(canonical);
    const QFontMetrics metrics(painter.font());
    // The source part keeps its full width unless the area is narrower, so the rest is squeezed
    // before it.
    const int sourceWidth = qMin(roomFor(painter.font(), parts.source), area.width());
    painter.save();
    painter.setPen(muted);
    painter.drawText(QRect(area.left(), area.top(), sourceWidth, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(parts.source, Qt::ElideRight, sourceWidth));
    const int restRoom = area.width() - sourceWidth;
    const QString rest = metrics.elidedText(parts.rest, Qt::ElideRight, qMax(0, restRoom));
    painter.setPen(text);
    painter.drawText(QRect(area.left() + sourceWidth, area.top(), qMax(0, restRoom), area.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, rest);
    painter.restore();
    // Reports the source width plus the rest's elided width capped to its room, so a badge placed
    // after it sits beside the text rather than at the area's end.
    return sourceWidth + qMin(roomFor(painter.font(), rest), qMax(0, restRoom));
}

} // namespace talvo::top
