#pragma once
// The texts of one current locale over the English and Hungarian catalogs: text(), plural() and
// richText() with English as the fallback for a key the current catalog lacks.

#include "ui/i18n/MessageCatalog.h"
#include "ui/i18n/MessageTemplate.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantHash>

namespace talvo::i18n {

inline const QString kEnglish = QStringLiteral("en");
inline const QString kHungarian = QStringLiteral("hu");

// True for the locales the client has catalogs for: "en" and "hu".
bool isSupportedLocale(const QString& locale);

class Translator final {
public:
    Translator(MessageCatalog english, MessageCatalog hungarian);

    const QString& locale() const { return m_locale; }
    // Makes `locale` current; returns false (and changes nothing) unless it is supported and new.
    bool setLocale(const QString& locale);

    // The current locale's template, else the English one, with the placeholders filled. A key in
    // neither catalog gives the key itself, so a missing text is visible but never breaks a screen.
    QString text(const QString& key, const QVariantHash& values = {}) const;
    // text() of `key` + "#one" or "#other" chosen by the current locale's plural rule for `n`;
    // `n` is added to the values under the name "n".
    QString plural(const QString& key, double n, QVariantHash values = {}) const;
    // Like text(), but each placeholder named in `elementNames` stays a placeholder piece for the
    // display layer to fill with a widget or link; the others are filled from `values`.
    QList<TemplatePiece> richText(const QString& key, const QSet<QString>& elementNames,
                                  const QVariantHash& values = {}) const;

    // The template of `key` in the current locale or English, if either has it.
    std::optional<QString> templateOf(const QString& key) const;
    const MessageCatalog& catalog(const QString& locale) const;

private:
    MessageCatalog m_english;
    MessageCatalog m_hungarian;
    QString m_locale = kEnglish;
};

} // namespace talvo::i18n
