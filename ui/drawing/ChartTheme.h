#pragma once
// The colours the chart draws with, read from the design tokens of the active theme, and the
// canvas style they give.

#include "ui/drawing/canvas/CanvasStyle.h"
#include "ui/widgets/DesignTokens.h"

#include <QColor>
#include <QString>

#include <array>

namespace talvo::drawing {

struct ChartTheme final {
    bool dark = true;
    QColor surface;
    QColor text2;
    QColor border;
    QColor borderStrong;
    QColor grid;
    QColor cross;
    QColor hover;
    QColor up;
    QColor down;
    QColor muted;
    QColor future;
    QColor replay;
    QColor accentText;
    QColor hatch;
    double bandAlpha = 0.07;
    std::array<QColor, 16> series;
    std::array<QColor, 5> heat;
};

ChartTheme chartThemeOf(const widgets::DesignTokens& tokens, widgets::ThemeName theme);

// An opaque colour takes the alpha; a colour that already carries its own transparency (or an
// invalid one) is used as given.
QColor withAlpha(const QColor& colour, double alpha);

// The canvas's own parts: background, axis text and font, borders, grid and crosshair.
canvas::CanvasStyle canvasStyleOf(const ChartTheme& theme);

// Changes when a rebuild is needed: the theme and its heat stops.
QString themeKeyOf(widgets::ThemeName theme, const ChartTheme& chartTheme);

} // namespace talvo::drawing
