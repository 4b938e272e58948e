/*
 * Declares the QtTest class for the market end-to-end checks. It owns the service process and,
 * through a unique_ptr, the forward-declared MarketPipeline. The constructor and destructor are
 * defined out of line, where MarketPipeline is a complete type.
 */
#pragma once
// Every market endpoint of the substitute service read through the real request pipeline and
// converted into records.

#include "tests/support/DevServiceProcess.h"

#include <QObject>

#include <memory>

struct MarketPipeline;

class MarketEndToEndTest final : public QObject {
    Q_OBJECT

public:
    MarketEndToEndTest();
    ~MarketEndToEndTest() override;

private slots:
    void initTestCase();
    void instrumentsAndCatalog();
    void currentCandlesAndLiveMinute();
    void windowAndReplayCandles();
    void indicatorsWithFansAndForwardLines();
    void pointBudgetIsRecognised();
    void heatmapCoverageAndCalendar();
    void archiveLoadIsAskedThenServed();
    void indicatorsFromTheArchive();
    void planLimitsAreRecognised();
    void unknownInstrumentIsNotFound();
    void badParametersAreRefused_data();
    void badParametersAreRefused();

private:
    talvo::testing::DevServiceProcess m_service;
    std::unique_ptr<MarketPipeline> m_pipeline;
};
