#pragma once
// The current locale: start-up choice, changes and listeners, storing, and the texts it selects.

#include <QObject>

class LocaleTest final : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void startLocale_data();
    void startLocale();
    void restoreLocaleDoesNotStore();
    void setLocaleNotifiesOnlyRealChanges();
    void chooseLocaleStoresAndSets();
    void textOfTheCurrentLocale_data();
    void textOfTheCurrentLocale();
    void fallsBackToEnglishThenToTheKey();
    void plural_data();
    void plural();
    void richTextOfTheCurrentLocale();
};
