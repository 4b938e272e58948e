#pragma once
// Parsing the coverage answer and the pure queries over it.

#include <QObject>

class CoverageTest final : public QObject {
    Q_OBJECT

private slots:
    void validity_data();
    void validity();
    void loadLimits_data();
    void loadLimits();
    void loadedSpansAndBookKeys();
    void usableSpansCutMergeAndExpire();
    void archiveOnlyGaps();
    void replayableAndOlder();
    void daysAndOlderLoadStart();
    void candlesFittingArchiveLoad_data();
    void candlesFittingArchiveLoad();
};
