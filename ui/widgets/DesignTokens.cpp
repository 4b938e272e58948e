/*
 * Builds the dark and light token sets from style-sheet hex strings, converts a theme name to and
 * from its text, and looks colours up by 1-based index with wrapping or clamping. designTokens()
 * builds each set once, on its first call, as a function-local static, and then hands out a
 * reference to it. The reference stays valid for the rest of the program. A caller may keep it
 * across theme switches, but it keeps pointing at the theme it asked for.
 */
#include "ui/widgets/DesignTokens.h"

#include <algorithm>

namespace talvo::widgets {

namespace {

// Colours are written as in a style sheet: #rgb, #rrggbb or #rrggbbaa (alpha last, unlike QColor's
// own #aarrggbb).
QColor css(const char* hex)
{
    // Drops the leading '#'. Every literal in this file starts with one.
    QString digits = QString::fromLatin1(hex).mid(1);
    // Short form: each digit is doubled, so "#fff" becomes "ffffff".
    if (digits.size() == 3) {
        QString wide;
        for (const QChar c : digits)
            wide += QString(2, c);
        digits = wide;
    }
    // Only the first six digits reach QColor, so the colour starts out opaque; an eighth-digit
    // pair is applied separately below.
    QColor colour(QStringLiteral("#") + digits.left(6));
    if (digits.size() == 8)
        colour.setAlpha(digits.mid(6, 2).toInt(nullptr, 16));
    return colour;
}

DesignTokens darkTokens()
{
    DesignTokens t;
    t.bg = css("#0b0d10");
    t.surface = css("#111419");
    t.raised = css("#171b21");
    t.hover = css("#1d2229");
    t.border = css("#1f242b");
    t.borderStrong = css("#2c323b");
    t.text = css("#e8eaed");
    t.text2 = css("#a2a8b1");
    t.muted = css("#6c727b");
    t.accent = css("#f0b43c");
    t.accentText = css("#f0b43c");
    t.accentSubtle = css("#f0b43c1f");
    t.onAccent = css("#0e1014");
    t.up = css("#38c789");
    t.down = css("#f0555b");
    t.upSubtle = css("#38c78924");
    t.downSubtle = css("#f0555b24");
    t.replay = css("#ab91f2");
    t.replaySubtle = css("#ab91f21f");
    t.warn = css("#fc9252");
    t.focus = css("#f0b43c47");
    t.shadow = {8, 24, css("#00000080")};
    t.backdrop = css("#00000099");
    t.future = css("#ffffff07");
    t.onSeries = css("#0b0d10");
    t.grid = css("#ffffff09");
    t.cross = css("#5a616b");
    t.legendBg = css("#111419c7");
    t.bandAlpha = 0.07;
    t.hatch = css("#ffffff12");
    t.logo = {css("#ffd54f"), css("#f7a928"), css("#ee7a12")};
    // Sixteen entries, read by s(1) to s(16).
    t.series = {css("#ff9b93"), css("#fba962"), css("#d8bd51"), css("#90d281"), css("#37d8c9"), css("#53cdff"),
                css("#a5b6ff"), css("#ed9ee5"), css("#d6673f"), css("#c07c00"), css("#939300"), css("#1ea662"),
                css("#00a5b0"), css("#2193e0"), css("#8c79e0"), css("#ca62a1")};
    t.heat = {css("#06233d"), css("#005382"), css("#0099ae"), css("#eebc4a"), css("#fcf2cd")};
    return t;
}

DesignTokens lightTokens()
{
    DesignTokens t;
    t.bg = css("#f4f4f2");
    t.surface = css("#fff");
    t.raised = css("#fff");
    t.hover = css("#efefec");
    t.border = css("#e4e3df");
    t.borderStrong = css("#cdcbc5");
    t.text = css("#15171a");
    t.text2 = css("#555a62");
    t.muted = css("#80848b");
    t.accent = css("#f0b43c");
    t.accentText = css("#8f620a");
    t.accentSubtle = css("#c88c1421");
    t.onAccent = css("#15171a");
    t.up = css("#00935d");
    t.down = css("#cc3239");
    t.upSubtle = css("#00935d1a");
    t.downSubtle = css("#cc32391a");
    t.replay = css("#734dbe");
    t.replaySubtle = css("#734dbe14");
    t.warn = css("#c0571e");
    t.focus = css("#f0b43c59");
    t.shadow = {8, 24, css("#1414141f")};
    t.backdrop = css("#15171a59");
    t.future = css("#00000008");
    t.onSeries = css("#fff");
    t.grid = css("#0000000b");
    t.cross = css("#9a9ea5");
    t.legendBg = css("#ffffffd1");
    t.bandAlpha = 0.08;
    t.hatch = css("#00000014");
    t.logo = {css("#d99a16"), css("#c8760f"), css("#b9520b")};
    t.series = {css("#bc4945"), css("#b25900"), css("#907100"), css("#3d892a"), css("#008f80"), css("#0081ba"),
                css("#5d69cb"), css("#a34f9e"), css("#7a2a06"), css("#6c3a00"), css("#4d4c00"), css("#005928"),
                css("#005961"), css("#004b83"), css("#493883"), css("#722756")};
    t.heat = {css("#e3f1fb"), css("#9fcbe6"), css("#338fc7"), css("#795bbf"), css("#73176f")};
    return t;
}

} // namespace

QString themeNameText(ThemeName theme)
{
    return theme == ThemeName::Light ? QStringLiteral("light") : QStringLiteral("dark");
}

ThemeName themeNameFrom(const QString& text)
{
    // The comparison is exact and case-sensitive, so "Light" or " light" gives Dark.
    return text == u"light" ? ThemeName::Light : ThemeName::Dark;
}

QColor DesignTokens::s(int n) const
{
    const int count = static_cast<int>(series.size());
    // Maps n to a 0-based slot, kept non-negative even for negative n. n = 17 gives (16 % 16 + 16)
    // % 16 = 0, that is s01. n = 0 gives (-1 + 16) % 16 = 15, that is s16.
    return series[static_cast<size_t>(((n - 1) % count + count) % count)];
}

QColor DesignTokens::heatStop(int n) const
{
    // n = 0 or below reads heat[0]; n = 9 reads heat[4].
    return heat[static_cast<size_t>(std::clamp(n, 1, static_cast<int>(heat.size())) - 1)];
}

const DesignTokens& designTokens(ThemeName theme)
{
    // Both sets are built together on the first call, whichever theme is asked for; C++ makes this
    // initialisation happen once even across threads.
    static const DesignTokens dark = darkTokens();
    static const DesignTokens light = lightTokens();
    return theme == ThemeName::Light ? light : dark;
}

} // namespace talvo::widgets
