#pragma once
// The embedded catalogs agree with each other and with the code, and templates fill as intended.

#include <QObject>

class CatalogTest final : public QObject {
    Q_OBJECT

private slots:
    void catalogsHoldTheSameKeysAndPlaceholders();
    void keysAreDottedLowerCamelCase();
    void pluralKeysComeInPairs();
    void sharedGroupsAreComplete_data();
    void sharedGroupsAreComplete();
    void everyKeyTheCodeUsesExistsInEnglish();
    void brokenCatalogFileGivesAnError_data();
    void brokenCatalogFileGivesAnError();
    void fillTemplate_data();
    void fillTemplate();
    void richTextCutsAtElements();
};
