#pragma once
// How focus changes the look of lines: the focused indicator stands out, the others fade.

#include <QString>

#include <optional>

namespace talvo::drawing {

enum class EmphasisMode { None, On, Off };

EmphasisMode emphasisModeOf(const QString& code, const std::optional<QString>& focus);

// An indicator line's alpha and width under its mode.
double emphasisAlpha(double baseAlpha, EmphasisMode mode);
double emphasisWidth(double baseWidth, bool boldLines, EmphasisMode mode);

// The factor on a channel band's fill alpha.
double bandEmphasis(EmphasisMode mode);

// A forward line's look from its lead alpha, whether it is the focused forward line (when one is),
// and the indicator's mode.
struct ForwardLook final {
    double alpha = 1;
    double width = 1;
    bool operator==(const ForwardLook&) const = default;
};
ForwardLook forwardLook(double leadAlpha, bool boldLines, std::optional<bool> isFocusedLine, EmphasisMode codeMode);

} // namespace talvo::drawing
