/*
 * Keeps the shell's style rules as one raw string with @token placeholders and fills them in from
 * the given design tokens on every call, so new tokens take effect only through a new call.
 * Selectors match object names that widgets set on themselves, such as navRail and navEntry in
 * NavRail. They also match dynamic properties such as active, state and stale.
 */
#include "ui/frame/FrameStyle.h"

#include "ui/widgets/StyleEngine.h"

namespace talvo::frame {

namespace {

// Rules by selector; @name stands for a design token (see widgets::styleValues()).
const char* const kFrameSheet = R"qss(
#topBar { background: @surface; border-bottom: @hairline solid @border; }
#statusBar { background: @surface; border-top: @hairline solid @border; color: @text2; }
#statusBar QLabel { color: @text2; }
#navRail { background: @surface; border-right: @hairline solid @border; }
QToolButton#navEntry { color: @text2; background: transparent; border: none; border-left: @markerWidth solid transparent;
                       border-radius: @radiusControl; padding: @space2; }
QToolButton#navEntry:hover { background: @hover; color: @text; }
QToolButton#navEntry[active="true"] { background: @hover; color: @text; border-left: @markerWidth solid @accent; }
QToolButton#navEntry:focus { border: @hairline solid @accentText; }
QToolButton#avatar { background: @raised; color: @text; border: @hairline solid @borderStrong; border-radius: @avatarRadius;
                     font-weight: 600; font-size: @smallFont; padding: 0; }
QToolButton#avatar:hover { border-color: @accentText; }
QToolButton#avatar:focus { border-color: @accentText; }
#avatarMenu { background: @raised; border: @hairline solid @border; border-radius: @radiusPanel; }
#avatarMenuEmail { color: @text; font-weight: 600; }
QLabel#badge { color: @text2; background: @hover; border-radius: @radiusBadge; padding: @badgePadding; font-size: @smallFont; }
QPushButton#avatarMenuItem { text-align: left; border: none; border-radius: 0; padding: 0 @space12; min-height: @menuRow;
                             background: transparent; color: @text; }
QPushButton#avatarMenuItem:hover, QPushButton#avatarMenuItem:focus { background: @hover; }
QLabel#statusDot { border-radius: @statusDotRadius; background: @up; }
QLabel#statusDot[state="offline"] { background: @down; }
QLabel#statusDot[state="stale"] { background: @warn; }
QLabel#buildStamp[stale="true"] { color: @warn; }
#pageArea { background: @bg; }
#guardCard { background: @surface; border: @hairline solid @border; border-radius: @radiusPanel; }
)qss";

} // namespace

// Qt matches property selectors such as [active="true"] when a widget is polished. NavRail sets
// the property on newly created buttons, so those buttons need no re-polish.
QString frameStyleSheet(const widgets::DesignTokens& tokens)
{
    // The sheet contains only ASCII, so fromLatin1 reads it unchanged. themedStyleSheet then
    // replaces the placeholders.
    return widgets::themedStyleSheet(QString::fromLatin1(kFrameSheet), tokens);
}

} // namespace talvo::frame
