#pragma once
// A small catalog turned into chart indicators, the preferences in memory, and a panel built
// over them, as the chart page would set it up.

#include "ui/chart/panel/ChartPrefs.h"
#include "ui/chart/panel/IndicatorPanel.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/indicators/ChartIndicators.h"
#include "ui/market/Instrument.h"

#include <memory>

namespace paneltest {

std::vector<talvo::market::IndicatorDefinition> sampleCatalog();
QList<talvo::indicators::ChartIndicator> sampleIndicators(const talvo::indicators::ChartSettings& settings,
                                                          talvo::market::TimeFrame tf);
talvo::panel::PanelContext fullContext();

struct PanelFixture {
    explicit PanelFixture(int windowWidthPx = 1440);

    // Gives the panel new settings the way the page does after its store changed.
    void feedBack(const talvo::indicators::ChartSettings& settings);

    talvo::core::MemoryLocalStore store;
    talvo::panel::ChartPrefsStore prefs;
    talvo::market::TimeFrame tf = talvo::market::TimeFrame::M15;
    std::unique_ptr<talvo::panel::IndicatorPanel> panel;
};

} // namespace paneltest
