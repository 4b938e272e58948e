#pragma once
// The card's requests over a scripted service: the estimate keyed by the request's JSON text
// (stale calls cancelled, a 429 waited out) and the export list's refresh clock.

#include <QObject>

namespace talvo::exports {

class ExportRequestsTest final : public QObject {
    Q_OBJECT
private slots:
    void estimateIsKeyedByTheRequest();
    void staleEstimateIsCancelled();
    void rateLimitedEstimateIsSentAgain();
    void listReloadsWhileSomethingRuns();
    void readyRecordExpiresOnTheListClock();
    void downloadOfAnExpiredRecordStops();
};

} // namespace talvo::exports
