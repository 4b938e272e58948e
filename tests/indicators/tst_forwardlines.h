#pragma once
// Forward wants built from preferences and access, and the error arithmetic of forward lines.

#include <QObject>

class ForwardLinesTest final : public QObject {
    Q_OBJECT

private slots:
    void noWantsWithoutLinesAccess();
    void wantsAskChosenLeads();
    void userWantsFollowSwitches();
    void coveringLeads();
    void valueAndError();
    void forecastValueComparesLater();
    void meanAbsoluteErrors();
    void noErrorsWithoutFinalTime();
};
