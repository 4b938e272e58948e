/*
 * Paints the small samples before indicator names and reports their widths for layout.
 * paintPanelSample picks one of three forms: up and down triangle glyphs for signal-only
 * indicators, a band box when showsBandSample holds, or else a line in the indicator's dash. A
 * predicting indicator then gets a dotted tail as well. Every painting helper saves and restores
 * the painter, so the caller's pen and fill stay as they were. panelSampleWidth gives the width
 * for laying out without a painter.
 */
#include "ui/chart/panel/LineSample.h"

#include <QFontMetrics>
#include <QPainter>

namespace talvo::panel {

namespace {

constexpr qreal kLineWidthPx = 2;
constexpr qreal kBandHeightPx = 6;
constexpr int kSampleGapPx = 2;

QPen linePen(indicators::Dash dash, const QColor& colour)
{
    QPen pen(colour, kLineWidthPx);
    // Flat caps keep each dash at its pattern length, because the default square cap would stretch
    // each dash past it.
    pen.setCapStyle(Qt::FlatCap);
    // Dash patterns are in units of the pen width: 5 px dash and 2 px gap for `long`, 3 and 2 for
    // other dashes, 2 and 2 for dots.
    switch (dash) {
    case indicators::Dash::Solid: break;
    case indicators::Dash::Long: pen.setDashPattern({2.5, 1}); break;
    case indicators::Dash::Dashed: pen.setDashPattern({1.5, 1}); break;
    case indicators::Dash::Dotted: pen.setDashPattern({1, 1}); break;
    }
    return pen;
}

QString triangles()
{
    return QStringLiteral("▲▼");
}

} // namespace

void paintLine(QPainter& painter, qreal x, qreal y, qreal width, indicators::Dash dash, const QColor& colour)
{
    painter.save();
    painter.setPen(linePen(dash, colour));
    painter.drawLine(QPointF(x, y), QPointF(x + width, y));
    painter.restore();
}

bool showsBandSample(const indicators::ChartIndicator& indicator)
{
    // A band counts only when it has its own colour and that colour differs from the line's;
    // otherwise a plain line is drawn.
    const auto differs = [&](const std::optional<QColor>& band) { return band && *band != indicator.colour; };
    return indicator.nwe && (differs(indicator.upper) || differs(indicator.lower));
}

qreal paintPanelSample(QPainter& painter, qreal left, qreal y, const indicators::ChartIndicator& indicator,
                       const SampleColours& colours)
{
    if (indicator.signalOnly) {
        const QFontMetricsF metrics(painter.font());
        const QString up = triangles().left(1);
        const QString down = triangles().right(1);
        // Shifting by half of ascent minus descent puts the middle of the glyphs on y, not their
        // baseline.
        const qreal baseline = y + (metrics.ascent() - metrics.descent()) / 2;
        painter.save();
        painter.setPen(colours.up);
        painter.drawText(QPointF(left, baseline), up);
        const qreal upWidth = metrics.horizontalAdvance(up);
        painter.setPen(colours.down);
        painter.drawText(QPointF(left + upWidth, baseline), down);
        painter.restore();
        return upWidth + metrics.horizontalAdvance(down);
    }
    qreal width = kPanelSampleWidthPx;
    if (showsBandSample(indicator)) {
        // The box is as wide as the line and 6 px tall, centred on y: for y = 50 it spans 47 to
        // 53.
        const QRectF box(left, y - kBandHeightPx / 2, kPanelSampleWidthPx, kBandHeightPx);
        painter.save();
        QColor fill = indicator.colour;
        fill.setAlphaF(0.25);
        painter.fillRect(box, fill);
        painter.fillRect(QRectF(box.left(), box.top(), box.width(), 2), indicator.upper.value_or(indicator.colour));
        painter.fillRect(QRectF(box.left(), box.bottom() - 2, box.width(), 2),
                         indicator.lower.value_or(indicator.colour));
        painter.restore();
    } else {
        paintLine(painter, left, y, kPanelSampleWidthPx, indicator.dash, indicator.colour);
    }
    if (indicator.predicts) {
        // The tail starts 1 px past the sample, so a predicting line is 12 + 1 + 8 = 21 px wide.
        paintLine(painter, left + width + 1, y, kPredictionTailWidthPx, indicators::Dash::Dotted, indicator.colour);
        width += 1 + kPredictionTailWidthPx;
    }
    return width;
}

int panelSampleWidth(const indicators::ChartIndicator& indicator)
{
    if (indicator.signalOnly)
        return 2 * 10 + kSampleGapPx; // two triangle glyphs at the dense font
    return kPanelSampleWidthPx + (indicator.predicts ? 1 + kPredictionTailWidthPx : 0);
}

} // namespace talvo::panel
