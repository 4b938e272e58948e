#pragma once
// The look of the forecast and evaluation views in the tokens of a theme (cards, swatches, the
// small tables, the marks of right and wrong directions), and the number texts both views share.

#include "ui/indicators/ChartIndicator.h"
#include "ui/widgets/DesignTokens.h"

#include <QString>

#include <optional>

class QLabel;
class QWidget;

namespace talvo::widgets {
class ThemeManager;
}

namespace talvo::forecast {

inline constexpr int kSwatchPx = 14;

QString forecastStyleSheet(const widgets::DesignTokens& tokens);
// Gives `widget` the views' rules, again after every theme change.
void followForecastStyle(QWidget* widget, widgets::ThemeManager& theme);

// A square swatch of the colour.
QLabel* makeSwatch(QWidget* parent);
void paintSwatch(QLabel* swatch, const QColor& colour);

// An indicator value in its display precision (1 decimal when bounded); "—" when missing.
QString valueText(std::optional<double> value, const indicators::ChartIndicator& item);
// The same with "+" or "−" (U+2212) in front.
QString signedValueText(std::optional<double> value, const indicators::ChartIndicator& item);
// The rate × 100 without decimals and "%"; "—" when none.
QString rateText(std::optional<double> rate);
// "+k".
QString leadText(int k);

} // namespace talvo::forecast
