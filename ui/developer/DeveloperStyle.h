#pragma once
// The developer page's look: its style sheet in the tokens of a theme (tab row, cards, key
// table, meter, code block, warning box), the icons of its cards, and small helpers to make
// icon buttons and rows that follow the theme.

#include "ui/widgets/DesignTokens.h"

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace talvo::widgets {
class ThemeManager;
}

namespace talvo::developer {

enum class DeveloperIcon { Key, Download };

QString developerStyleSheet(const widgets::DesignTokens& tokens);
// Gives `widget` the page's rules, again after every theme change: for dialogs, which live on the
// window and not under the page.
void followDeveloperStyle(QWidget* widget, widgets::ThemeManager& theme);
// Gives `button` the icon in the text colour, again after every theme change.
void setThemedIcon(QPushButton* button, DeveloperIcon icon, widgets::ThemeManager& theme);
// A label showing the icon in the secondary text colour, again after every theme change.
QLabel* makeIconLabel(DeveloperIcon icon, widgets::ThemeManager& theme, QWidget* parent);
// Dims a widget to half opacity (inactive key rows).
void dim(QWidget* widget);

} // namespace talvo::developer
