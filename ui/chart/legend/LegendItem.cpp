/*
 * A legend item widget and the sample drawing it shares with the tooltip. `paintLegendSample`
 * draws either a channel's band box or a dashed line in the indicator's colour. `LegendItem`
 * caches its texts and colours. `refresh` rebuilds them from the legend state; it drops the cached
 * size only when the texts changed and repaints only when texts or colours changed. `sizeHint`
 * measures the sample, bold label, glyph and text in the same order and spacing that `paintEvent`
 * draws them. Entering and leaving report the code through `pointed` and `left`.
 */
#include "ui/chart/legend/LegendItem.h"

#include "ui/chart/legend/LegendValues.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/ZoneTime.h"

#include <QEnterEvent>
#include <QPainter>

#include <tuple>

namespace talvo::legend {

namespace {

constexpr int kGapPx = 4;
// Opacity of a withdrawn mark's glyph.
constexpr double kWithdrawnOpacity = 0.45;

QPen samplePen(indicators::Dash dash, const QColor& colour)
{
    QPen pen(colour, 2);
    // Flat caps keep the dashes at their pattern length instead of extending them by the pen
    // width.
    pen.setCapStyle(Qt::FlatCap);
    switch (dash) {
    case indicators::Dash::Solid: break;
    case indicators::Dash::Dotted: pen.setDashPattern({1, 1}); break;
    case indicators::Dash::Long:
        pen.setDashPattern({2.5, 1}); // 5 px dashes, 2 px gaps at width 2
        break;
    case indicators::Dash::Dashed:
        pen.setDashPattern({1.5, 1}); // 3 px dashes, 2 px gaps
        break;
    }
    return pen;
}

} // namespace

bool showsBandSample(const indicators::ChartIndicator& indicator)
{
    // Needs an upper or lower colour that differs from the line colour; band colours equal to it
    // draw the plain line.
    return (indicator.upper && *indicator.upper != indicator.colour) ||
           (indicator.lower && *indicator.lower != indicator.colour);
}

void paintLegendSample(QPainter& painter, qreal left, qreal y, const indicators::ChartIndicator& indicator)
{
    // The painter state is saved and restored, so pen and brush changes do not reach the caller's
    // painter.
    painter.save();
    if (showsBandSample(indicator)) {
        // A 6 px box centred on `y`: a 25% fill plus 2 px stripes at top and bottom. A missing
        // band colour falls back to the line colour.
        const QRectF box(left, y - 3, kLegendSampleWidthPx, 6);
        QColor fill = indicator.colour;
        fill.setAlphaF(0.25);
        painter.fillRect(box, fill);
        painter.fillRect(QRectF(box.left(), box.top(), box.width(), 2), indicator.upper.value_or(indicator.colour));
        painter.fillRect(QRectF(box.left(), box.bottom() - 2, box.width(), 2),
                         indicator.lower.value_or(indicator.colour));
    } else {
        painter.setPen(samplePen(indicator.dash, indicator.colour));
        painter.drawLine(QPointF(left, y), QPointF(left + kLegendSampleWidthPx, y));
    }
    painter.restore();
}

LegendItem::LegendItem(const indicators::ChartIndicator& indicator, bool markItem, bool sample, QWidget* parent)
    : QWidget(parent)
    , m_indicator(indicator)
    , m_markItem(markItem)
    , m_sample(sample && !markItem)
{
    setObjectName(QStringLiteral("legendItem:") + indicator.code);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
}

bool LegendItem::setLook(const indicators::ChartIndicator& indicator, bool markItem, bool sample)
{
    sample = sample && !markItem;
    if (indicator == m_indicator && markItem == m_markItem && sample == m_sample)
        return false;
    // Only the label, the kind or the sample change the width. A new colour or dash just repaints.
    // The result is false when nothing changed at all.
    const bool resized = indicator.shortLabel != m_indicator.shortLabel || markItem != m_markItem || sample != m_sample;
    m_indicator = indicator;
    m_markItem = markItem;
    m_sample = sample;
    if (resized) {
        m_sizeHint.reset();
        updateGeometry();
    }
    update();
    return resized;
}

bool LegendItem::refresh(const LegendState& state, qint64 nowMs)
{
    // The texts are joined with NUL separators so that moving characters between fields still
    // counts as a change; glyph "ab" with an empty time differs from glyph "a" with time "b".
    const QString shownBefore = m_glyph + QChar(0) + m_markTime + QChar(0) + m_value;
    const auto looksBefore = std::tuple(m_textColour, m_focusColour, m_focused, m_glyphColour, m_glyphFaded);
    m_textColour = state.colours.text;
    m_focusColour = state.colours.hover;
    m_focused = state.focused == m_indicator.code;
    QString tip;
    if (m_markItem) {
        // The latest mark at or before the hovered time. Without a store there is no mark.
        const std::optional<market::SignalMark> mark =
            state.store ? latestMark(*state.store, m_indicator.code, state.hoverSec(), state.tfSec, state.withdrawn)
                        : std::nullopt;
        if (mark) {
            m_glyph = markGlyph(*mark, m_indicator.triangles);
            m_glyphColour = markColour(*mark, m_indicator, state.colours.up, state.colours.down);
            m_glyphFaded = !mark->kept;
            // Mark times are in seconds and are converted to milliseconds for formatting.
            m_markTime = i18n::formatTimeOrDateTime(mark->time * 1000, nowMs, i18n::zoneNamed(state.timeZone));
            m_value = m_glyph + QLatin1Char(' ') + m_markTime;
            // A mark that was not kept gets a faded glyph and the withdrawn tooltip.
            if (!mark->kept)
                tip = i18n::text(QStringLiteral("legend.withdrawnTitle"));
        } else {
            m_glyph.clear();
            // Without a mark the item shows a dash and no glyph.
            m_markTime = QStringLiteral("—");
            m_value = m_markTime;
        }
    } else {
        m_glyph.clear(); // from a time it was a mark item
        m_value = indicatorNumber(
            state.store ? legendValue(*state.store, m_indicator.code, state.hoverSec()) : std::nullopt, m_indicator);
    }
    // The tooltip is set only when it differs, which avoids needless tooltip updates on every
    // refresh.
    if (tip != toolTip())
        setToolTip(tip);
    // Most refreshes (a hover, a poll) leave most items as they are: those are left alone.
    const bool textsChanged = m_glyph + QChar(0) + m_markTime + QChar(0) + m_value != shownBefore;
    if (textsChanged) {
        m_sizeHint.reset();
        updateGeometry();
    }
    if (textsChanged || std::tuple(m_textColour, m_focusColour, m_focused, m_glyphColour, m_glyphFaded) != looksBefore)
        update();
    // True tells the caller the row may need laying out again.
    return textsChanged;
}

QSize LegendItem::sizeHint() const
{
    if (m_sizeHint)
        return *m_sizeHint;
    const QFontMetrics metrics(font());
    QFont bold = font();
    bold.setBold(true);
    // Width is 4 + bold label + gap, then the sample and glyph with their gaps, then the text + 4.
    // For example, a 30 px label and a 40 px value with neither extra give 82 px; the height is
    // the font height + 4.
    int width = 4 + QFontMetrics(bold).horizontalAdvance(m_indicator.shortLabel) + kGapPx;
    if (m_sample)
        width += kLegendSampleWidthPx + kGapPx;
    if (!m_glyph.isEmpty())
        width += metrics.horizontalAdvance(m_glyph) + kGapPx;
    // Mark items measure only the time, because the glyph was already counted and `m_value`
    // repeats it.
    width += metrics.horizontalAdvance(m_markItem ? m_markTime : m_value) + 4;
    m_sizeHint = QSize(width, metrics.height() + 4);
    return *m_sizeHint;
}

void LegendItem::changeEvent(QEvent* event)
{
    // A font change makes the cached size stale, since every width comes from font metrics.
    if (event->type() == QEvent::FontChange)
        m_sizeHint.reset();
    QWidget::changeEvent(event);
}

void LegendItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_focused) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_focusColour);
        painter.drawRoundedRect(rect(), 3, 3);
    }
    const qreal middle = height() / 2.0;
    qreal x = 2;
    if (m_sample) {
        paintLegendSample(painter, x, middle, m_indicator);
        x += kLegendSampleWidthPx + kGapPx;
    }
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(m_indicator.colour);
    const QFontMetrics boldMetrics(bold);
    // The baseline centres the bold label vertically, and the glyph and value share it.
    const int baseline = int((height() + boldMetrics.ascent() - boldMetrics.descent()) / 2);
    painter.drawText(QPointF(x, baseline), m_indicator.shortLabel);
    x += boldMetrics.horizontalAdvance(m_indicator.shortLabel) + kGapPx;
    painter.setFont(font());
    const QFontMetrics metrics(font());
    if (!m_glyph.isEmpty()) {
        painter.setOpacity(m_glyphFaded ? kWithdrawnOpacity : 1.0);
        painter.setPen(m_glyphColour);
        painter.drawText(QPointF(x, baseline), m_glyph);
        painter.setOpacity(1.0);
        x += metrics.horizontalAdvance(m_glyph) + kGapPx;
    }
    painter.setPen(m_textColour);
    // Mark items draw only the time, since their glyph is already painted before it.
    painter.drawText(QPointF(x, baseline), m_markItem ? m_markTime : m_value);
}

void LegendItem::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    emit pointed(m_indicator.code);
}

void LegendItem::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    emit left(m_indicator.code);
}

} // namespace talvo::legend
