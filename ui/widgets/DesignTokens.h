#pragma once
// The design tokens of the two colour themes and the theme-independent sizes: every colour and
// size the interface draws with comes from here.

#include <QColor>
#include <QString>

#include <array>

namespace talvo::widgets {

enum class ThemeName { Dark, Light };

// "dark" or "light" (the stored and the document's theme attribute).
QString themeNameText(ThemeName theme);
// "light" gives Light; anything else (missing, unknown) counts as Dark.
ThemeName themeNameFrom(const QString& text);

// A drop shadow: vertical offset, blur radius and colour.
struct Shadow final {
    int offsetYPx = 0;
    int blurPx = 0;
    QColor colour;
};

struct DesignTokens final {
    QColor bg;                     // window background
    QColor surface;                // top bar, rail, status bar, cards
    QColor raised;                 // dialogs, inputs, buttons
    QColor hover;                  // hover and active backgrounds, skeleton bars
    QColor border;                 // thin borders
    QColor borderStrong;           // control borders
    QColor text;                   // main text
    QColor text2;                  // secondary text
    QColor muted;                  // muted text
    QColor accent;                 // primary buttons, active marker
    QColor accentText;             // links, focus outline
    QColor accentSubtle;           // accent tint
    QColor onAccent;               // text on accent
    QColor up;                     // rising values, success
    QColor down;                   // falling values, errors
    QColor upSubtle;               // rising tint
    QColor downSubtle;             // falling tint
    QColor replay;                 // replay mode
    QColor replaySubtle;           // replay tint
    QColor warn;                   // warnings, stale build
    QColor focus;                  // focus ring
    Shadow shadow;                 // dialog and menu shadow
    QColor backdrop;               // the dimmed backdrop behind a dialog
    QColor future;                 // chart area right of now
    QColor onSeries;               // text on coloured series labels
    QColor grid;                   // chart grid
    QColor cross;                  // chart crosshair
    QColor legendBg;               // chart legend background
    double bandAlpha = 0;          // opacity of indicator bands
    QColor hatch;                  // hatched areas
    std::array<QColor, 3> logo;    // logo gradient stops at 0, 0.55 and 1
    std::array<QColor, 16> series; // s01 … s16
    std::array<QColor, 5> heat;    // heat1 … heat5, the order-book heatmap scale

    QColor logo1() const { return logo[0]; }
    QColor logo2() const { return logo[1]; }
    QColor logo3() const { return logo[2]; }
    // Series colour n in 1…16 (s01 … s16); out of range wraps around.
    QColor s(int n) const;
    // Heat colour n in 1…5; out of range is clamped.
    QColor heatStop(int n) const;
};

const DesignTokens& designTokens(ThemeName theme);

// Sizes and fonts that are the same in both themes.
namespace metrics {
inline constexpr const char* kFontUi = "Geist";
inline constexpr const char* kFontUiVariable = "Geist Variable";
inline constexpr const char* kFontMono = "Geist Mono";
inline constexpr const char* kFontMonoVariable = "Geist Mono Variable";

inline constexpr int kRadiusBadgePx = 2;
inline constexpr int kRadiusControlPx = 4;
inline constexpr int kRadiusPanelPx = 6;

inline constexpr int kHeightDensePx = 24;
inline constexpr int kHeightDefaultPx = 28;
inline constexpr int kHeightFormControlPx = 32;
inline constexpr int kHeightCodeDigitPx = 44;
inline constexpr int kWidthCodeDigitPx = 38;
inline constexpr int kHeightTopBarPx = 44;
inline constexpr int kHeightStatusBarPx = 24;

// Spacing steps 2, 4, 6, 8, 12, 16, 24, 32, 48 px.
inline constexpr int kSpace2Px = 2;
inline constexpr int kSpace4Px = 4;
inline constexpr int kSpace6Px = 6;
inline constexpr int kSpace8Px = 8;
inline constexpr int kSpace12Px = 12;
inline constexpr int kSpace16Px = 16;
inline constexpr int kSpace24Px = 24;
inline constexpr int kSpace32Px = 32;
inline constexpr int kSpace48Px = 48;

inline constexpr int kRailWidthPx = 56;
inline constexpr int kRailExpandedWidthPx = 200;
inline constexpr int kSidePanelWidthPx = 288;

// The width every state screen of a page stands at: skeleton, notice, error and locked box.
inline constexpr int kStateBoxWidthPx = 420;

// A thin border, and the accent bar beside an active entry.
inline constexpr int kHairlinePx = 1;
inline constexpr int kActiveMarkerPx = 2;

inline constexpr int kAvatarPx = 30;
inline constexpr int kMenuRowPx = 36;
inline constexpr int kStatusDotPx = 7;
// A badge's padding, above and below / left and right.
inline constexpr int kBadgePadVPx = 1;
inline constexpr int kBadgePadHPx = 6;

// Text buttons and toggles in a dense side panel.
inline constexpr int kLinkHeightPx = 18;
inline constexpr int kLinkPadHPx = 3;
inline constexpr int kToggleMinWidthPx = 14;
// A tab's room left and right of its label.
inline constexpr int kTabPadHPx = 10;

// Sliders: the groove's thickness, the round handle with its ring, and how far the handle
// reaches out above and below the groove.
inline constexpr int kSliderGroovePx = 4;
inline constexpr int kSliderHandlePx = 14;
inline constexpr int kSliderRingPx = 2;
inline constexpr int kSliderOverhangPx = 6;

inline constexpr int kBodyFontPx = 13;
inline constexpr double kBodyLineHeight = 1.45;
inline constexpr int kHeadingFontPx = 14; // dialog and panel titles
inline constexpr int kDenseFontPx = 12;
inline constexpr int kSmallFontPx = 11;
inline constexpr int kCodeDigitFontPx = 20;
} // namespace metrics

} // namespace talvo::widgets
