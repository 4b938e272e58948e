#pragma once
// The substitute service's catalog fetched through the real request pipeline and turned into
// ChartIndicators and panes under every layout.

#include "tests/support/DevServiceProcess.h"
#include "ui/market/Instrument.h"

#include <QObject>

#include <memory>
#include <vector>

struct CatalogPipeline;

class ServiceCatalogTest final : public QObject {
    Q_OBJECT

public:
    ServiceCatalogTest();
    ~ServiceCatalogTest() override;

private slots:
    void initTestCase();
    void catalogInCatalogOrder();
    void panesMatchPlacementUnderEveryLayout_data();
    void panesMatchPlacementUnderEveryLayout();
    void forwardWantsCoverPredictingCodes();

private:
    talvo::testing::DevServiceProcess m_service;
    std::unique_ptr<CatalogPipeline> m_pipeline;
    std::vector<talvo::market::IndicatorDefinition> m_catalog;
};
