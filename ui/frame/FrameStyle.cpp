#include "ui/frame/FrameStyle.h"

namespace talvo::frame {

namespace {

QString rgba(const QColor& color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 3);
}

} // namespace

QString frameStyleSheet(const widgets::DesignTokens& t)
{
    QString css = QStringLiteral(R"(
#topBar { background: @surface; border-bottom: 1px solid @border; }
#statusBar { background: @surface; border-top: 1px solid @border; color: @text2; }
#statusBar QLabel { color: @text2; }
#navRail { background: @surface; border-right: 1px solid @border; }
QToolButton#navEntry { color: @text2; background: transparent; border: none; border-left: 2px solid transparent;
                       border-radius: 4px; padding: 2px; }
QToolButton#navEntry:hover { background: @hover; color: @text; }
QToolButton#navEntry[active="true"] { background: @hover; color: @text; border-left: 2px solid @accent; }
QToolButton#navEntry:focus { border: 1px solid @accentText; }
QToolButton#avatar { background: @raised; color: @text; border: 1px solid @borderStrong; border-radius: 15px;
                     font-weight: 600; font-size: 11px; padding: 0; }
QToolButton#avatar:hover { border-color: @accentText; }
QToolButton#avatar:focus { border-color: @accentText; }
#avatarMenu { background: @raised; border: 1px solid @border; border-radius: 6px; }
#avatarMenuEmail { color: @text; font-weight: 600; }
QLabel#badge { color: @text2; background: @hover; border-radius: 2px; padding: 1px 6px; font-size: 11px; }
QPushButton#avatarMenuItem { text-align: left; border: none; border-radius: 0; padding: 0 12px; min-height: 36px;
                             background: transparent; color: @text; }
QPushButton#avatarMenuItem:hover, QPushButton#avatarMenuItem:focus { background: @hover; }
QLabel#statusDot { border-radius: 3px; background: @up; }
QLabel#statusDot[state="offline"] { background: @down; }
QLabel#statusDot[state="stale"] { background: @warn; }
QLabel#buildStamp[stale="true"] { color: @warn; }
#pageArea { background: @bg; }
#guardCard { background: @surface; border: 1px solid @border; border-radius: 6px; }
)");
    const std::pair<const char*, QColor> colours[] = {
        {"@surface", t.surface}, {"@border", t.border}, {"@text2", t.text2},
        {"@text", t.text},       {"@hover", t.hover},   {"@accentText", t.accentText},
        {"@accent", t.accent},   {"@raised", t.raised}, {"@borderStrong", t.borderStrong},
        {"@up", t.up},           {"@down", t.down},     {"@warn", t.warn},
        {"@bg", t.bg},
    };
    // Longer names first, so "@text2" is not read as "@text" followed by "2".
    for (const char* name : {"@borderStrong", "@accentText", "@surface", "@border", "@text2", "@text", "@hover",
                             "@accent", "@raised", "@up", "@down", "@warn", "@bg"}) {
        for (const auto& [token, colour] : colours) {
            if (qstrcmp(token, name) == 0)
                css.replace(QLatin1String(name), rgba(colour));
        }
    }
    return css;
}

} // namespace talvo::frame
