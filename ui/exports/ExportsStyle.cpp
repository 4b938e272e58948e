/*
 * Keeps the card's style sheet as one template and fills it with a theme's tokens on request; the
 * card applies the result again on each theme change. Several rules select on dynamic properties
 * set by the widgets, such as a step button's state, a radio card's checked flag, a levels field's
 * invalid flag and a badge's status, so a widget that changes one of these must be re-polished for
 * its rule to take effect.
 */
#include "ui/exports/ExportsStyle.h"

#include "ui/widgets/StyleEngine.h"

namespace talvo::exports {

namespace {

// Rules by selector; @name stands for a design token.
const char* const kExportsSheet = R"qss(
QLabel#exportsTitle { font-size: @headingFont; font-weight: 600; }
QLabel#wizardCaption { color: @text2; font-size: @denseFont; font-weight: 600; }
QPushButton#wizardStep { color: @text2; background: transparent; border: @hairline solid @border;
                         border-radius: @radiusControl; padding: @tabPadding; min-height: @heightDense; }
QPushButton#wizardStep[state="current"] { color: @text; border-color: @accent; font-weight: 600; }
QPushButton#wizardStep[state="done"] { color: @accentText; }
QPushButton#wizardStep:disabled { color: @muted; border-color: @border; }
QFrame#radioCard { background: @surface; border: @hairline solid @border; border-radius: @radiusPanel; }
QFrame#radioCard[checked="true"] { border-color: @accent; background: @accentSubtle; }
QFrame#customPicker { border-left: @markerWidth solid @border; padding-left: @space12; }
QLabel#columnHead { color: @text2; font-size: @denseFont; font-weight: 600; }
QLabel[mono="true"], QLineEdit[mono="true"] { font-family: "@fontMono"; }
QLineEdit#levels[invalid="true"] { border: @hairline solid @down; }
QLabel#badge { color: @text2; background: @hover; border-radius: @radiusBadge; padding: @badgePadding;
               font-size: @smallFont; }
QLabel#badge[status="ready"] { color: @up; background: @upSubtle; }
QLabel#badge[status="failed"] { color: @down; background: @downSubtle; }
QLabel#badge[status="queued"] { color: @accentText; background: @accentSubtle; }
QProgressBar#meter { background: @hover; border: none; border-radius: @radiusBadge; max-height: @space6;
                     min-height: @space6; }
QProgressBar#meter::chunk { background: @accent; border-radius: @radiusBadge; }
QLabel#estimateValue { font-family: "@fontMono"; font-weight: 600; }
)qss";

} // namespace

// Built afresh from the given tokens on every call; nothing is kept here between themes.
QString exportsStyleSheet(const widgets::DesignTokens& tokens)
{
    return widgets::themedStyleSheet(QString::fromLatin1(kExportsSheet), tokens);
}

} // namespace talvo::exports
