/*
 * Builds the 64-colour heat ramp and turns it into paint-ready pixels. heatRamp keeps only the
 * stops that pass isHeatStop and parses them with stopOf. It then interpolates linearly between
 * neighbouring stops, with alpha rising along the ramp, and writes each level as an "rgba(...)"
 * text. colourBytes reads such texts back, along with hex and other Qt colour forms. heatPixelsOf
 * converts a ramp into a premultiplied pixel per level, leaving level 0 transparent.
 */
#include "ui/drawing/heatmap/HeatRamp.h"

#include <QColor>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace talvo::heatmap {

namespace {

// Byte components 0 … 255 of a stop already checked by isHeatStop.
struct Stop {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// Precondition: text passed isHeatStop; the '#' is skipped and the six digits read as 0xRRGGBB, so
// "#ff8000" gives 255, 128, 0.
Stop stopOf(const QString& text)
{
    const uint value = text.mid(1).toUInt(nullptr, 16);
    return {int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff)};
}

// Rounded linear interpolation; mix(0, 255, 0.5) is lround(127.5) = 128.
int mix(int from, int to, double share)
{
    return int(std::lround(from + (to - from) * share));
}

// A component 0 … 255 of the functional forms; none when it is not a number in range.
std::optional<int> component(const QString& text)
{
    // Surrounding spaces are accepted and fractions rounded, so " 12.6 " gives 13; 255.4 is
    // accepted and rounds to 255.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0 || value > 255)
        return std::nullopt;
    return int(std::lround(value));
}

// The pattern allows no nested parentheses; the captured name decides how many comma-separated
// parts must follow.
std::optional<Rgba> functionalColour(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(R"(^\s*(rgba?)\(([^()]*)\)\s*$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const bool withAlpha = match.captured(1).size() == 4;
    const QStringList parts = match.captured(2).split(QLatin1Char(','));
    if (parts.size() != (withAlpha ? 4 : 3))
        return std::nullopt;
    const auto red = component(parts[0]);
    const auto green = component(parts[1]);
    const auto blue = component(parts[2]);
    if (!red || !green || !blue)
        return std::nullopt;
    int alpha = 255;
    if (withAlpha) {
        bool ok = false;
        const double share = parts[3].trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(share))
            return std::nullopt;
        // The alpha share is clamped rather than rejected: 1.5 gives 255 and 0.5 gives
        // lround(127.5) = 128.
        alpha = int(std::lround(std::clamp(share, 0.0, 1.0) * 255));
    }
    return Rgba{quint8(*red), quint8(*green), quint8(*blue), quint8(alpha)};
}

} // namespace

bool isHeatStop(const QString& text)
{
    // Exactly '#' plus six digits: shorthand forms and surrounding spaces fail.
    static const QRegularExpression hex(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    return hex.match(text).hasMatch();
}

QList<QString> heatRamp(std::span<const QString> stops, bool dark)
{
    // Invalid stops are dropped before spreading, so with stops A, bad, B the two valid ones
    // become the ramp's two ends.
    std::vector<Stop> valid;
    for (const QString& stop : stops) {
        if (isHeatStop(stop))
            valid.push_back(stopOf(stop));
    }
    QList<QString> ramp;
    ramp.reserve(kHeatLevels);
    for (int k = 0; k < kHeatLevels; ++k) {
        if (valid.empty()) {
            ramp.push_back(QStringLiteral("rgba(0,0,0,0)"));
            continue;
        }
        // Runs from 0 at level 0 to 1 at level 63.
        const double position = double(k) / (kHeatLevels - 1);
        // Alpha rises from 0.55 to 0.95 when dark and from 0.45 to 0.95 when light.
        const double alpha = dark ? 0.55 + 0.4 * position : 0.45 + 0.5 * position;
        Stop colour = valid.front();
        if (valid.size() > 1) {
            const double along = position * double(valid.size() - 1);
            // The clamp keeps lower + 1 in range at position 1: with three stops, along is 2,
            // lower becomes 1 and share 1 picks the last stop. Position 0.5 gives along 1, share
            // 0, the middle stop.
            const std::size_t lower = std::min(std::size_t(along), valid.size() - 2);
            const double share = along - double(lower);
            const Stop& a = valid[lower];
            const Stop& b = valid[lower + 1];
            colour = {mix(a.red, b.red, share), mix(a.green, b.green, share), mix(a.blue, b.blue, share)};
        }
        // This text form is the one functionalColour parses, so heatPixelsOf reads these entries
        // back exactly.
        ramp.push_back(QStringLiteral("rgba(%1,%2,%3,%4)")
                           .arg(colour.red)
                           .arg(colour.green)
                           .arg(colour.blue)
                           .arg(QString::number(alpha, 'f', 3)));
    }
    return ramp;
}

Rgba colourBytes(const QString& text)
{
    if (isHeatStop(text)) {
        const Stop stop = stopOf(text);
        return {quint8(stop.red), quint8(stop.green), quint8(stop.blue), 255};
    }
    if (const auto functional = functionalColour(text))
        return *functional;
    // Other forms, such as names, go through Qt; unreadable text yields the zeroed Rgba, which is
    // fully transparent.
    const QColor colour = QColor::fromString(text.trimmed());
    if (!colour.isValid())
        return {};
    const QRgb rgba = colour.rgba();
    return {quint8(qRed(rgba)), quint8(qGreen(rgba)), quint8(qBlue(rgba)), quint8(qAlpha(rgba))};
}

HeatPixels heatPixelsOf(const QList<QString>& ramp)
{
    // Value-initialised, so level 0 and any level past the ramp's length stay 0.
    HeatPixels pixels{};
    for (int level = 1; level <= kHeatLevels && level <= ramp.size(); ++level) {
        const Rgba c = colourBytes(ramp[level - 1]);
        // Premultiplied to match the Format_ARGB32_Premultiplied buffer HeatRaster paints into.
        pixels[std::size_t(level)] = qPremultiply(qRgba(c.red, c.green, c.blue, c.alpha));
    }
    return pixels;
}

} // namespace talvo::heatmap
