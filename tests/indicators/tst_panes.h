#pragma once
// Pane placement, the pane lists of each oscillator layout, the dash rule and line styles.

#include <QObject>

class PanesTest final : public QObject {
    Q_OBJECT

private slots:
    void layoutIds();
    void paneOfIndicator_data();
    void paneOfIndicator();
    void paneLists_data();
    void paneLists();
    void momentumPaneIsSignedWithGuideAtZero();
    void guides();
    void dashes_data();
    void dashes();
    void seriesStyles_data();
    void seriesStyles();
};
