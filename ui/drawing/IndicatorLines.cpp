/*
 * Creates and drives the canvas line series of one indicator. The constructor adds the series in a
 * fixed order: main first, then a channel's bands, the prediction lines and the five fan lines. It
 * records each series id with its role, colour, base alpha and width. Later calls look the series
 * up in the model by that id. Data arrives whole through setData or as a changed span through
 * applyChange, and visibility, emphasis, dash and the value label change the recorded series'
 * options or style in place.
 */
#include "ui/drawing/IndicatorLines.h"

#include "ui/drawing/ChartTheme.h"
#include "ui/drawing/SeriesSplice.h"
#include "ui/indicators/DashRule.h"

#include <array>
#include <limits>

namespace talvo::drawing {

namespace {

constexpr double kChannelMiddleAlpha = 0.5;
constexpr double kBandAlpha = 0.85;
// Fan alphas fall with age from the newest older prediction. A channel's fan takes 80% of them, so
// its first line is 0.62 × 0.8 = 0.496.
constexpr std::array<double, IndicatorLines::kFanSize> kFanAlphas{0.62, 0.44, 0.31, 0.21, 0.13};
constexpr double kChannelFanShare = 0.8;
// Older predictions stay thin whatever the indicator's own width, so the current one stands out.
constexpr double kFanWidthPx = 1;

// Copies each point's time and value, in order, into canvas records.
std::vector<canvas::LineRecord> lineRecords(const market::Series& points)
{
    std::vector<canvas::LineRecord> records;
    records.reserve(points.size());
    for (const market::SeriesPoint& point : points)
        records.push_back({point.time, point.value});
    return records;
}

// Prediction roles have no points without a current prediction. A fan line has none when there are
// not enough older predictions; for example, fan index 3 with only two older ones gets none.
const market::Series* pointsOf(const market::IndicatorSeries& series, const IndicatorLines::Line& line)
{
    using Role = IndicatorLines::Role;
    switch (line.role) {
    case Role::Main: return &series.line;
    case Role::Upper: return &series.upper;
    case Role::Lower: return &series.lower;
    case Role::Prediction: return series.current ? &series.current->middle : nullptr;
    case Role::PredictionUpper: return series.current ? &series.current->upper : nullptr;
    case Role::PredictionLower: return series.current ? &series.current->lower : nullptr;
    case Role::Fan:
        return std::size_t(line.fanIndex) < series.older.size() ? &series.older[std::size_t(line.fanIndex)].middle
                                                                : nullptr;
    }
    return nullptr;
}

} // namespace

canvas::LineDash canvasDash(indicators::LineStyle style)
{
    switch (style) {
    case indicators::LineStyle::Dashed: return canvas::LineDash::Dashed;
    case indicators::LineStyle::Long: return canvas::LineDash::LongDashed;
    case indicators::LineStyle::Dots: return canvas::LineDash::Dotted;
    case indicators::LineStyle::Sparse: return canvas::LineDash::SparseDotted;
    case indicators::LineStyle::Solid: break;
    }
    return canvas::LineDash::Solid;
}

IndicatorLines::IndicatorLines(canvas::ChartModel& model, int pane, const indicators::ChartIndicator& indicator,
                               bool onPricePane)
    : m_model(model)
    , m_pane(pane)
    , m_indicator(indicator)
    , m_onPricePane(onPricePane)
{
    const QColor colour = indicator.colour;
    // Bands take their own colours when given, and the indicator's colour otherwise.
    const QColor upper = indicator.upper.value_or(colour);
    const QColor lower = indicator.lower.value_or(colour);
    const double width = indicator.width;
    // Main is always added first, and mainSeries and setValueLabel rely on this by taking the
    // front line.
    if (isChannel()) {
        addLine(Role::Main, 0, colour, kChannelMiddleAlpha, width);
        addLine(Role::Upper, 0, upper, kBandAlpha, 1);
        addLine(Role::Lower, 0, lower, kBandAlpha, 1);
    } else {
        addLine(Role::Main, 0, colour, 1, width);
    }
    if (indicator.predicts) {
        if (isChannel()) {
            addLine(Role::Prediction, 0, colour, kChannelMiddleAlpha, width);
            addLine(Role::PredictionUpper, 0, upper, kBandAlpha, 1);
            addLine(Role::PredictionLower, 0, lower, kBandAlpha, 1);
        } else {
            addLine(Role::Prediction, 0, colour, 1, width);
        }
        // Every predicting indicator gets all five fan lines. setVisibility then decides how many
        // show, based on the fan count.
        for (int i = 0; i < kFanSize; ++i) {
            const double alpha = kFanAlphas[std::size_t(i)] * (isChannel() ? kChannelFanShare : 1);
            addLine(Role::Fan, i, colour, alpha, kFanWidthPx);
        }
    }
    // addLine only sets options, so this call gives each series its first style: dash, emphasised
    // colour and width.
    setDash(indicator.dash);
}

void IndicatorLines::addLine(Role role, int fanIndex, QColor colour, double alpha, double width)
{
    canvas::LineSeries& series = m_model.addLineSeries(m_pane);
    canvas::SeriesOptions options;
    options.title = m_indicator.name;
    // Series start without a last-value label; setValueLabel turns it on where allowed.
    options.lastValueVisible = false;
    options.lastValueLineVisible = false;
    // On the price pane only the candles scale the axis; in a sub-pane the fan never does.
    options.affectsAutoscale = !m_onPricePane && role != Role::Fan;
    series.setOptions(options);
    m_lines.push_back({series.id(), role, fanIndex, colour, alpha, width});
}

canvas::LineSeries& IndicatorLines::series(const Line& line) const
{
    // Every recorded id came from addLineSeries, which is what the cast relies on.
    return static_cast<canvas::LineSeries&>(*m_model.series(line.id));
}

void IndicatorLines::setData(const market::IndicatorSeries* data)
{
    for (const Line& line : m_lines) {
        // A null indicator series clears every line.
        const market::Series* points = data ? pointsOf(*data, line) : nullptr;
        series(line).setData(points ? lineRecords(*points) : std::vector<canvas::LineRecord>{});
    }
}

void IndicatorLines::applyChange(const market::IndicatorSeries* data, market::SecondsRange span)
{
    for (const Line& line : m_lines) {
        const market::Series* points = data ? pointsOf(*data, line) : nullptr;
        // Only the main and band lines are spliced over the span. The others take the replace
        // branch, as do history lines that have no points.
        const bool history = line.role == Role::Main || line.role == Role::Upper || line.role == Role::Lower;
        if (history && points) {
            spliceInto(series(line), *points, span, [](const market::SeriesPoint& point) {
                return canvas::LineRecord{point.time, point.value};
            });
        } else {
            // Predictions and fans are short: replaced whole, but without rebuilding the time axis
            // for times the other series still hold.
            series(line).replaceFrom(std::numeric_limits<qint64>::min(),
                                     points ? lineRecords(*points) : std::vector<canvas::LineRecord>{});
        }
    }
}

bool IndicatorLines::shows(const Line& line, bool showFuture, int fan) const
{
    switch (line.role) {
    case Role::Main:
    case Role::Upper:
    case Role::Lower: return true;
    case Role::Prediction:
    case Role::PredictionUpper:
    case Role::PredictionLower: return showFuture;
    // Fan line i shows while i is below the fan count, so a count of 3 shows indices 0, 1 and 2,
    // and 0 shows none.
    case Role::Fan: return showFuture && line.fanIndex < fan;
    }
    return false;
}

void IndicatorLines::setVisibility(bool drawn, bool showFuture, int fan)
{
    for (const Line& line : m_lines) {
        canvas::LineSeries& s = series(line);
        // A line shows only when the indicator is drawn and its role allows it. Options that
        // already match are not set again.
        const bool visible = drawn && shows(line, showFuture, fan);
        if (s.options().visible == visible)
            continue;
        canvas::SeriesOptions options = s.options();
        options.visible = visible;
        s.setOptions(options);
    }
}

std::vector<canvas::SeriesId> IndicatorLines::hoverSeries(bool showFuture, int fan) const
{
    std::vector<canvas::SeriesId> ids;
    // The drawn state is not checked here, only the future and fan settings.
    for (const Line& line : m_lines)
        if (shows(line, showFuture, fan))
            ids.push_back(line.id);
    return ids;
}

void IndicatorLines::applyLook(const Line& line)
{
    canvas::LineSeries& s = series(line);
    canvas::LineStyle style = s.style();
    style.colour = withAlpha(line.colour, emphasisAlpha(line.baseAlpha, m_mode));
    style.widthPx = emphasisWidth(line.baseWidth, m_boldLines, m_mode);
    // The style is set only when its colour or width actually changed.
    if (style.colour != s.style().colour || style.widthPx != s.style().widthPx)
        s.setStyle(style);
}

void IndicatorLines::setEmphasis(EmphasisMode mode, bool boldLines)
{
    // Nothing happens when neither the mode nor the bold setting changed.
    if (mode == m_mode && boldLines == m_boldLines)
        return;
    m_mode = mode;
    m_boldLines = boldLines;
    for (const Line& line : m_lines)
        applyLook(line);
}

void IndicatorLines::setDash(indicators::Dash dash)
{
    // The dash is stored so that indicator() reports the one in effect.
    m_indicator.dash = dash;
    const indicators::SeriesStyles styles = indicators::seriesStyles(isChannel(), dash);
    for (const Line& line : m_lines) {
        canvas::LineSeries& s = series(line);
        canvas::LineStyle style = s.style();
        style.colour = withAlpha(line.colour, emphasisAlpha(line.baseAlpha, m_mode));
        style.widthPx = emphasisWidth(line.baseWidth, m_boldLines, m_mode);
        switch (line.role) {
        case Role::Main: style.dash = canvasDash(styles.main); break;
        case Role::Upper:
        case Role::Lower: style.dash = canvasDash(styles.band); break;
        // Predictions, their bands and the fan lines all take the prediction style.
        default: style.dash = canvasDash(styles.pred); break;
        }
        s.setStyle(style);
    }
}

void IndicatorLines::setValueLabel(bool on)
{
    canvas::LineSeries& s = series(m_lines.front());
    // The label sits on the front series, the main line. For a channel or a sub-pane line it is
    // kept off even when asked for.
    const bool wanted = on && m_onPricePane && !isChannel();
    if (s.options().lastValueVisible == wanted)
        return;
    canvas::SeriesOptions options = s.options();
    options.lastValueVisible = wanted;
    s.setOptions(options);
}

} // namespace talvo::drawing
