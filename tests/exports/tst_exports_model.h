#pragma once
// The wizard's pure rules: column counts, the levels field, the periods offered, the order of the
// problems, price step texts, summaries, byte sizes and the saved file's name.

#include <QObject>

namespace talvo::exports {

class ExportModelTest final : public QObject {
    Q_OBJECT
private slots:
    void init();
    void presetsHaveTheirWidth();
    void columnsFollowTheSwitches_data();
    void columnsFollowTheSwitches();
    void bookColumns_data();
    void bookColumns();
    void levelsParse_data();
    void levelsParse();
    void periodCodes_data();
    void periodCodes();
    void offeredPeriods_data();
    void offeredPeriods();
    void chosenPeriodFallsBackToNewest();
    void problemsComeInTableOrder();
    void noBookDataHidesThePeriodProblem();
    void book1mWindow();
    void presetWithMissingCodes();
    void requestKeyIsTheExactJson();
    void customCodesGoInCanonicalOrder();
    void priceStepTexts();
    void byteSizes_data();
    void byteSizes();
    void specSummaries();
    void timeLeft_data();
    void timeLeft();
    void safeFileNames_data();
    void safeFileNames();
};

} // namespace talvo::exports
