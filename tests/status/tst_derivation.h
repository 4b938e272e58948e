#pragma once
// The chart status derivation: which status-bar item and which chip win, the delayed threshold,
// the last processed minute in the user's zone, the archive and zone items.

#include <QObject>

class DerivationTest final : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void connectionPrecedence_data();
    void connectionPrecedence();
    void chipPrecedence_data();
    void chipPrecedence();
    void delayedThreshold_data();
    void delayedThreshold();
    void lastProcessedMinute_data();
    void lastProcessedMinute();
    void unknownAsOf();
    void ageAndLoadingItems();
    void archiveItem_data();
    void archiveItem();
    void zoneItems_data();
    void zoneItems();
    void hungarianTexts();
};
