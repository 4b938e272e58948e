/*
 * Checks the current-locale module from start to finish: picking the start-up locale from a stored
 * choice and the system language list, restoring without writing back, notifying listeners only on
 * real changes, storing a user's choice, and looking up texts, plurals and rich text. Tests that
 * change the process-wide locale rely on cleanup to put English back after each one. The fallback
 * and plural tests build their own Translator from fixtureTranslator and read no global state.
 * MemoryLocalStore supplies the storage that restore and choose read and write.
 */
#include "tst_locale.h"

#include "ui/core/MemoryLocalStore.h"
#include "ui/i18n/Localisation.h"

#include <QLocale>
#include <QTest>

using namespace talvo::i18n;
using talvo::core::MemoryLocalStore;

namespace {

// A small pair of catalogs where Hungarian lacks one key.
Translator fixtureTranslator()
{
    // Plural forms sit under the base key plus "#one" or "#other". "only.english" exists in this
    // catalog alone, so a Hungarian lookup of it can only succeed through fallback.
    MessageCatalog english({{QStringLiteral("pricing.days#one"), QStringLiteral("{n} day")},
                            {QStringLiteral("pricing.days#other"), QStringLiteral("{n} days")},
                            {QStringLiteral("only.english"), QStringLiteral("Only {what}")}});
    // Both Hungarian plural forms read "nap", so every count gives the same word.
    MessageCatalog hungarian({{QStringLiteral("pricing.days#one"), QStringLiteral("{n} nap")},
                              {QStringLiteral("pricing.days#other"), QStringLiteral("{n} nap")}});
    return Translator(std::move(english), std::move(hungarian));
}

} // namespace

void LocaleTest::cleanup()
{
    // Resets the process-wide locale after every test function, so a test that switched to
    // Hungarian cannot change what the next one sees.
    setLocale(kEnglish);
}

void LocaleTest::startLocale_data()
{
    QTest::addColumn<QString>("stored"); // "-" for nothing stored
    QTest::addColumn<QStringList>("system");
    QTest::addColumn<QString>("expected");
    QTest::newRow("stored hu") << "hu" << QStringList{"en-US"} << "hu";
    QTest::newRow("stored en") << "en" << QStringList{"hu-HU"} << "en";
    // A stored value that is not a supported locale does not win, so the system list decides, here
    // giving hu.
    QTest::newRow("stored fr ignored") << "fr" << QStringList{"hu-HU"} << "hu";
    // A leading blank stops the stored value from counting as hu. With an empty system list the
    // result is the default en.
    QTest::newRow("stored padded ignored") << " hu" << QStringList{} << "en";
    // Unsupported system languages are skipped, so de-DE is passed over and hu-HU is taken before
    // en-US is reached.
    QTest::newRow("hu after de") << "-" << QStringList{"de-DE", "hu-HU", "en-US"} << "hu";
    QTest::newRow("en before hu") << "-" << QStringList{"en-GB", "hu"} << "en";
    // Matching ignores case and accepts an underscore as the separator.
    QTest::newRow("upper case") << "-" << QStringList{"HU-hu"} << "hu";
    QTest::newRow("underscore") << "-" << QStringList{"hu_HU"} << "hu";
    // Only the whole language part counts, so "hux" and "enx" match nothing and the default en
    // remains.
    QTest::newRow("prefix only") << "-" << QStringList{"hux", "enx"} << "en";
    QTest::newRow("de alone") << "-" << QStringList{"de-DE"} << "en";
    QTest::newRow("no languages") << "-" << QStringList{} << "en";
}

void LocaleTest::startLocale()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, system);
    QFETCH(QString, expected);
    // The "-" marker becomes nullopt, which lets a plain string column express "nothing stored".
    const std::optional<QString> storedLocale = stored == u"-" ? std::nullopt : std::optional<QString>(stored);
    QCOMPARE(talvo::i18n::startLocale(storedLocale, system), expected);
}

void LocaleTest::restoreLocaleDoesNotStore()
{
    MemoryLocalStore store;
    store.setText(kStoredLocaleKey, QStringLiteral("hu"));
    QCOMPARE(restoreLocale(store), QStringLiteral("hu"));
    QCOMPARE(locale(), QStringLiteral("hu"));
    // Restoring also switches the default QLocale, not just the module's own locale.
    QCOMPARE(QLocale().language(), QLocale::Hungarian);

    MemoryLocalStore empty;
    restoreLocale(empty);
    QVERIFY(isSupportedLocale(locale()));
    // With nothing stored, a supported locale is still chosen, but nothing is written back, so the
    // store stays empty.
    QVERIFY(empty.values().isEmpty());
}

