#pragma once
// A catalog text whose placeholders are links: a label with one anchor per placeholder, each
// reporting its placeholder's name when clicked.

#include <QHash>
#include <QString>

class QLabel;
class QWidget;

namespace talvo::auth {

// `links` maps a placeholder name to the catalog key of its link text.
QLabel* makeLinkLine(const QString& key, const QHash<QString, QString>& links, QWidget* parent);

} // namespace talvo::auth
