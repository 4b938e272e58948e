#pragma once
// How the chart page turns the catalog, the user's chart settings, the colour scheme and the
// theme into the chart controller's and the loader's inputs. Plain functions of values.

#include "ui/drawing/ChartInputs.h"
#include "ui/drawing/ChartTheme.h"
#include "ui/indicators/ChartIndicators.h"
#include "ui/indicators/ChartSettings.h"
#include "ui/indicators/ColourSchemes.h"
#include "ui/market/IndicatorFetch.h"
#include "ui/market/TimeFrame.h"
#include "ui/widgets/DesignTokens.h"

#include <QList>
#include <QSet>

#include <optional>
#include <vector>

namespace talvo::chart {

// The resolution inputs of the active theme: its series and heat tokens, `text-2` as the fallback
// and the administrators' colours of that theme.
indicators::Palette paletteOf(const widgets::DesignTokens& tokens, bool dark,
                              const std::optional<indicators::ThemeColoursEntry>& defaults);

// Resolves each code's colours under the user's record of the theme.
indicators::ColourResolver colourResolverOf(const indicators::Palette& palette, const indicators::ThemeRecord& record);

// The chart theme of the tokens with the heat stops of the user's scheme.
drawing::ChartTheme chartThemeWithHeat(const widgets::DesignTokens& tokens, widgets::ThemeName theme,
                                       const indicators::Palette& palette, const indicators::ThemeRecord& record);

// The codes of the catalog shown on `tf` under the settings.
QSet<QString> visibleCodesOf(const std::vector<market::IndicatorDefinition>& catalog,
                             const indicators::ChartSettings& settings, market::TimeFrame tf);

// What the loader loads: the visible indicators in catalog order.
std::vector<market::LoaderCode> loaderCodesOf(const QList<indicators::ChartIndicator>& indicators,
                                              const QSet<QString>& visible);

drawing::ChartVisibility chartVisibilityOf(const indicators::ChartSettings& settings, const QSet<QString>& visible);
drawing::LineOptions lineOptionsOf(const indicators::ChartSettings& settings);
drawing::PaneAsk paneAskOf(const indicators::ChartSettings& settings, const QStringList& pinned, bool force);

// The store's future times; without them, while predictions are shown, the default prediction
// length's period starts after the last bar; else none.
std::vector<qint64> futureTimesOf(const market::ChartStore& store, bool showFuture, market::TimeFrame tf);

} // namespace talvo::chart
