#pragma once
// The market requests on the wire (paths and parameters in order), their conversions through
// the pipeline, aborts, and the failures callers recognise.

#include <QObject>

class MarketApiTest final : public QObject {
    Q_OBJECT

private slots:
    void candlesParameters_data();
    void candlesParameters();
    void indicatorsParameters_data();
    void indicatorsParameters();
    void otherRequestsOnTheWire();
    void answersAreConverted();
    void unreadableAnswerIsABadBody();
    void failuresReachTheCaller();
    void abortedRequestNeverCallsBack();
    void archiveLoading_data();
    void archiveLoading();
    void archiveTooLarge();
    void pointsAsked_data();
    void pointsAsked();
    void forwardLock_data();
    void forwardLock();
};
