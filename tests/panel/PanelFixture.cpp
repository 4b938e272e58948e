/*
 * Sets up a ten-entry indicator catalog, turns it into chart indicators filtered by what the given
 * settings show for a time frame, and fills a panel context with every access switched on. The
 * PanelFixture constructor feeds a fresh panel in a fixed order: time frame, context, settings
 * state, settings, indicators, then last values. feedBack repeats the settings-then-indicators
 * step the way the chart page does after its store changes. Colours come from the theme that is
 * active when the indicators are built.
 */
#include "PanelFixture.h"

#include "ui/widgets/ThemeManager.h"

namespace paneltest {

using namespace talvo;

std::vector<market::IndicatorDefinition> sampleCatalog()
{
    // Only the code, type and prediction flag are set; every other field keeps its default.
    const auto definition = [](const char* code, const char* type, bool predicts) {
        market::IndicatorDefinition d;
        d.code = QString::fromLatin1(code);
        d.type = QString::fromLatin1(type);
        d.hasPrediction = predicts;
        return d;
    };
    return indicators::sortedCatalog({
        definition("DEMA-1a", "DEMA", true),
        definition("DEMA-2a", "DEMA", true),
        definition("NWE-60min", "NWE", true),
        definition("ZIVIZ-1", "ZIVIZ", false),
        definition("FREQ-15min", "FREQ", true),
        definition("FREQ-60min", "FREQ", true),
        definition("HULL-15min", "HULL", true),
        definition("FDEMA-1a", "FDEMA", true),
        definition("MFRACTAL-2", "MFRACTAL", false),
        definition("ATR14-5min", "ATR", false),
    });
}

QList<indicators::ChartIndicator> sampleIndicators(const indicators::ChartSettings& settings, market::TimeFrame tf)
{
    const std::vector<market::IndicatorDefinition> catalog = sampleCatalog();
    // Only codes that isVisible accepts for these settings and this time frame are passed on, so
    // hidden entries get no chart indicator.
    QSet<QString> visible;
    for (const market::IndicatorDefinition& d : catalog) {
        if (indicators::isVisible(settings, d.code, tf))
            visible.insert(d.code);
    }
    indicators::ChartIndicatorOptions options;
    options.layout = settings.oscLayout;
    options.curveOn = settings.mfCurve;
    options.priceDecimals = 2;
    // The colour callback reads activeTokens on each call, so the colours follow the theme set
    // before the fixture is built. Slot 0 takes palette colour s(1). NWE bands take the down
    // colour for upper and the up colour for lower.
    return indicators::chartIndicators(catalog, visible, options, [](const market::IndicatorDefinition& d, int slot) {
        const widgets::DesignTokens& tokens = widgets::activeTokens();
        indicators::IndicatorColours colours{tokens.s(slot + 1), {}, {}};
        if (d.type == QLatin1String("NWE")) {
            colours.upper = tokens.down;
            colours.lower = tokens.up;
        }
        return colours;
    });
}

panel::PanelContext fullContext()
{
    panel::PanelContext context;
    context.planName = QStringLiteral("Pro");
    context.forward = indicators::forwardAccess(true, true);
    context.orderbook = true;
    context.instrument = QStringLiteral("BINANCE:BTCUSDT");
    context.symbol = QStringLiteral("BTCUSDT");
    context.heatScale = 12.5;
    context.heatStops = {QColor("#1b2a49"), QColor("#2f6690"), QColor("#3a9d8f"), QColor("#f2c14e"), QColor("#f7f4ea")};
    context.baseAsset = QStringLiteral("BTC");
    return context;
}

// The store is declared before prefs, which is built over it and the window width; the panel is
// then built over prefs.
PanelFixture::PanelFixture(int windowWidthPx)
    : prefs(store, windowWidthPx)
    , panel(std::make_unique<panel::IndicatorPanel>(prefs))
{
    panel->setTimeFrame(tf);
    panel->setContext(fullContext());
    panel->setSettingsState({false, true, false, false});
    panel->setSettings({});
    // The indicators are built from default settings, matching the empty settings just given.
    panel->setIndicators(sampleIndicators({}, tf));
    // Only these four codes get a last value.
    panel->setLastValues({{QStringLiteral("DEMA-1a"), 64321.5},
                          {QStringLiteral("NWE-60min"), 64000.25},
                          {QStringLiteral("FREQ-15min"), 72.34},
                          {QStringLiteral("HULL-15min"), 18.06}});
}

// The settings go in first, then the indicators rebuilt from the same settings and time frame, so
// the rows match what the panel holds.
void PanelFixture::feedBack(const indicators::ChartSettings& settings)
{
    panel->setSettings(settings);
    panel->setIndicators(sampleIndicators(settings, tf));
}

} // namespace paneltest
