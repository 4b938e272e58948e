#pragma once
// The export card in a signed-in frame over a scripted service: the wizard's way to a request,
// its gating, the coverage read once, and the locked card of a plan without exports.

#include <QObject>

namespace talvo::exports {

class ExportCardTest final : public QObject {
    Q_OBJECT
private slots:
    void init();
    void wizardRequestsTheExportOnScreen();
    void failedRequestStaysOnTheSummary();
    void badLevelsStopTheWizard();
    void lockedWithoutExports();
};

} // namespace talvo::exports
