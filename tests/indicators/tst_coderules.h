#pragma once
// Types, groups and the rules that derive labels, colours, widths and precision from a code.

#include <QObject>

class CodeRulesTest final : public QObject {
    Q_OBJECT

private slots:
    void typesFallBackToTrend();
    void groupLabels();
    void unknownGroupIdIsTrend();
    void suffixes_data();
    void suffixes();
    void paletteSlots_data();
    void paletteSlots();
    void widths_data();
    void widths();
    void precision_data();
    void precision();
    void displayNames_data();
    void displayNames();
    void ownPeriods_data();
    void ownPeriods();
    void ownPeriodFromJsonNumber();
    void minutesLabels_data();
    void minutesLabels();
    void catalogOrder();
    void textsExistInBothLanguages();
};
