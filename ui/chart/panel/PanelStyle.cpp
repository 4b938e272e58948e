/*
 * Builds the indicator panel's Qt style sheet. One fixed rule text is keyed by object name, by the
 * panelRole property and by horizontal slider sub-controls, and uses @-prefixed design-token
 * placeholders. It is handed with the theme's tokens to widgets::themedStyleSheet, whose result is
 * returned. A rule applies only to widgets whose objectName or panelRole matches its selector, so
 * renaming such a widget or dropping its property leaves it unstyled by this sheet.
 */
#include "ui/chart/panel/PanelStyle.h"

#include "ui/widgets/StyleEngine.h"

namespace talvo::panel {

namespace {

// Rules by selector; @name stands for a design token (see widgets::styleValues()).
const char* const kPanelSheet = R"qss(
QFrame#indicatorPanel { background: @surface; border: none; border-left: @hairline solid @border; }
QWidget#panelContent { background: @surface; }
QLabel#panelTitle { font-weight: 600; font-size: @headingFont; }
QLabel#panelSectionTitle { color: @text2; font-size: @smallFont; font-weight: 600; padding-top: @space4; }
QLabel#panelHint { color: @muted; font-size: @denseFont; }
QLabel#panelWarning { color: @warn; font-size: @denseFont; }
QLabel#panelValue, QLabel#panelTick { color: @text2; font-size: @smallFont; }
QFrame#panelSeparator { background: @border; min-height: @hairline; max-height: @hairline; border: none; }
QToolButton[panelRole="side"] { padding: 0 @space4; min-height: 0; min-width: @toggleMinWidth; font-size: @smallFont; color: @text2; background: transparent; border: @hairline solid @border; }
QToolButton[panelRole="side"]:hover { background: @hover; }
QToolButton[panelRole="side"]:checked { color: @accentText; background: @accentSubtle; border-color: @accentText; font-weight: 600; }
QToolButton[panelRole="side"]:focus { border-color: @accentText; }
QToolButton#panelCollapse { padding: 0; min-height: 0; min-width: @heightDense; max-width: @heightDense; min-height: @heightDense; max-height: @heightDense; }
QPushButton#panelLink { padding: @linkPadding; min-height: @linkHeight; color: @accentText; font-size: @smallFont; background: transparent; border: @hairline solid transparent; }
QPushButton#panelLink:hover { background: @hover; }
QPushButton#panelLink:focus { border-color: @accentText; }
QPushButton#panelButton, QPushButton#backToGeneral, QPushButton#resetSettings, QPushButton#resetView { min-height: @innerDense; font-size: @denseFont; padding: 0 @space8; }
QSlider::groove:horizontal { height: @sliderGroove; background: @hover; border-radius: @sliderGrooveRadius; }
QSlider::sub-page:horizontal { background: @accent; border-radius: @sliderGrooveRadius; }
QSlider::handle:horizontal { width: @sliderHandle; height: @sliderHandle; margin: @sliderOverhang 0; border-radius: @sliderHandleRadius; background: @text; border: @sliderRing solid @surface; }
QSlider::handle:horizontal:focus { border-color: @accentText; }
QSlider::groove:horizontal:disabled, QSlider::sub-page:horizontal:disabled { background: @border; }
QSlider::handle:horizontal:disabled { background: @muted; }
)qss";

} // namespace

// The sheet is rebuilt from the same fixed text on every call and nothing is cached here. Calling
// it again with another theme's tokens therefore gives that theme's sheet.
QString panelStyleSheet(const widgets::DesignTokens& tokens)
{
    // QString::fromLatin1 reads the raw literal byte for byte, so the rule text must keep to
    // Latin-1 characters.
    return widgets::themedStyleSheet(QString::fromLatin1(kPanelSheet), tokens);
}

} // namespace talvo::panel
