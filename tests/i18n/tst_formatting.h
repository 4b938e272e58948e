/*
 * Declares the Qt Test slots for the formatting checks. QTest runs each slot ending in _data
 * first, to fill the rows for the slot of the same name, and calls cleanup after every test
 * function.
 */
#pragma once
// Formatting of times in zones, typed date/time input, durations, relative times and numbers.

#include <QObject>

class FormattingTest final : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void offsetLabel_data();
    void offsetLabel();
    void dateAndTimeFormats();
    void timeOrDateTime_data();
    void timeOrDateTime();
    void wallTimeToInstant_data();
    void wallTimeToInstant();
    void timeAxisTickLabel_data();
    void timeAxisTickLabel();
    void zoneNames();
    void agoText_data();
    void agoText();
    void durationText_data();
    void durationText();
    void typedInput_data();
    void typedInput();
    void shownInput();
    void numbers_data();
    void numbers();
};
