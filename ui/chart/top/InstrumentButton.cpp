/*
 * Paints a custom instrument button: a search mark on the left, an open mark on the right, and
 * between them either a muted placeholder or the instrument's canonical text with an optional
 * source badge. sizeHint() measures the same parts that paintEvent() draws, with the text area at
 * least kMinTextWidthPx wide. Texts come from the i18n catalogue and are refreshed on every locale
 * change, and each refresh also asks for a new geometry.
 */
#include "ui/chart/top/InstrumentButton.h"

#include "ui/chart/top/InstrumentPaint.h"
#include "ui/i18n/Localisation.h"
#include "ui/widgets/Icons.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/ThemeManager.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace talvo::top {

namespace {

constexpr int kPaddingPx = 8;
constexpr int kGapPx = 6;
constexpr int kMarkPx = 14;
constexpr int kMinTextWidthPx = 96;

} // namespace

InstrumentButton::InstrumentButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("instrumentButton"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    widgets::onLocaleChange(this, [this] { refreshTexts(); });
}

void InstrumentButton::setInstrument(const std::optional<market::Instrument>& instrument)
{
    m_instrument = instrument;
    // The accessible name depends on the instrument, so the texts are rebuilt.
    refreshTexts();
    updateGeometry();
    update();
}

void InstrumentButton::setOpen(bool open)
{
    m_open = open;
    update();
}

void InstrumentButton::refreshTexts()
{
    m_placeholder = i18n::text(QStringLiteral("search.instrument"));
    setToolTip(i18n::text(QStringLiteral("search.title")));
    setAccessibleName(m_instrument ? m_instrument->canonical : m_placeholder);
    // The description copies the tooltip, so it must come after setToolTip().
    setAccessibleDescription(toolTip());
    updateGeometry();
    update();
}

QSize InstrumentButton::sizeHint() const
{
    // The placeholder's room is the default, and an instrument's measured text replaces it.
    int textWidth = roomFor(font(), m_placeholder);
    if (m_instrument) {
        textWidth = canonicalWidth(font(), m_instrument->canonical);
        if (!m_instrument->source.isEmpty())
            textWidth += kGapPx + sourceBadgeWidth(font(), m_instrument->source);
    }
    // The fixed parts add up to 8 + 14 + 6 + 6 + 14 + 8 = 56, so a 120 px text gives 56 + max(96,
    // 120) = 176.
    const int width = kPaddingPx + kMarkPx + kGapPx + qMax(kMinTextWidthPx, textWidth) + kGapPx + kMarkPx + kPaddingPx;
    return {width, widgets::metrics::kHeightDefaultPx};
}

QSize InstrumentButton::minimumSizeHint() const
{
    // The minimum is 16 + 28 + 12 + 48 = 104: half the minimum text room, with the text elided to
    // fit.
    return {kPaddingPx * 2 + kMarkPx * 2 + kGapPx * 2 + kMinTextWidthPx / 2, widgets::metrics::kHeightDefaultPx};
}

void InstrumentButton::paintEvent(QPaintEvent*)
{
    const widgets::DesignTokens& tokens = widgets::activeTokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The button is lit while its list is open, pressed or hovered.
    const bool lit = m_open || isDown() || underMouse();
    painter.setPen(QPen(hasFocus() ? tokens.accentText : tokens.borderStrong, 1));
    painter.setBrush(lit ? tokens.hover : tokens.raised);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), widgets::metrics::kRadiusControlPx,
                            widgets::metrics::kRadiusControlPx);

    // Marks are rendered at the device pixel ratio, so they stay sharp on high-DPI screens.
    const qreal ratio = devicePixelRatioF();
    const int markTop = (height() - kMarkPx) / 2;
    painter.drawPixmap(kPaddingPx, markTop, widgets::svgPixmap(kSearchMark, tokens.muted, kMarkPx, ratio));
    const int openLeft = width() - kPaddingPx - kMarkPx;
    painter.drawPixmap(openLeft, markTop, widgets::svgPixmap(kOpenMark, tokens.text2, kMarkPx, ratio));

    // For a width of 176, openLeft is 176 - 8 - 14 = 154, the text starts at 28, and its width is
    // 154 - 6 - 28 = 120.
    QRect text(kPaddingPx + kMarkPx + kGapPx, 0, openLeft - kGapPx - (kPaddingPx + kMarkPx + kGapPx), height());
    painter.setFont(font());
    if (!m_instrument) {
        painter.setPen(tokens.muted);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(font()).elidedText(m_placeholder, Qt::ElideRight, text.width()));
        return;
    }
    const int badge = m_instrument->source.isEmpty() ? 0 : sourceBadgeWidth(font(), m_instrument->source);
    // The badge keeps its room; the canonical is elided first.
    QRect canonical = text;
    if (badge > 0)
        canonical.setWidth(qMax(0, text.width() - badge - kGapPx));
    // paintCanonical() returns the width it used, so the badge sits just after the drawn text
    // rather than at the area's end.
    const int used = paintCanonical(painter, canonical, m_instrument->canonical, tokens.text, tokens.muted);
    if (badge > 0)
        paintSourceBadge(painter, QRect(text.left() + used + kGapPx, 0, badge, height()), m_instrument->source,
                         m_instrument->futures, tokens);
}

void InstrumentButton::changeEvent(QEvent* event)
{
    // A new font changes every measured width, so the size hint is asked for again.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QAbstractButton::changeEvent(event);
}

} // namespace talvo::top
