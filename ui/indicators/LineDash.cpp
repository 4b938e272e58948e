/*
 * Maps an indicator's dash to the chart's line styles and gives the text ids of dashes and styles.
 * mappedStyle turns a dash into one style. seriesStyles builds on it for the main, band and
 * prediction lines, and the choice depends on whether the indicator is a channel.
 */
#include "ui/indicators/LineDash.h"

namespace talvo::indicators {

namespace {

// Dotted becomes Sparse, so Dots is never the result and stays free for prediction lines.
LineStyle mappedStyle(Dash dash)
{
    switch (dash) {
    case Dash::Dashed: return LineStyle::Dashed;
    case Dash::Dotted: return LineStyle::Sparse;
    case Dash::Long: return LineStyle::Long;
    case Dash::Solid: break;
    }
    return LineStyle::Solid;
}

} // namespace

QString dashId(Dash dash)
{
    switch (dash) {
    case Dash::Dashed: return QStringLiteral("dashed");
    case Dash::Dotted: return QStringLiteral("dotted");
    case Dash::Long: return QStringLiteral("long");
    case Dash::Solid: break;
    }
    return QStringLiteral("solid");
}

QString lineStyleId(LineStyle style)
{
    switch (style) {
    case LineStyle::Dashed: return QStringLiteral("dashed");
    case LineStyle::Long: return QStringLiteral("long");
    case LineStyle::Dots: return QStringLiteral("dots");
    case LineStyle::Sparse: return QStringLiteral("sparse");
    case LineStyle::Solid: break;
    }
    return QStringLiteral("solid");
}

SeriesStyles seriesStyles(bool channel, Dash dash)
{
    const LineStyle mapped = mappedStyle(dash);
    // A solid channel draws its middle line dashed to set it apart from its solid bands, e.g.
    // Solid gives {Dashed, Solid, Dots}; channel predictions are always dots.
    if (channel)
        return {dash == Dash::Solid ? LineStyle::Dashed : mapped, mapped, LineStyle::Dots};
    // Dashed and long lines get sparse predictions, e.g. Long gives {Long, Long, Sparse}, while
    // Dotted gives {Sparse, Sparse, Dots}.
    const bool sparsePredictions = dash == Dash::Dashed || dash == Dash::Long;
    return {mapped, mapped, sparsePredictions ? LineStyle::Sparse : LineStyle::Dots};
}

} // namespace talvo::indicators
