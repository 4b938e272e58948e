/*
 * Holds the English and Hungarian catalogs and the current locale, and resolves every lookup
 * through templateOf(): first the current locale's catalog, then English. text() fills the found
 * template. plural() first tries the key with a category suffix and falls back to the bare key.
 * richText() cuts the template into pieces. setLocale() is the only call that changes which
 * catalog is read first.
 */
#include "ui/i18n/Translator.h"

#include "ui/i18n/PluralRules.h"

namespace talvo::i18n {

bool isSupportedLocale(const QString& locale)
{
    return locale == kEnglish || locale == kHungarian;
}

Translator::Translator(MessageCatalog english, MessageCatalog hungarian)
    : m_english(std::move(english))
    , m_hungarian(std::move(hungarian))
{
}

bool Translator::setLocale(const QString& locale)
{
    // A repeated locale also returns false, so true always means the current locale actually
    // changed.
    if (!isSupportedLocale(locale) || locale == m_locale)
        return false;
    m_locale = locale;
    return true;
}

const MessageCatalog& Translator::catalog(const QString& locale) const
{
    // Any locale other than "hu" reads the English catalog, so with English current, templateOf()
    // looks in the same catalog twice.
    return locale == kHungarian ? m_hungarian : m_english;
}

std::optional<QString> Translator::templateOf(const QString& key) const
{
    if (auto found = catalog(m_locale).templateOf(key))
        return found;
    return m_english.templateOf(key);
}

QString Translator::text(const QString& key, const QVariantHash& values) const
{
    const std::optional<QString> messageTemplate = templateOf(key);
    return messageTemplate ? fillTemplate(*messageTemplate, values) : key;
}

QString Translator::plural(const QString& key, double n, QVariantHash values) const
{
    values.insert(QStringLiteral("n"), n);
    const QString pluralKey = key + pluralSuffix(pluralCategory(m_locale, n));
    // In English, n = 1 tries "key#one". If neither catalog has that key, the bare key is used,
    // still with n among the values.
    if (templateOf(pluralKey))
        return text(pluralKey, values);
    return text(key, values);
}

QList<TemplatePiece> Translator::richText(const QString& key, const QSet<QString>& elementNames,
                                          const QVariantHash& values) const
{
    const std::optional<QString> messageTemplate = templateOf(key);
    // Without a template the key itself is cut, so a missing rich text shows its key, just as
    // text() does.
    return cutTemplate(messageTemplate.value_or(key), elementNames, values);
}

} // namespace talvo::i18n
