/*
 * Holds the application's one style sheet as token-written text and a QPalette built from the same
 * DesignTokens, plus the interface and monospace fonts and a repolish helper. The sheet's rules
 * select on object names such as stateBox, toast, segmented and dialogPanel. They also select on
 * dynamic properties such as tone, textRole, variant, kind and error that widgets set on
 * themselves. A widget that changes such a property after being shown needs repolish.
 * applicationStyleSheet expands the tokens each time it is called, so the result follows the theme
 * passed in.
 */
#include "ui/widgets/StyleSheet.h"

#include <QStyle>
#include <QWidget>

namespace talvo::widgets {

namespace {

// Rules by selector; @name stands for a design token (see styleValues()).
const char* const kSheet = R"qss(
QMainWindow, QDialog { background: @bg; }
QToolTip { color: @text; background: @raised; border: 1px solid @borderStrong; border-radius: @radiusControl; padding: 4px 6px; }
QLabel { color: @text; background: transparent; }
QLabel[tone="secondary"] { color: @text2; }
QLabel[tone="muted"] { color: @muted; }
QLabel[tone="error"] { color: @down; }
QLabel[tone="warn"] { color: @warn; }
QLabel[tone="accent"] { color: @accentText; }
QLabel[textRole="title"] { font-weight: 600; }
QLabel[textRole="dense"] { font-size: @denseFont; }

QPushButton, QToolButton {
    color: @text; background: @raised; border: 1px solid @borderStrong; border-radius: @radiusControl;
    padding: 0 12px; min-height: @innerDefault;
}
QPushButton:hover, QToolButton:hover { background: @hover; }
QPushButton:pressed, QToolButton:pressed { background: @hover; border-color: @muted; }
QPushButton:focus, QToolButton:focus { border-color: @accentText; }
QPushButton:disabled, QToolButton:disabled { color: @muted; background: @raised; border-color: @border; }
QPushButton[variant="primary"] { color: @onAccent; background: @accent; border-color: @accent; font-weight: 600; }
QPushButton[variant="primary"]:hover { border-color: @accentText; }
QPushButton[variant="primary"]:focus { border-color: @text; }
QPushButton[variant="primary"]:disabled { color: @muted; background: @accentSubtle; border-color: @accentSubtle; }
QPushButton[variant="danger"] { color: @onSeries; background: @down; border-color: @down; font-weight: 600; }
QPushButton[variant="danger"]:focus { border-color: @text; }
QPushButton[variant="danger"]:disabled { color: @muted; background: @downSubtle; border-color: @downSubtle; }
QPushButton[variant="ghost"], QToolButton[variant="ghost"] { background: transparent; border-color: transparent; padding: 0 6px; }
QPushButton[variant="ghost"]:hover, QToolButton[variant="ghost"]:hover { background: @hover; }
QPushButton[variant="ghost"]:focus, QToolButton[variant="ghost"]:focus { border-color: @accentText; }

QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateTimeEdit {
    color: @text; background: @raised; border: 1px solid @borderStrong; border-radius: @radiusControl;
    selection-background-color: @accent; selection-color: @onAccent;
}
QLineEdit, QComboBox, QSpinBox, QDoubleSpinBox, QDateTimeEdit { padding: 0 8px; min-height: @innerForm; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus, QSpinBox:focus, QDoubleSpinBox:focus,
QDateTimeEdit:focus { border-color: @accentText; }
QLineEdit:disabled, QComboBox:disabled, QSpinBox:disabled { color: @muted; background: @surface; border-color: @border; }
QLineEdit[error="true"], QComboBox[error="true"], QPlainTextEdit[error="true"] { border-color: @down; }
QLineEdit[codeDigit="true"] { font-family: "@fontMono"; font-size: @digitFont; padding: 0; }
QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 20px; border: none; }
QComboBox::down-arrow { image: url(:/widgets/icons/chevron-down.svg); width: 12px; height: 12px; }
QComboBox QAbstractItemView { color: @text; background: @raised; border: 1px solid @borderStrong; selection-background-color: @hover; selection-color: @text; }
QCheckBox, QRadioButton { color: @text; }

QTableView, QTreeView, QListView {
    color: @text; background: @surface; alternate-background-color: @bg; border: 1px solid @border;
    border-radius: @radiusPanel; gridline-color: @border; selection-background-color: @accentSubtle; selection-color: @text;
}
QHeaderView::section { color: @text2; background: @surface; border: none; border-bottom: 1px solid @border; padding: 4px 8px; font-weight: 600; }
QTabBar::tab { color: @text2; background: transparent; border: none; border-bottom: 2px solid transparent; padding: 6px 12px; }
QTabBar::tab:hover { color: @text; }
QTabBar::tab:selected { color: @text; border-bottom-color: @accent; }
QProgressBar { background: @hover; border: none; border-radius: @radiusBadge; max-height: 6px; color: transparent; }
QProgressBar::chunk { background: @accent; border-radius: @radiusBadge; }

QMenu { color: @text; background: @raised; border: 1px solid @border; border-radius: @radiusPanel; padding: 4px; }
QMenu::item { padding: 6px 12px; border-radius: @radiusControl; }
QMenu::item:selected { background: @hover; }
QMenu::separator { height: 1px; background: @border; margin: 4px 0; }

QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }
QScrollBar::handle { background: @borderStrong; border-radius: 4px; min-height: 24px; min-width: 24px; margin: 2px; }
QScrollBar::handle:hover { background: @muted; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }

QFrame[panel="card"] { background: @surface; border: 1px solid @border; border-radius: @radiusPanel; }
QFrame#stateBox { background: @surface; border: 1px solid @border; border-radius: @radiusPanel; }
QFrame#stateBox[kind="error"] { border-color: @down; }
QFrame#stateBox[kind="warn"] { border-color: @warn; }
QFrame#stateBox[kind="locked"] { border: 1px dashed @borderStrong; }

QWidget#dialogBackdrop { background: @backdrop; }
QFrame#dialogPanel { background: @raised; border: 1px solid @border; border-radius: @radiusPanel; }
QLabel#dialogTitle { font-weight: 600; font-size: @headingFont; }

QFrame#toast { background: @raised; border: 1px solid @borderStrong; border-radius: @radiusPanel; }
QLabel#toastDot { background: @up; border-radius: 4px; min-width: 8px; max-width: 8px; min-height: 8px; max-height: 8px; }
QLabel#toastDot[kind="warn"] { background: @warn; }
QLabel#toastDot[kind="error"] { background: @down; }

QFrame#segmented { background: @raised; border: 1px solid @borderStrong; border-radius: @radiusControl; padding: 1px; }
QFrame#segmented QPushButton { color: @text2; background: transparent; border: 1px solid transparent; border-radius: 3px; padding: 0 10px; min-height: @innerDefault; min-width: 0; }
QFrame#segmented QPushButton:hover { color: @text; background: @hover; }
QFrame#segmented QPushButton:checked { color: @text; background: @hover; border-color: @borderStrong; font-weight: 600; }
QFrame#segmented QPushButton:focus { border-color: @accentText; }
QFrame#segmented QPushButton:disabled { color: @muted; background: transparent; }
QFrame#segmented[size="small"] QPushButton { min-height: 18px; padding: 0 6px; font-size: @denseFont; }

QLabel#fieldLabel { color: @text2; font-size: @denseFont; font-weight: 500; }
QLabel#fieldHint { color: @muted; font-size: @denseFont; }
QLabel#fieldError { color: @down; font-size: @denseFont; }
)qss";

} // namespace

