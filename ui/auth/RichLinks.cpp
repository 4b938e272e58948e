#include "ui/auth/RichLinks.h"

#include "ui/i18n/Localisation.h"
#include "ui/widgets/LiveText.h"

#include <QLabel>
#include <QSet>

namespace talvo::auth {

QLabel* makeLinkLine(const QString& key, const QHash<QString, QString>& links, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setProperty("tone", QStringLiteral("secondary"));
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    widgets::onLocaleChange(label, [label, key, links] {
        const QList<QString> names = links.keys();
        const QSet<QString> placeholders(names.cbegin(), names.cend());
        QString html;
        for (const i18n::TemplatePiece& piece : i18n::richText(key, placeholders)) {
            if (!piece.isPlaceholder()) {
                html += piece.text.toHtmlEscaped();
                continue;
            }
            // No colour of its own: links take the palette's, which follows the theme.
            html += QStringLiteral("<a href=\"%1\" style=\"text-decoration:none;\">%2</a>")
                        .arg(piece.placeholder, i18n::text(links.value(piece.placeholder)).toHtmlEscaped());
        }
        label->setText(html);
    });
    return label;
}

} // namespace talvo::auth
