/*
 * Shows a hover tooltip over the chart host and paints it. `showFor` copies colours and decimals,
 * builds the content with `tooltipContent`, resizes to `sizeHint`, places the widget with
 * `tooltipPosition` and shows it. `headLines` and the row list give `sizeHint` the same row count
 * that `paintEvent` later draws. If the header rows in `paintEvent` change, `headLines` must
 * change with them, or the box gets too tall or clips text.
 */
#include "ui/chart/legend/ChartTooltip.h"

#include "ui/chart/legend/LegendItem.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/Numbers.h"

#include <QPainter>

#include <algorithm>

namespace talvo::legend {

namespace {

constexpr int kPadPx = 8;
constexpr int kRowHeightPx = 18;
constexpr int kGapPx = 6;
// The narrowest the tooltip gets; content can widen it only up to kMaxWidthPx.
constexpr int kWidthPx = 196;
constexpr int kMaxWidthPx = 280; // fits the 300 px the pointer keeps to the right edge

} // namespace

ChartTooltip::ChartTooltip(QWidget* chartHost)
    : QWidget(chartHost)
{
    setObjectName(QStringLiteral("chartTooltip"));
    // Mouse events pass through to the chart below, so the tooltip at the crosshair never takes
    // hover or clicks from it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void ChartTooltip::showFor(const LegendState& state, const TooltipOptions& options)
{
    // Colours and decimals are stored before the hover check, so they are current even while the
    // tooltip is hidden.
    m_colours = state.colours;
    m_priceDecimals = options.priceDecimals;
    // With no hover or no store, the content is cleared and the widget hidden, so `content()` then
    // reports an empty tooltip.
    if (!state.hover || !state.store) {
        m_content = {};
        hide();
        return;
    }
    m_content = tooltipContent(state, options);
    // `sizeHint` reads `m_content`, so the content must be assigned before resizing.
    resize(sizeHint());
    // Without a parent the area is an empty QSize.
    const QSize area = parentWidget() ? parentWidget()->size() : QSize();
    move(tooltipPosition(state.hover->x, state.hover->y, int(m_content.rows.size()), area));
    // Raised so it stacks above the host's other children.
    raise();
    show();
    update();
}

QStringList ChartTooltip::headLines() const
{
    // One entry per header row in paint order. The two empty strings stand for the two OHLC lines
    // that `paintEvent` draws by hand.
    QStringList lines{m_content.time};
    if (!m_content.exchange.isEmpty())
        lines.append(m_content.exchange);
    if (m_content.bar)
        lines << QString() << QString();
    if (m_content.prediction)
        lines.append(i18n::text(QStringLiteral("legend.prediction")));
    return lines;
}

QSize ChartTooltip::sizeHint() const
{
    const int head = int(headLines().size()) * kRowHeightPx;
    // The rows get one extra kGapPx, only when there are any, for the separator. Example: time,
    // exchange and a bar give 4 × 18 = 72; three rows give 54 + 6 = 60; height 16 + 72 + 60 = 148.
    const int rows = int(m_content.rows.size()) * kRowHeightPx + (m_content.rows.empty() ? 0 : kGapPx);
    const QFontMetrics metrics(font());
    int width = kWidthPx;
    if (m_content.bar) {
        const market::Bar& bar = *m_content.bar;
        // Two values per line: "O … H …" and "L … C …".
        for (const auto& pair : {std::pair{bar.open, bar.high}, std::pair{bar.low, bar.close}}) {
            // Estimates an OHLC line as the letters with spacing, both numbers and two gaps. The
            // clamp keeps the width between kWidthPx and kMaxWidthPx: a 250 px line gives 266, a
            // 300 px line gives 280.
            const int line =
                metrics.horizontalAdvance(QStringLiteral("O  H ") + i18n::localDecimals(pair.first, m_priceDecimals) +
                                          i18n::localDecimals(pair.second, m_priceDecimals)) +
                2 * kGapPx;
            width = std::max(width, std::min(line + 2 * kPadPx, kMaxWidthPx));
        }
    }
    for (const TooltipRow& row : m_content.rows) {
        // A row needs the sample, two gaps, the name and the value. The name is later elided when
        // this hits the 280 px cap.
        const int line = kLegendSampleWidthPx + 2 * kGapPx + metrics.horizontalAdvance(row.name) +
                         metrics.horizontalAdvance(row.value);
        width = std::max(width, std::min(line + 2 * kPadPx, kMaxWidthPx));
    }
    return {width, kPadPx * 2 + head + rows};
}

void ChartTooltip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor background = m_colours.background;
    // The background alpha is raised to at least 0.92, so a fully transparent theme colour still
    // hides the chart underneath.
    background.setAlphaF(std::max(background.alphaF(), 0.92f));
    painter.setPen(m_colours.border);
    painter.setBrush(background);
    // The half-pixel inset puts the 1 px border on pixel centres, so its outer edge is not cut
    // off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    const QFontMetrics metrics(font());
    const int inner = width() - 2 * kPadPx;
    int y = kPadPx;
    // Draws one row: the left text elided to the inner width, an optional right-aligned text, then
    // moves `y` down one row.
    const auto textRow = [&](const QString& left, const QColor& colour, const QString& right = {},
                             const QColor& rightColour = {}) {
        const QRect line(kPadPx, y, inner, kRowHeightPx);
        painter.setPen(colour);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(left, Qt::ElideRight, inner));
        if (!right.isEmpty()) {
            painter.setPen(rightColour);
            painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, right);
        }
        y += kRowHeightPx;
    };
    textRow(m_content.time, m_colours.text);
    if (!m_content.exchange.isEmpty())
        textRow(m_content.exchange, m_colours.muted);
    if (m_content.bar) {
        const market::Bar& bar = *m_content.bar;
        // A close at or above the open takes the up colour; only the close number uses it.
        const QColor close = bar.close >= bar.open ? m_colours.up : m_colours.down;
        const std::pair<const char*, double> values[] = {
            {"O", bar.open}, {"H", bar.high}, {"L", bar.low}, {"C", bar.close}};
        for (int line = 0; line < 2; ++line) {
            qreal x = kPadPx;
            // Centres the text in the row. With ascent 12 and descent 3 the baseline is y + (18 +
            // 12 − 3) / 2 = y + 13.
            const int baseline = y + (kRowHeightPx + metrics.ascent() - metrics.descent()) / 2;
            for (int i = 2 * line; i < 2 * line + 2; ++i) {
                const auto& [letter, value] = values[i];
                painter.setPen(m_colours.muted);
                painter.drawText(QPointF(x, baseline), QString::fromLatin1(letter));
                // Every letter advances by the width of "O ", so the numbers start at the same x
                // on both lines.
                x += metrics.horizontalAdvance(QStringLiteral("O "));
                const QString number = i18n::localDecimals(value, m_priceDecimals);
                painter.setPen(i == 3 ? close : m_colours.text);
                painter.drawText(QPointF(x, baseline), number);
                x += metrics.horizontalAdvance(number) + 2 * kGapPx;
            }
            y += kRowHeightPx;
        }
    }
    if (m_content.prediction)
        textRow(i18n::text(QStringLiteral("legend.prediction")), m_colours.muted);
    if (m_content.rows.empty())
        return;
    // The two half gaps add up to the kGapPx that `sizeHint` reserves, and the separator sits in
    // their middle.
    y += kGapPx / 2;
    painter.setPen(m_colours.border);
    painter.drawLine(QPointF(kPadPx, y), QPointF(width() - kPadPx, y));
    y += kGapPx / 2;
    for (const TooltipRow& row : m_content.rows) {
        const qreal middle = y + kRowHeightPx / 2.0;
        qreal x = kPadPx;
        // Rows without a glyph show the indicator's line or band sample. Mark rows show the glyph
        // instead, faded to 0.45 when flagged.
        if (row.glyph.isEmpty()) {
            paintLegendSample(painter, x, middle, row.indicator);
        } else {
            painter.setOpacity(row.faded ? 0.45 : 1.0);
            painter.setPen(row.glyphColour);
            painter.drawText(QRectF(x, y, kLegendSampleWidthPx + 4, kRowHeightPx), Qt::AlignCenter, row.glyph);
            painter.setOpacity(1.0);
        }
        x += kLegendSampleWidthPx + kGapPx;
        const int valueWidth = metrics.horizontalAdvance(row.value);
        // The name box stops one gap before the value's width, and the name is elided to fit it.
        const QRectF nameBox(x, y, width() - kPadPx - x - valueWidth - kGapPx, kRowHeightPx);
        painter.setPen(m_colours.text);
        painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(row.name, Qt::ElideRight, int(nameBox.width())));
        painter.setPen(row.predicted ? m_colours.muted : m_colours.text);
        // The value is right-aligned across the whole inner width, so it ends at the padding
        // whatever the name length. Predicted values use the muted colour.
        painter.drawText(QRectF(kPadPx, y, inner, kRowHeightPx), Qt::AlignRight | Qt::AlignVCenter, row.value);
        y += kRowHeightPx;
    }
}

} // namespace talvo::legend
