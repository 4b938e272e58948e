/*
 * Turns a line's focus mode into its alpha, width and band factor. The focused indicator gets a
 * stronger look, the others fade to a quarter, and with no focus the base look stays.
 */
#include "ui/drawing/Emphasis.h"

#include <algorithm>

namespace talvo::drawing {

namespace {
constexpr double kFadedShare = 0.25;
constexpr double kMaxLineWidth = 4;
constexpr double kFocusedBand = 1.6;
constexpr double kFocusedForwardBoost = 0.1;
} // namespace

EmphasisMode emphasisModeOf(const QString& code, const std::optional<QString>& focus)
{
    if (!focus)
        return EmphasisMode::None;
    return *focus == code ? EmphasisMode::On : EmphasisMode::Off;
}

double emphasisAlpha(double baseAlpha, EmphasisMode mode)
{
    return mode == EmphasisMode::Off ? baseAlpha * kFadedShare : baseAlpha;
}

double emphasisWidth(double baseWidth, bool boldLines, EmphasisMode mode)
{
    // Bold and focus each add one pixel, capped at 4. Base 3, bold and focused gives 5, which is
    // drawn as 4.
    return std::min(kMaxLineWidth, baseWidth + (boldLines ? 1 : 0) + (mode == EmphasisMode::On ? 1 : 0));
}

double bandEmphasis(EmphasisMode mode)
{
    switch (mode) {
    case EmphasisMode::On: return kFocusedBand;
    case EmphasisMode::Off: return kFadedShare;
    case EmphasisMode::None: break;
    }
    return 1;
}

ForwardLook forwardLook(double leadAlpha, bool boldLines, std::optional<bool> isFocusedLine, EmphasisMode codeMode)
{
    const double width = boldLines ? 2 : 1;
    // A known focused forward line overrides the indicator's mode: that line draws opaque and one
    // pixel wider, while the other forward lines fade to a quarter of their lead alpha.
    if (isFocusedLine)
        return *isFocusedLine ? ForwardLook{1, width + 1} : ForwardLook{leadAlpha * kFadedShare, width};
    switch (codeMode) {
    // A lead alpha of 0.95 plus the boost gives 1.05, which is capped to 1.
    case EmphasisMode::On: return {std::min(1.0, leadAlpha + kFocusedForwardBoost), width};
    case EmphasisMode::Off: return {leadAlpha * kFadedShare, width};
    case EmphasisMode::None: break;
    }
    return {leadAlpha, width};
}

} // namespace talvo::drawing
