#pragma once
// The process-wide current locale ("en" or "hu") over the embedded catalogs, with listeners,
// the stored choice under `talvo.locale`, and the texts of the current locale.

#include "ui/i18n/MessageTemplate.h"
#include "ui/i18n/Translator.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantHash>

#include <functional>
#include <optional>

namespace talvo::core {
class LocalStore;
}

namespace talvo::i18n {

// Local-storage key of the chosen locale (plain text "en" or "hu").
inline const QString kStoredLocaleKey = QStringLiteral("talvo.locale");

// Announces changes of the current locale; every visible text is redrawn on localeChanged.
class LocaleNotifier final : public QObject {
    Q_OBJECT

signals:
    void localeChanged(const QString& locale);
};

// The current locale: "en" (the start value) or "hu".
QString locale();
// Makes `locale` current when it is "en" or "hu" and differs from the current one: sets the
// program's default QLocale (the native document language) and notifies every listener.
void setLocale(const QString& locale);
LocaleNotifier& localeNotifier();
// Calls `listener` with the new locale after each change while `context` lives. Disconnect the
// returned connection to unsubscribe.
QMetaObject::Connection subscribe(QObject* context, std::function<void(const QString&)> listener);

// Writes `talvo.locale`; unsupported locales are not written and a failed write is ignored.
void storeLocale(core::LocalStore& store, const QString& locale);
// An explicit choice of language: stores it and makes it current.
void chooseLocale(core::LocalStore& store, const QString& locale);

// The locale to start with: the stored one when it is "en" or "hu"; else the first system language
// that is "hu"/"hu-…" or "en"/"en-…" (case-insensitive); else "en".
QString startLocale(const std::optional<QString>& stored, const QStringList& systemLanguages);
// Chooses the start locale from the store and the system's preferred languages and makes it
// current (without storing it). Returns the chosen locale.
QString restoreLocale(const core::LocalStore& store);

// One button of the language switch: its short label, the language's own name and its locale.
struct LanguageChoice {
    QString label;
    QString name;
    QString locale;
};
// The language switch's buttons in their order: "HU" (Magyar) and "EN" (English); its group name
// is the text of `common.language`.
QList<LanguageChoice> languageChoices();

// The current locale's texts (see Translator); the catalogs are the embedded en.json and hu.json.
QString text(const QString& key, const QVariantHash& values = {});
QString plural(const QString& key, double n, QVariantHash values = {});
QList<TemplatePiece> richText(const QString& key, const QSet<QString>& elementNames, const QVariantHash& values = {});
const Translator& translator();

} // namespace talvo::i18n
