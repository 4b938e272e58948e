/*
 * Turns catalog templates into HTML for rich-text labels. Template words are escaped, the listed
 * placeholders are filled with HTML fragments, and the labels route link clicks to the program's
 * external-link opener.
 */
#include "ui/developer/RichText.h"

#include "ui/frame/ExternalLinks.h"
#include "ui/i18n/Localisation.h"
#include "ui/widgets/DesignTokens.h"

#include <QLabel>
#include <QSet>

namespace talvo::developer {

QString monoHtml(const QString& text)
{
    return QString(u"<span style=\"font-family: '" + QString::fromLatin1(widgets::metrics::kFontMono) + u"'\">" +
                   text.toHtmlEscaped() + u"</span>");
}

QString linkHtml(const QString& url, const QString& title)
{
    // Both the address and the title are escaped, so a quote in the URL cannot end the href
    // attribute early.
    return QString(u"<a href=\"" + url.toHtmlEscaped() + u"\">" + title.toHtmlEscaped() + u" ↗</a>");
}

QString richCatalogHtml(const QString& key, const QHash<QString, QString>& fragments)
{
    const QStringList names = fragments.keys();
    // Only the fragment names are passed as placeholders to `i18n::richText`.
    const QSet<QString> elements(names.begin(), names.end());
    QString html;
    for (const i18n::TemplatePiece& piece : i18n::richText(key, elements)) {
        if (piece.isPlaceholder())
            html += fragments.value(piece.placeholder);
        else
            html += piece.text.toHtmlEscaped();
    }
    return html;
}

QLabel* makeRichLabel(widgets::TextSource html, frame::ExternalLinks& links, QWidget* parent, const QString& tone)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    label->setProperty("tone", tone);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // Qt's own link opening is turned off, so every activated link goes through
    // `links.openExternal`.
    label->setOpenExternalLinks(false);
    // `links` is captured by reference, so it must outlive the label.
    QObject::connect(label, &QLabel::linkActivated, label, [&links](const QString& url) { links.openExternal(url); });
    widgets::bindText(label, std::move(html), [label](const QString& value) { label->setText(value); });
    return label;
}

} // namespace talvo::developer
