#pragma once
// The heat ramp: 64 colours interpolated through the colour scheme's heat stops, with the theme's
// alpha rule, and their conversion into the pixels the heatmap paints per level.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
#include <span>

namespace talvo::heatmap {

inline constexpr int kHeatLevels = 64;

// "#" and six hexadecimal digits.
bool isHeatStop(const QString& text);

// The 64 ramp colours as "rgba(r,g,b,a)" texts (a with three decimals); all transparent without a
// valid stop. Invalid stops are left out and the valid ones spread evenly over the ramp.
QList<QString> heatRamp(std::span<const QString> stops, bool dark);

struct Rgba final {
    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;
    quint8 alpha = 0;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// "#rrggbb" (alpha 255), "rgb(r,g,b)" (alpha 255), "rgba(r,g,b,a)" (alpha round(a × 255)); other
// texts as Qt reads colours; transparent when nothing reads it.
Rgba colourBytes(const QString& text);

// Premultiplied ARGB32 pixels by level: level 0 is transparent, level k is ramp colour k − 1.
using HeatPixels = std::array<quint32, kHeatLevels + 1>;
HeatPixels heatPixelsOf(const QList<QString>& ramp);

} // namespace talvo::heatmap
