#include "ui/chart/panel/PanelStyle.h"

namespace talvo::panel {

namespace {

QString css(const QColor& color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 3));
}

} // namespace

QString panelStyleSheet(const widgets::DesignTokens& t)
{
    QString sheet = QStringLiteral(R"qss(
QFrame#indicatorPanel { background: @surface; border: none; border-left: 1px solid @border; }
QWidget#panelContent { background: @surface; }
QLabel#panelTitle { font-weight: 600; font-size: 14px; }
QLabel#panelSectionTitle { color: @text2; font-size: 11px; font-weight: 600; padding-top: 4px; }
QLabel#panelHint { color: @muted; font-size: 12px; }
QLabel#panelWarning { color: @warn; font-size: 12px; }
QLabel#panelValue, QLabel#panelTick { color: @text2; font-size: 11px; }
QFrame#panelSeparator { background: @border; min-height: 1px; max-height: 1px; border: none; }
QToolButton[panelRole="side"] { padding: 0 4px; min-height: 0; min-width: 14px; font-size: 11px; color: @text2; background: transparent; border: 1px solid @border; }
QToolButton[panelRole="side"]:hover { background: @hover; }
QToolButton[panelRole="side"]:checked { color: @accentText; background: @accentSubtle; border-color: @accentText; font-weight: 600; }
QToolButton[panelRole="side"]:focus { border-color: @accentText; }
QToolButton#panelCollapse { padding: 0; min-height: 0; min-width: 24px; max-width: 24px; min-height: 24px; max-height: 24px; }
QPushButton#panelLink { padding: 0 3px; min-height: 18px; color: @accentText; font-size: 11px; background: transparent; border: 1px solid transparent; }
QPushButton#panelLink:hover { background: @hover; }
QPushButton#panelLink:focus { border-color: @accentText; }
QPushButton#panelButton, QPushButton#backToGeneral, QPushButton#resetSettings, QPushButton#resetView { min-height: 22px; font-size: 12px; padding: 0 8px; }
QSlider::groove:horizontal { height: 4px; background: @hover; border-radius: 2px; }
QSlider::sub-page:horizontal { background: @accent; border-radius: 2px; }
QSlider::handle:horizontal { width: 14px; height: 14px; margin: -6px 0; border-radius: 7px; background: @text; border: 2px solid @surface; }
QSlider::handle:horizontal:focus { border-color: @accentText; }
QSlider::groove:horizontal:disabled, QSlider::sub-page:horizontal:disabled { background: @border; }
QSlider::handle:horizontal:disabled { background: @muted; }
)qss");
    const QList<QPair<QString, QColor>> values = {
        {QStringLiteral("@surface"), t.surface},
        {QStringLiteral("@border"), t.border},
        {QStringLiteral("@text2"), t.text2},
        {QStringLiteral("@text"), t.text},
        {QStringLiteral("@muted"), t.muted},
        {QStringLiteral("@warn"), t.warn},
        {QStringLiteral("@hover"), t.hover},
        {QStringLiteral("@accentText"), t.accentText},
        {QStringLiteral("@accentSubtle"), t.accentSubtle},
        {QStringLiteral("@accent"), t.accent},
    };
    // A name is replaced only where it ends (before a blank or a semicolon): @accent leaves @accentText.
    for (const auto& [name, color] : values)
        sheet.replace(name + QStringLiteral(" "), css(color) + QStringLiteral(" "))
            .replace(name + QStringLiteral(";"), css(color) + QStringLiteral(";"));
    return sheet;
}

} // namespace talvo::panel
