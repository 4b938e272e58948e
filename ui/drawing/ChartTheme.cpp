/*
 * Builds the chart's colours from a theme's design tokens, turns them into the canvas style, and
 * derives a key that changes with the theme name and the heat colours. chartThemeOf copies the
 * tokens and supplies the band alpha default. canvasStyleOf maps that theme onto the canvas and
 * adds a fixed axis font size and a minimum price-axis width. withAlpha lets drawing code fade
 * opaque colours while leaving translucent ones alone.
 */
#include "ui/drawing/ChartTheme.h"

#include <QStringList>

#include <algorithm>

namespace talvo::drawing {

namespace {
constexpr double kDefaultBandAlpha = 0.07;
constexpr int kAxisFontPx = 11;
constexpr int kPriceAxisMinWidthPx = 78;
} // namespace

ChartTheme chartThemeOf(const widgets::DesignTokens& tokens, widgets::ThemeName theme)
{
    ChartTheme chart;
    // Every theme other than Light counts as dark.
    chart.dark = theme != widgets::ThemeName::Light;
    chart.surface = tokens.surface;
    chart.text2 = tokens.text2;
    chart.border = tokens.border;
    chart.borderStrong = tokens.borderStrong;
    chart.grid = tokens.grid;
    chart.cross = tokens.cross;
    chart.hover = tokens.hover;
    chart.up = tokens.up;
    chart.down = tokens.down;
    chart.muted = tokens.muted;
    chart.future = tokens.future;
    chart.replay = tokens.replay;
    chart.accentText = tokens.accentText;
    chart.hatch = tokens.hatch;
    // A band alpha of zero or less in the tokens falls back to the default.
    chart.bandAlpha = tokens.bandAlpha > 0 ? tokens.bandAlpha : kDefaultBandAlpha;
    chart.series = tokens.series;
    chart.heat = tokens.heat;
    return chart;
}

QColor withAlpha(const QColor& colour, double alpha)
{
    // Only a valid, fully opaque colour takes the new alpha. The alpha is clamped to 0..1, so 1.4
    // gives full opacity.
    if (!colour.isValid() || colour.alpha() != 255)
        return colour;
    QColor result = colour;
    result.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return result;
}

canvas::CanvasStyle canvasStyleOf(const ChartTheme& theme)
{
    canvas::CanvasStyle style;
    style.background = theme.surface;
    style.text = theme.text2;
    style.border = theme.border;
    style.separatorHover = theme.borderStrong;
    style.grid = theme.grid;
    style.crosshair = theme.cross;
    style.crosshairLabelBackground = theme.hover;
    // The crosshair label text is white on dark themes and black on light ones.
    style.crosshairLabelText = theme.dark ? QColor(Qt::white) : QColor(Qt::black);
    // Two family names are listed, and the monospace hint lets Qt pick another fixed-width font
    // when neither is installed.
    QFont font(QStringList{QStringLiteral("Geist Mono Variable"), QStringLiteral("Geist Mono")});
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(kAxisFontPx);
    style.axisFont = font;
    style.priceAxisMinWidthPx = kPriceAxisMinWidthPx;
    return style;
}

QString themeKeyOf(widgets::ThemeName theme, const ChartTheme& chartTheme)
{
    QStringList parts{widgets::themeNameText(theme)};
    // Each heat stop adds its ARGB hex name, so a change in any stop's colour or alpha changes the
    // key.
    for (const QColor& stop : chartTheme.heat)
        parts << stop.name(QColor::HexArgb);
    return parts.join(u',');
}

} // namespace talvo::drawing
