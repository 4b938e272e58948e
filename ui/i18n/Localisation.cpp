/*
 * Holds the process-wide Translator over both embedded catalogs and drives locale changes.
 * setLocale() switches the translator, sets the default QLocale and signals the shared notifier.
 * subscribe() connects listeners to that notifier. At start the locale comes from the stored
 * choice or the system languages. The text functions all read the same lazily built translator.
 */
#include "ui/i18n/Localisation.h"

#include "ui/core/LocalStore.h"
#include "ui/i18n/I18nLog.h"

#include <QLocale>

namespace talvo::i18n {
namespace {

MessageCatalog embeddedCatalog(const QString& locale)
{
    QString error;
    // A catalog that cannot be read or parsed is still returned, empty, after a warning.
    MessageCatalog catalog = MessageCatalog::fromFile(QStringLiteral(":/i18n/%1.json").arg(locale), &error);
    if (!error.isEmpty())
        qCWarning(lcI18n, "The %s message catalog is unusable: %s", qPrintable(locale), qPrintable(error));
    return catalog;
}

Translator& currentTranslator()
{
    // Built on first use; both catalogs are loaded once for the life of the process.
    static Translator translator(embeddedCatalog(kEnglish), embeddedCatalog(kHungarian));
    return translator;
}

std::optional<QString> localeOfLanguage(QString language)
{
    // Normalising lets "HU_hu" become "hu-hu" and match "hu"; a prefix match needs the dash, so
    // "hux" does not.
    language = language.toLower().replace(u'_', u'-');
    for (const QString& locale : {kHungarian, kEnglish}) {
        if (language == locale || language.startsWith(locale + u'-'))
            return locale;
    }
    return std::nullopt;
}

void setDocumentLanguage(const QString& locale)
{
    QLocale::setDefault(QLocale(locale == kHungarian ? QLocale::Hungarian : QLocale::English));
}

} // namespace

QString locale()
{
    return currentTranslator().locale();
}

void setLocale(const QString& locale)
{
    // When the translator rejects the locale or it is already current, nothing changes and no
    // listener is called.
    if (!currentTranslator().setLocale(locale))
        return;
    setDocumentLanguage(locale);
    emit localeNotifier().localeChanged(locale);
}

LocaleNotifier& localeNotifier()
{
    static LocaleNotifier notifier;
    return notifier;
}

QMetaObject::Connection subscribe(QObject* context, std::function<void(const QString&)> listener)
{
    return QObject::connect(&localeNotifier(), &LocaleNotifier::localeChanged, context, std::move(listener));
}

void storeLocale(core::LocalStore& store, const QString& locale)
{
    if (isSupportedLocale(locale))
        store.setText(kStoredLocaleKey, locale);
}

void chooseLocale(core::LocalStore& store, const QString& locale)
{
    storeLocale(store, locale);
    setLocale(locale);
}

QString startLocale(const std::optional<QString>& stored, const QStringList& systemLanguages)
{
    if (stored && isSupportedLocale(*stored))
        return *stored;
    for (const QString& language : systemLanguages) {
        if (const std::optional<QString> match = localeOfLanguage(language))
            return *match;
    }
    return kEnglish;
}

QString restoreLocale(const core::LocalStore& store)
{
    const QString chosen = startLocale(store.text(kStoredLocaleKey), QLocale::system().uiLanguages());
    setLocale(chosen);
    // Called again because setLocale() does nothing when the chosen locale is already current,
    // such as "en" at start, which would leave the default QLocale unset.
    setDocumentLanguage(chosen);
    return chosen;
}

QList<LanguageChoice> languageChoices()
{
    return {{QStringLiteral("HU"), QStringLiteral("Magyar"), kHungarian},
            {QStringLiteral("EN"), QStringLiteral("English"), kEnglish}};
}

QString text(const QString& key, const QVariantHash& values)
{
    return currentTranslator().text(key, values);
}

QString plural(const QString& key, double n, QVariantHash values)
{
    return currentTranslator().plural(key, n, std::move(values));
}

QList<TemplatePiece> richText(const QString& key, const QSet<QString>& elementNames, const QVariantHash& values)
{
    return currentTranslator().richText(key, elementNames, values);
}

const Translator& translator()
{
    return currentTranslator();
}

} // namespace talvo::i18n
