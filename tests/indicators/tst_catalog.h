#pragma once
// A catalog answer as the service sends it, turned into ChartIndicators, panes and wants.

#include <QObject>

class CatalogTest final : public QObject {
    Q_OBJECT

private slots:
    void convertsInCatalogOrder();
    void derivesEachRecord();
    void resolvesColours();
    void panesAndDashesEndToEnd();
    void curveOffMakesMomentumSignalOnly();
    void forwardWantsFromCatalog();
    void lockedCatalog();
};
