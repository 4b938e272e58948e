#pragma once
// A catalog text whose placeholders are links: a label with one anchor per placeholder, each
// reporting its placeholder's name when clicked.

#include <QHash>
#include <QString>

class QLabel;
class QWidget;

namespace talvo::widgets {
class ThemeManager;
}

namespace talvo::auth {

// `links` maps a placeholder name to the catalog key of its link text. The label follows the
// locale and, for the links' colour, the theme.
QLabel* makeLinkLine(const QString& key, const QHash<QString, QString>& links, widgets::ThemeManager& theme,
                     QWidget* parent);

} // namespace talvo::auth
