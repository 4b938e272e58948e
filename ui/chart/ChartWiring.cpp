/*
 * Pure conversions from design tokens, colour records, chart settings and the chart store into the
 * chart controller's and loader's inputs. paletteOf's result feeds both colourResolverOf and
 * chartThemeWithHeat. The set from visibleCodesOf filters loaderCodesOf and also goes into
 * chartVisibilityOf. futureTimesOf supplies the time axis past the last bar.
 */
#include "ui/chart/ChartWiring.h"

#include <cmath>

namespace talvo::chart {

namespace {

// Absent text or text QColor cannot parse gives no colour, so an unset or malformed upper or lower
// colour stays unset.
std::optional<QColor> colourOf(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QColor colour(*text);
    return colour.isValid() ? std::optional<QColor>(colour) : std::nullopt;
}

} // namespace

indicators::Palette paletteOf(const widgets::DesignTokens& tokens, bool dark,
                              const std::optional<indicators::ThemeColoursEntry>& defaults)
{
    indicators::Palette palette;
    palette.dark = dark;
    // The token arrays are read at the palette arrays' own indices, as colour names.
    for (std::size_t i = 0; i < palette.series.size(); ++i)
        palette.series[i] = tokens.series[i].name();
    for (std::size_t i = 0; i < palette.heat.size(); ++i)
        palette.heat[i] = tokens.heat[i].name();
    palette.fallback = tokens.text2.name();
    palette.defaults = defaults;
    return palette;
}

indicators::ColourResolver colourResolverOf(const indicators::Palette& palette, const indicators::ThemeRecord& record)
{
    // Palette and record are captured by value, so the resolver does not depend on the caller's
    // objects. The int argument is not used.
    return [palette, record](const market::IndicatorDefinition& definition, int) {
        const indicators::LineColours colours = indicators::codeColours(definition, palette, record);
        // Only the line colour is built directly. Upper and lower go through colourOf and may be
        // empty.
        return indicators::IndicatorColours{QColor(colours.line), colourOf(colours.upper), colourOf(colours.lower)};
    };
}

drawing::ChartTheme chartThemeWithHeat(const widgets::DesignTokens& tokens, widgets::ThemeName theme,
                                       const indicators::Palette& palette, const indicators::ThemeRecord& record)
{
    drawing::ChartTheme chartTheme = drawing::chartThemeOf(tokens, theme);
    const std::array<QString, 5> stops = indicators::heatStops(palette, record);
    // A stop that does not parse keeps the token theme's heat colour at that index, so one bad
    // entry does not blank the scale.
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const QColor stop(stops[i]);
        if (stop.isValid())
            chartTheme.heat[i] = stop;
    }
    return chartTheme;
}

QSet<QString> visibleCodesOf(const std::vector<market::IndicatorDefinition>& catalog,
                             const indicators::ChartSettings& settings, market::TimeFrame tf)
{
    QSet<QString> visible;
    for (const market::IndicatorDefinition& definition : catalog) {
        // Catalog order is kept while walking, but the result is a set, so order is lost here.
        if (indicators::isVisible(settings, definition.code, tf))
            visible.insert(definition.code);
    }
    return visible;
}

std::vector<market::LoaderCode> loaderCodesOf(const QList<indicators::ChartIndicator>& indicators,
                                              const QSet<QString>& visible)
{
    std::vector<market::LoaderCode> codes;
    for (const indicators::ChartIndicator& indicator : indicators) {
        if (!visible.contains(indicator.code))
            continue;
        market::LoaderCode code;
        code.code = indicator.code;
        // An indicator flagged nwe asks for three lines, any other for one.
        code.lines = indicator.nwe ? 3 : 1;
        code.predicts = indicator.predicts;
        // A period is passed only when finite and positive, rounded to the nearest minute. For
        // example, 14.6 becomes 15. NaN, infinity, 0 or a negative value leave periodMin at its
        // default.
        if (indicator.period && std::isfinite(*indicator.period) && *indicator.period > 0)
            code.periodMin = static_cast<int>(std::lround(*indicator.period));
        codes.push_back(code);
    }
    return codes;
}

drawing::ChartVisibility chartVisibilityOf(const indicators::ChartSettings& settings, const QSet<QString>& visible)
{
    return drawing::ChartVisibility{visible, settings.showFuture, settings.fan, settings.withdrawn};
}

drawing::LineOptions lineOptionsOf(const indicators::ChartSettings& settings)
{
    return drawing::LineOptions{settings.valueLabels, settings.oscGuides, settings.boldLines};
}

drawing::PaneAsk paneAskOf(const indicators::ChartSettings& settings, const QStringList& pinned, bool force)
{
    drawing::PaneAsk ask;
    ask.pinned = pinned;
    ask.force = force;
    for (const QString& pane : settings.oscCollapsed)
        ask.collapsed.insert(pane);
    return ask;
}

std::vector<qint64> futureTimesOf(const market::ChartStore& store, bool showFuture, market::TimeFrame tf)
{
    // Future times the store already has win, whatever showFuture says.
    if (!store.future.empty())
        return store.future;
    if (!showFuture || store.bars.empty())
        return {};
    std::vector<qint64> times;
    const int count = market::defaultPredictionLength(tf);
    times.reserve(static_cast<std::size_t>(count));
    // Bar times are seconds. The stepping works in milliseconds, and each result goes back to
    // seconds.
    qint64 atMs = store.bars.back().time * 1000;
    for (int i = 0; i < count; ++i) {
        // Each step adds one period and takes that period's start. For hourly bars ending at
        // 10:00, the times are 11:00, 12:00 and so on, for defaultPredictionLength(tf) steps.
        atMs = market::periodStartMs(tf, atMs + market::periodMs(tf));
        times.push_back(market::secondsFromMs(atMs));
    }
    return times;
}

} // namespace talvo::chart