// The palette colours what the sheet leaves to the style, and what code reading the palette
// paints. Each role gets one colour in every group, so a window losing focus keeps its colours.
QPalette applicationPalette(const DesignTokens& t)
{
    QPalette palette;
    // Writes `colour` to the Active, Inactive and Disabled groups alike.
    const auto both = [&](QPalette::ColorRole role, const QColor& colour) {
        palette.setColor(QPalette::Active, role, colour);
        palette.setColor(QPalette::Inactive, role, colour);
        palette.setColor(QPalette::Disabled, role, colour);
    };
    both(QPalette::Window, t.bg);
    both(QPalette::WindowText, t.text);
    both(QPalette::Base, t.raised);
    both(QPalette::AlternateBase, t.surface);
    both(QPalette::ToolTipBase, t.raised);
    both(QPalette::ToolTipText, t.text);
    both(QPalette::PlaceholderText, t.muted);
    both(QPalette::Text, t.text);
    both(QPalette::Button, t.raised);
    both(QPalette::ButtonText, t.text);
    both(QPalette::BrightText, t.onAccent);
    both(QPalette::Light, t.hover);
    both(QPalette::Midlight, t.hover);
    both(QPalette::Mid, t.borderStrong);
    both(QPalette::Dark, t.border);
    // Only the colour part of the shadow token fits a palette role.
    both(QPalette::Shadow, t.shadow.colour);
    both(QPalette::Highlight, t.accent);
    both(QPalette::HighlightedText, t.onAccent);
    both(QPalette::Link, t.accentText);
    both(QPalette::LinkVisited, t.accentText);
    // Must run after the both() calls above; otherwise they would overwrite the muted disabled
    // text with the normal text colour.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, t.muted);
    return palette;
}

// The sheet is Latin-1 text. Any @name without a value stays in the output as written, since only
// the expanded text is returned. Its state-box rules give each kind its border: "error" uses
// @down, "warn" uses @warn, and "locked" a dashed @borderStrong line. Toast dots follow the same
// kind names, with @up as the default. The monospace family token is wrapped in quotes so a family
// name with spaces stays one value.
QString applicationStyleSheet(const DesignTokens& tokens)
{
    return themedStyleSheet(QString::fromLatin1(kSheet), tokens);
}

// Families are tried in list order. The SansSerif hint lets font matching fall back to the system
// sans-serif when neither is installed. Tabular figures are requested only where QFont supports
// font features; other builds keep the font's default digits.
QFont uiFont(int pixelSize)
{
    QFont font;
    font.setFamilies({QString::fromLatin1(metrics::kFontUiVariable), QString::fromLatin1(metrics::kFontUi)});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    font.setFeature(QFont::Tag("tnum"), 1); // tabular figures, so numbers line up
#endif
    return font;
}

// The Monospace hint and fixed pitch steer matching to a fixed-width face when neither listed
// family is available.
QFont monoFont(int pixelSize)
{
    QFont font;
    font.setFamilies({QString::fromLatin1(metrics::kFontMonoVariable), QString::fromLatin1(metrics::kFontMono)});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(pixelSize);
    return font;
}

// Unpolishing first drops the styling computed for the old property values. Polishing again
// re-evaluates the sheet against the current ones, and update schedules a repaint with the result.
void repolish(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace talvo::widgets
