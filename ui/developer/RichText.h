#pragma once
// Catalog texts as rich text for labels: the template's words escaped, chosen placeholders
// filled with fragments (monospace names, links to outside addresses marked "↗").

#include "ui/widgets/LiveText.h"

#include <QHash>
#include <QString>

class QLabel;
class QWidget;

namespace talvo::frame {
class ExternalLinks;
}

namespace talvo::developer {

// Names and values shown in the monospace face.
QString monoHtml(const QString& text);
// A link to an outside address: its title and the mark of leaving the program.
QString linkHtml(const QString& url, const QString& title);
// The text of `key` with each placeholder of `fragments` replaced by its (already safe) HTML.
QString richCatalogHtml(const QString& key, const QHash<QString, QString>& fragments);
// A word-wrapped rich-text label with the source's HTML, opening its links through `links`.
QLabel* makeRichLabel(widgets::TextSource html, frame::ExternalLinks& links, QWidget* parent,
                      const QString& tone = QStringLiteral("secondary"));

} // namespace talvo::developer
