/*
 * Draws the clickable brand logo from two embedded SVGs, recoloured to the active theme's logo
 * gradient. restyle reloads both renderers. setCompact chooses the square mark or the wordmark,
 * and sizeHint and paintEvent both scale the chosen one to a fixed height.
 */
#include "ui/frame/Brand.h"

#include "ui/widgets/ThemeManager.h"

#include <QFile>
#include <QPainter>

namespace talvo::frame {

namespace {

constexpr int kWordmarkHeightPx = 17;
constexpr int kMarkHeightPx = 22;

// The embedded logo with its gradient stops taken from the theme.
QByteArray themedLogo(const QString& resource, const widgets::DesignTokens& tokens)
{
    QFile file(resource);
    // If the resource cannot be read, the result is empty, the renderer becomes invalid, and
    // paintEvent draws nothing.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = file.readAll();
    // The embedded files carry the dark theme's stops.
    svg.replace("#ffd54f", tokens.logo1().name().toLatin1());
    svg.replace("#f7a928", tokens.logo2().name().toLatin1());
    svg.replace("#ee7a12", tokens.logo3().name().toLatin1());
    return svg;
}

} // namespace

Brand::Brand(QWidget* parent)
    : QAbstractButton(parent)
{
    setAccessibleName(QStringLiteral("TALVO"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    restyle();
}

void Brand::restyle()
{
    const widgets::DesignTokens& tokens = widgets::activeTokens();
    // Both logos are reloaded, so switching between compact and wide never needs another reload.
    m_wordmark.load(themedLogo(QStringLiteral(":/logos/wordmark.svg"), tokens));
    m_mark.load(themedLogo(QStringLiteral(":/logos/mark.svg"), tokens));
    update();
}

void Brand::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    updateGeometry();
    update();
}

QSize Brand::sizeHint() const
{
    if (m_compact)
        return {kMarkHeightPx + 8, kMarkHeightPx + 8};
    // The fallback size keeps the hint usable without a loaded wordmark: 17 × 258 / 60 rounds to
    // 73, plus 8 gives 81 × 30.
    const QSizeF natural = m_wordmark.isValid() ? QSizeF(m_wordmark.defaultSize()) : QSizeF(258, 60);
    return {qRound(kWordmarkHeightPx * natural.width() / natural.height()) + 8, kMarkHeightPx + 8};
}

void Brand::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer& logo = m_compact ? m_mark : m_wordmark;
    if (!logo.isValid())
        return;
    const int heightPx = m_compact ? kMarkHeightPx : kWordmarkHeightPx;
    const QSizeF natural = logo.defaultSize();
    // The logo is scaled to the fixed height with its width following the aspect ratio, inset 4 px
    // from the left and centred vertically.
    const QSizeF size(heightPx * natural.width() / natural.height(), heightPx);
    logo.render(&painter, QRectF(QPointF(4, (height() - size.height()) / 2), size));
    // A 1 px rounded outline marks keyboard focus.
    if (hasFocus()) {
        painter.setPen(QPen(widgets::activeTokens().accentText, 1));
        painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 4, 4);
    }
}

} // namespace talvo::frame