void LocaleTest::setLocaleNotifiesOnlyRealChanges()
{
    QObject context;
    QStringList heard;
    // The connection is kept so the listener can be detached later. heard collects every locale
    // the listener reports.
    const QMetaObject::Connection subscription = subscribe(&context, [&](const QString& changed) { heard << changed; });
    // fr is unsupported and en is already current, so neither call may notify. Only the first
    // switch to hu does, and the repeated hu adds nothing.
    setLocale(QStringLiteral("fr"));
    setLocale(kEnglish);
    setLocale(kHungarian);
    setLocale(kHungarian);
    QCOMPARE(heard, QStringList{"hu"});
    QCOMPARE(locale(), kHungarian);

    QObject::disconnect(subscription);
    // After the disconnect, even a real change back to English reaches no listener.
    setLocale(kEnglish);
    QCOMPARE(heard, QStringList{"hu"});
}

void LocaleTest::chooseLocaleStoresAndSets()
{
    MemoryLocalStore store;
    chooseLocale(store, kHungarian);
    QCOMPARE(store.text(kStoredLocaleKey), std::optional<QString>(kHungarian));
    QCOMPARE(locale(), kHungarian);

    // de is rejected, so neither the stored value nor the current locale moves from hu.
    chooseLocale(store, QStringLiteral("de"));
    QCOMPARE(store.text(kStoredLocaleKey), std::optional<QString>(kHungarian));
    QCOMPARE(locale(), kHungarian);

    // When the store refuses writes, the locale is still switched for this run.
    store.setFailWrites(true);
    chooseLocale(store, kEnglish);
    QCOMPARE(locale(), kEnglish);
}

void LocaleTest::textOfTheCurrentLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariantHash>("values");
    QTest::addColumn<QString>("expected");
    const QVariantHash pro{{"plan", "Pro"}};
    QTest::newRow("en plan") << "en"
                             << "common.yourPlan" << pro << "Your plan: Pro.";
    QTest::newRow("hu plan") << "hu"
                             << "common.yourPlan" << pro << "A csomagod: Pro.";
    // With no values given, the placeholder stays exactly as written, braces included.
    QTest::newRow("no values") << "en"
                               << "common.yourPlan" << QVariantHash{} << "Your plan: {plan}.";
    QTest::newRow("hu retry") << "hu"
                              << "error.tooManyRetryIn" << QVariantHash{{"s", 12}}
                              << "Túl sok kérés. Próbáld újra 12 mp múlva.";
    // An unknown key comes back as the key itself, never as an empty string.
    QTest::newRow("missing key") << "hu"
                                 << "nowhere.atAll" << pro << "nowhere.atAll";
}

void LocaleTest::textOfTheCurrentLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, key);
    QFETCH(QVariantHash, values);
    QFETCH(QString, expected);
    setLocale(locale);
    QCOMPARE(text(key, values), expected);
}

void LocaleTest::fallsBackToEnglishThenToTheKey()
{
    Translator translator = fixtureTranslator();
    // setLocale on a Translator reports true for a supported locale.
    QVERIFY(translator.setLocale(kHungarian));
    QCOMPARE(translator.text(QStringLiteral("only.english"), {{QStringLiteral("what"), QStringLiteral("this")}}),
             QStringLiteral("Only this"));
    QCOMPARE(translator.text(QStringLiteral("no.such")), QStringLiteral("no.such"));
    // plural also gives back the bare key when neither catalog has it.
    QCOMPARE(translator.plural(QStringLiteral("no.such"), 2), QStringLiteral("no.such"));
}

void LocaleTest::plural_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("en 1") << "en" << 1.0 << "1 day";
    QTest::newRow("en 0") << "en" << 0.0 << "0 days";
    QTest::newRow("en 2") << "en" << 2.0 << "2 days";
    // 1 and -1 pick the "#one" form, while 0 and 1.5 pick "#other". n is inserted as written, so
    // "1.5" and "-1" appear unchanged.
    QTest::newRow("en 1.5") << "en" << 1.5 << "1.5 days";
    QTest::newRow("en -1") << "en" << -1.0 << "-1 day";
    QTest::newRow("hu 1") << "hu" << 1.0 << "1 nap";
    QTest::newRow("hu 5") << "hu" << 5.0 << "5 nap";
}

void LocaleTest::plural()
{
    QFETCH(QString, locale);
    QFETCH(double, n);
    QFETCH(QString, expected);
    Translator translator = fixtureTranslator();
    translator.setLocale(locale);
    QCOMPARE(translator.plural(QStringLiteral("pricing.days"), n), expected);
}

void LocaleTest::richTextOfTheCurrentLocale()
{
    setLocale(kHungarian);
    // The "contact" placeholder splits the template into the text before it, the placeholder piece
    // and the text after it, three pieces in all.
    const QList<TemplatePiece> pieces = richText(QStringLiteral("api.planByContract"), {QStringLiteral("contact")});
    QCOMPARE(pieces.size(), 3);
    QCOMPARE(pieces.at(0).text, QStringLiteral("Ez a csomag szerződéssel vásárolható; írj nekünk ide: "));
    QCOMPARE(pieces.at(1).placeholder, QStringLiteral("contact"));
    QCOMPARE(pieces.at(2).text, QStringLiteral("."));
}
