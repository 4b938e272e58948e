/*
 * Declares the record checks QTest runs. Each slot ending in _data builds the row table for the
 * slot of the same name without that suffix.
 */
#pragma once
// Time frames, instruments, catalog definitions and the forward-line syntax.

#include <QObject>

class RecordsTest final : public QObject {
    Q_OBJECT

private slots:
    void timeFrames_data();
    void timeFrames();
    void timeFrameTextFromOutside_data();
    void timeFrameTextFromOutside();
    void periodStartIsUtcAligned();
    void futuresRule_data();
    void futuresRule();
    void instrumentDefaultsAndDrops();
    void ownPeriod_data();
    void ownPeriod();
    void definitionReadsColoursAndPrecision();
    void leadsText_data();
    void leadsText();
    void forwardParameterAndSignatures();
};
