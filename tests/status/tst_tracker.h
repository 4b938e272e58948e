#pragma once
// The status tracker (the 1 s age timer, the archive's 400 ms, the loader's fields, the rate-limit
// countdown), the status bar and chip widgets, and their screenshots in both themes and languages.

#include <QObject>

class TrackerTest final : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void ageTicksEverySecondWhileShown();
    void delayedAfterThreeMinutesWithoutNewData();
    void archiveMentionedAfter400Ms();
    void loaderFieldsMapToInputs();
    void followsRateLimitAndNetwork();
    void statusBarShowsOnlyPresentItems();
    void chipShowsTheFirstApplyingStatus();
    void followsTheLanguage();
    void drawsInTheThemesColours();
    void screenshots();
};
