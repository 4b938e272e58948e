/*
 * Holds every chart input and passes the controller only what a change touches. Settings, frame,
 * colour, theme and language changes run recompose, which rebuilds the indicators, panes,
 * visibility, line options, pane ask and forward wants in one pass. Colour and theme changes also
 * run applyTheme, which sends a theme only when its key differs. loadWantsChanged is emitted when
 * the forward wants or the loader codes come out different from before. The store goes over whole
 * or as a change, always with the future times of the current settings and time frame.
 */
#include "ui/chart/ChartDriver.h"

#include "ui/chart/ChartWiring.h"
#include "ui/i18n/Localisation.h"
#include "ui/indicators/ForwardWants.h"
#include "ui/indicators/PaneList.h"
#include "ui/market/ForwardSyntax.h"

namespace talvo::chart {

ChartDriver::ChartDriver(QWidget* host, core::Timers& timers, drawing::ChartCallbacks callbacks, QObject* parent)
    : QObject(parent)
    , m_controller(new drawing::ChartController(host, timers, std::move(callbacks)))
{
    // The time frame goes over in seconds, and the theme is applied before any input arrives.
    m_controller->setTimeFrame(periodMs(m_tf) / 1000);
    applyTheme();
}

ChartDriver::~ChartDriver() = default;

void ChartDriver::setCatalog(std::vector<market::IndicatorDefinition> catalog)
{
    m_catalog = indicators::sortedCatalog(std::move(catalog));
    recompose();
}

void ChartDriver::setSettings(const indicators::ChartSettings& settings)
{
    // The empty-indicators check lets a first call whose settings equal the defaults still
    // compose.
    if (settings == m_settings && !m_indicators.isEmpty())
        return;
    // showFuture decides the future times sent with the store, so the store is sent again after
    // recomposing.
    const bool futureChanged = settings.showFuture != m_settings.showFuture;
    m_settings = settings;
    recompose();
    if (futureChanged)
        applyStore();
}

void ChartDriver::setTimeFrame(market::TimeFrame tf)
{
    setFrame(tf, m_priceDecimals);
}

void ChartDriver::setFrame(market::TimeFrame tf, int priceDecimals)
{
    if (tf == m_tf && priceDecimals == m_priceDecimals)
        return;
    if (tf != m_tf) {
        m_tf = tf;
        // The controller takes the period in seconds.
        m_controller->setTimeFrame(periodMs(tf) / 1000);
    }
    m_priceDecimals = priceDecimals;
    recompose();
}

void ChartDriver::setColours(const ColourInputs& colours)
{
    if (colours == m_colours)
        return;
    m_colours = colours;
    applyTheme();
    recompose();
}

void ChartDriver::setTheme(widgets::ThemeName theme)
{
    if (theme == m_theme)
        return;
    m_theme = theme;
    applyTheme();
    recompose();
}

void ChartDriver::setForwardAccess(const indicators::ForwardAccess& access)
{
    // Only lines and analysis decide a change. An access equal in both is not even stored.
    if (access.lines == m_access.lines && access.analysis == m_access.analysis)
        return;
    m_access = access;
    if (applyForward())
        emit loadWantsChanged();
}

void ChartDriver::languageChanged()
{
    recompose();
}

void ChartDriver::setStore(const market::ChartStore* store, const market::StoreChange& change)
{
    // A null store never counts as the same store, so dropping the store always goes through
    // applyStore.
    const bool sameStore = store && store == m_store;
    m_store = store;
    if (!sameStore || change.whole) {
        applyStore();
        return;
    }
    // An empty change sends nothing.
    if (!change.empty())
        m_controller->applyStoreChange(change, futureTimesOf(*m_store, m_settings.showFuture, m_tf));
}

void ChartDriver::setForming(const std::optional<market::FormingBar>& forming)
{
    m_controller->setForming(forming);
}

void ChartDriver::setSceneMarks(const drawing::SceneMarks& marks)
{
    m_controller->setSceneMarks(marks);
}

void ChartDriver::setFocus(const std::optional<QString>& code)
{
    // With the focus setting off, the controller gets no focus whatever code is passed.
    m_controller->setFocus(m_settings.focus ? code : std::nullopt);
}

std::vector<market::LoaderCode> ChartDriver::loaderCodes() const
{
    return loaderCodesOf(m_indicators, m_visible);
}

QList<QColor> ChartDriver::heatStops() const
{
    QList<QColor> stops;
    // The stops come as colour strings and are turned into QColor one by one.
    for (const QString& stop : indicators::heatStops(palette(), themeRecord()))
        stops.append(QColor(stop));
    return stops;
}

indicators::Palette ChartDriver::palette() const
{
    const bool dark = m_theme == widgets::ThemeName::Dark;
    return paletteOf(widgets::designTokens(m_theme), dark, dark ? m_colours.darkDefaults : m_colours.lightDefaults);
}

const indicators::ThemeRecord& ChartDriver::themeRecord() const
{
    return m_colours.user.theme(m_theme == widgets::ThemeName::Dark);
}

void ChartDriver::applyTheme()
{
    const drawing::ChartTheme theme =
        chartThemeWithHeat(widgets::designTokens(m_theme), m_theme, palette(), themeRecord());
    const QString key = drawing::themeKeyOf(m_theme, theme);
    // An equal key skips setTheme even when the inputs behind it changed.
    if (key == m_themeKey)
        return;
    m_themeKey = key;
    m_controller->setTheme(theme, key);
}

void ChartDriver::recompose()
{
    const QSet<QString> visible = visibleCodesOf(m_catalog, m_settings, m_tf);
    indicators::ChartIndicatorOptions options;
    options.layout = m_settings.oscLayout;
    options.curveOn = m_settings.mfCurve;
    options.priceDecimals = m_priceDecimals;
    const QList<indicators::ChartIndicator> items =
        indicators::chartIndicators(m_catalog, visible, options, colourResolverOf(palette(), themeRecord()));
    drawing::ChartComposition composition;
    composition.catalog = items;
    composition.panes =
        indicators::paneList(items, visible, options.layout, [](const QString& key) { return i18n::text(key); });
    composition.priceDecimals = m_priceDecimals;

    // The codes are read from the old indicators and visible set before they are overwritten, so
    // the comparison below sees the change.
    const std::vector<market::LoaderCode> codesBefore = loaderCodes();
    m_indicators = items;
    m_visible = visible;
    m_composition = composition;
    m_controller->setComposition(composition);
    m_controller->setVisibility(chartVisibilityOf(m_settings, visible));
    m_controller->setLineOptions(lineOptionsOf(m_settings));
    m_controller->setPaneAsk(paneAsk());
    // This runs after m_indicators and m_visible are updated, since the wants are derived from
    // them.
    const bool wantsChanged = applyForward();
    if (wantsChanged || loaderCodes() != codesBefore)
        emit loadWantsChanged();
}

void ChartDriver::setPaneRequests(const QStringList& pinned, bool force)
{
    m_pinned = pinned;
    m_force = force;
    // Pinned panes change only the pane ask, not the composition, and emit no signal.
    m_controller->setPaneAsk(paneAsk());
}

drawing::PaneAsk ChartDriver::paneAsk() const
{
    return paneAskOf(m_settings, m_pinned, m_force);
}

bool ChartDriver::applyForward()
{
    market::ForwardWants wants = indicators::userForwardWants(m_settings.forward, m_access, m_indicators, m_visible);
    const bool changed = wants != m_wants;
    m_wants = std::move(wants);
    // The controller gets the wants with their signature even when they did not change.
    m_controller->setForward(m_wants, market::forwardSetSignature(m_wants));
    return changed;
}

void ChartDriver::applyStore()
{
    if (!m_store) {
        // Without a store the controller is cleared with no future times.
        m_controller->setStore(nullptr, {});
        return;
    }
    m_controller->setStore(m_store, futureTimesOf(*m_store, m_settings.showFuture, m_tf));
}

} // namespace talvo::chart
