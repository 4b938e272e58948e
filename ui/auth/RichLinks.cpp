/*
 * Builds a rich-text label from a catalog template whose placeholders become anchors. Plain pieces
 * are HTML-escaped. Each placeholder becomes an anchor whose href is the placeholder's name,
 * coloured with the active accent text, and whose text is the linked catalog key's text, also
 * escaped.
 */
#include "ui/auth/RichLinks.h"

#include "ui/i18n/Localisation.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/ThemeManager.h"

#include <QLabel>
#include <QSet>

namespace talvo::auth {

QLabel* makeLinkLine(const QString& key, const QHash<QString, QString>& links, widgets::ThemeManager& theme,
                     QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setProperty("tone", QStringLiteral("secondary"));
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The key and links are captured by value, so the lambda can rerun after the caller's
    // arguments are gone; locale changes and themeChanged both run it.
    const auto refresh = [label, key, links] {
        const QList<QString> names = links.keys();
        // Only the names in `links` are offered to richText as placeholders.
        const QSet<QString> placeholders(names.cbegin(), names.cend());
        QString html;
        for (const i18n::TemplatePiece& piece : i18n::richText(key, placeholders)) {
            if (!piece.isPlaceholder()) {
                html += piece.text.toHtmlEscaped();
                continue;
            }
            html += QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:none;\">%3</a>")
                        .arg(piece.placeholder, widgets::activeTokens().accentText.name(),
                             i18n::text(links.value(piece.placeholder)).toHtmlEscaped());
        }
        label->setText(html);
    };
    widgets::onLocaleChange(label, refresh);
    QObject::connect(&theme, &widgets::ThemeManager::themeChanged, label, refresh);
    return label;
}

} // namespace talvo::auth
