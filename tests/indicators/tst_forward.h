#pragma once
// The forward-line model: specs, ladders, chosen and asked leads, stored preferences, labels,
// captions and the lead syntax of requests.

#include <QObject>

class ForwardTest final : public QObject {
    Q_OBJECT

private slots:
    void specs_data();
    void specs();
    void ladders_data();
    void ladders();
    void quickChoices();
    void leadsAsked();
    void normalizesStoredPrefs();
    void malformedPrefsGiveDefaults();
    void prefsRoundTrip();
    void chosenLeadsDefaultToFirstFive();
    void togglingCodes();
    void settingLeads();
    void drawAtNeedsAnalysis();
    void chipLabels_data();
    void chipLabels();
    void alphas();
    void lineKeys();
    void captions();
    void targetTimes();
};
