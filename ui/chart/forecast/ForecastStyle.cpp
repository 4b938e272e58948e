/*
 * Turns the fixed rule sheet into a themed one by filling in the theme's design tokens, and lets a
 * widget apply it again whenever the theme changes. It also makes and paints the square colour
 * swatches and formats the value, signed value, rate and lead texts that both views share.
 */
#include "ui/chart/forecast/ForecastStyle.h"

#include "ui/chart/legend/LegendValues.h"
#include "ui/i18n/Numbers.h"
#include "ui/widgets/StyleEngine.h"
#include "ui/widgets/ThemeManager.h"

#include <QLabel>

#include <cmath>

namespace talvo::forecast {

namespace {

// Rules by selector; @name stands for a design token.
const char* const kForecastSheet = R"qss(
QWidget#forecastView, QWidget#evaluationView { background: @bg; }
QFrame#forecastCard { background: @surface; border: @hairline solid @border; border-radius: @radiusPanel; }
QLabel#cardName { font-weight: 600; font-size: @headingFont; }
QLabel#cardCode { color: @muted; }
QLabel#cardLast { font-family: "@fontMono"; font-weight: 600; }
QLabel#cardNote, QLabel#chartAxis, QLabel#viewNote { color: @muted; font-size: @denseFont; }
QLabel#subheading { font-weight: 600; }
QLabel#viewStatus { color: @text2; font-size: @denseFont; }
QLabel#failedLine { color: @down; }
QFrame#smallTable { border: @hairline solid @border; border-radius: @radiusControl; }
QLabel#tableHead { color: @text2; font-weight: 600; font-size: @denseFont; padding: @space4 @space8;
                   border-bottom: @hairline solid @border; }
QLabel#tableCell { font-family: "@fontMono"; font-size: @denseFont; padding: @space4 @space8; }
QLabel#tableCell[alt="true"] { background: @bg; }
QLabel#legendName { color: @text2; font-size: @denseFont; }
)qss";

} // namespace

QString forecastStyleSheet(const widgets::DesignTokens& tokens)
{
    return widgets::themedStyleSheet(QString::fromLatin1(kForecastSheet), tokens);
}

void followForecastStyle(QWidget* widget, widgets::ThemeManager& theme)
{
    // The lambda holds the widget by pointer and the theme by reference; with the widget as the
    // connection's context, the link ends when the widget is destroyed.
    const auto apply = [widget, &theme] { widgets::setOwnStyleSheet(widget, forecastStyleSheet(theme.tokens())); };
    apply();
    QObject::connect(&theme, &widgets::ThemeManager::themeChanged, widget, apply);
}

QLabel* makeSwatch(QWidget* parent)
{
    auto* swatch = new QLabel(parent);
    swatch->setObjectName(QStringLiteral("swatch"));
    swatch->setFixedSize(kSwatchPx, kSwatchPx);
    return swatch;
}

void paintSwatch(QLabel* swatch, const QColor& colour)
{
    // The rule only matches labels named "swatch", the name makeSwatch gives them.
    widgets::setOwnStyleSheet(swatch,
                              QStringLiteral("QLabel#swatch { background: %1; border-radius: %2; }")
                                  .arg(widgets::cssColour(colour), widgets::cssPx(widgets::metrics::kRadiusBadgePx)));
}

QString valueText(std::optional<double> value, const indicators::ChartIndicator& item)
{
    return legend::indicatorNumber(value, item);
}

QString signedValueText(std::optional<double> value, const indicators::ChartIndicator& item)
{
    // A missing value or a NaN or infinity shows the dash instead of a number.
    if (!value || !std::isfinite(*value))
        return QStringLiteral("—");
    // The sign is picked from the value and the magnitude is formatted apart, so −2.5 shows as "−"
    // plus the text for 2.5; zero gets "+".
    const QString sign = *value < 0 ? QStringLiteral("\u2212") : QStringLiteral("+");
    return sign + legend::indicatorNumber(std::abs(*value), item);
}

QString rateText(std::optional<double> rate)
{
    if (!rate || !std::isfinite(*rate))
        return QStringLiteral("—");
    // For example 0.667 becomes round(66.7) = 67, shown as "67%" with no decimals.
    return i18n::localNumber(std::round(*rate * 100), 0) + u'%';
}

QString leadText(int k)
{
    return QStringLiteral("+%1").arg(k);
}

} // namespace talvo::forecast
