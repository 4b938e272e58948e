/*
 * Builds the chart page: a page-state screen holding the chart host, with the replay banner above
 * and the replay bar below, then the magnifier drawer and the indicator panel. It wires the chart
 * driver's callbacks and each link's signals into a few refresh methods. open sets the instrument
 * and time frame and creates the data feed once. Each feed change runs showFeed and showStore,
 * which push the store to the legend, magnifier, driver, heat, status and replay in a fixed order.
 * Settings, colour and session changes run through refreshSettings, refreshColours and
 * refreshPanelContext. Every change to what must be loaded goes through updateLoader, which
 * rebuilds the loader arguments whole.
 */
#include "ui/chart/ChartWorkspace.h"

#include "ui/chart/ChartClosures.h"
#include "ui/chart/ChartDriver.h"
#include "ui/chart/ChartFocus.h"
#include "ui/chart/ChartHeatLink.h"
#include "ui/chart/ChartLegendLink.h"
#include "ui/chart/ChartMagnifierLink.h"
#include "ui/chart/ChartReplayLink.h"
#include "ui/chart/ChartStatusLink.h"
#include "ui/chart/ChartViewKeeper.h"
#include "ui/chart/ChartWiring.h"
#include "ui/chart/legend/MagnifierDrawer.h"
#include "ui/chart/panel/ChartPrefs.h"
#include "ui/chart/panel/ForwardErrorRange.h"
#include "ui/chart/panel/IndicatorPanel.h"
#include "ui/chart/panel/PanelValues.h"
#include "ui/chart/replay/ArchiveCards.h"
#include "ui/chart/replay/ReplayBar.h"
#include "ui/drawing/view/ExchangeTimeRow.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/Router.h"
#include "ui/i18n/Localisation.h"
#include "ui/indicators/ChartIndicators.h"
#include "ui/indicators/ChartSettingsStore.h"
#include "ui/indicators/ColourStores.h"
#include "ui/indicators/ForwardWants.h"
#include "ui/indicators/UserStores.h"
#include "ui/market/ChartDataFeed.h"
#include "ui/market/CoverageWatcher.h"
#include "ui/market/MarketApi.h"
#include "ui/net/ErrorText.h"
#include "ui/net/ServiceClient.h"
#include "ui/net/Session.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/ThemeManager.h"
#include "ui/widgets/Toasts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QTimeZone>
#include <QVBoxLayout>

namespace talvo::chart {

namespace {

// The page is made before it is placed in the window, so the window is found among the shown ones.
int windowWidthPx()
{
    // Uses the widest visible top-level window, then the primary screen's available width, and 0
    // when there is neither.
    int widest = 0;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            widest = std::max(widest, window->width());
    }
    if (widest > 0)
        return widest;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().width() : 0;
}

} // namespace

ChartWorkspace::ChartWorkspace(frame::FrameServices& services, indicators::UserStores& stores, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_stores(stores)
    , m_prefs(new panel::ChartPrefsStore(services.store, windowWidthPx(), this))
    , m_state(new widgets::PageState(services.countdown, services.network, this))
    , m_chartHost(new QWidget(this))
    , m_panel(new panel::IndicatorPanel(*m_prefs, this))
    , m_errorRange(new panel::ForwardErrorRange(services.timers, this))
    , m_localSettings(std::make_unique<indicators::ChartSettings>())
    , m_panelGrace(std::make_unique<drawing::HoverGrace>(services.timers, [this](const std::optional<QString>& code) {
        m_panelCode = code;
        resolveFocus();
    }))
{
    // The chart column: the replay banner, the chart with its screens, the replay bar.
    auto* column = new QWidget(this);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    // The page state takes all spare height. The replay banner and bar are added around it once
    // the replay link exists.
    columnLayout->addWidget(m_state, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(column, 1);
    layout->addWidget(m_panel);

    m_state->setSkeletonLines(3);
    m_state->setLoadingName(widgets::catalogText(QStringLiteral("chart.loadingChart")));
    m_state->setEmptyText(widgets::catalogText(QStringLiteral("chart.noCandles")),
                          widgets::catalogText(QStringLiteral("chart.noCandlesText")));
    // Retry reloads only an existing feed. Before the first open there is none, and retry does
    // nothing.
    m_state->setRetryAction([this] {
        if (m_feed)
            m_feed->reload();
    });
    auto* hostLayout = new QVBoxLayout(m_chartHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->setSpacing(0);
    // The chart host is what the page state shows on its content screen.
    m_state->setContent(m_chartHost);

    // The view keeper must exist before the driver, whose onView callback uses it.
    m_viewKeeper = std::make_unique<ChartViewKeeper>(services.store, services.timers);
    // Closures change the chart's marks only.
    m_closures =
        std::make_unique<ChartClosures>(services.client, services.timers, [this] { showFeed(market::StoreChange{}); });
    // The callbacks check m_feed, m_heat, m_legend, m_replay and m_magnifier because those are
    // made after the driver, or only on open.
    drawing::ChartCallbacks callbacks;
    callbacks.onView = [this](const view::ChartView& view, bool nowOnScreen) {
        // updateLoader reads this during playback to size the future it asks for.
        m_viewFutureBars = view.futureBars;
        // The view is filed under the page's current time frame at the moment of the report.
        m_viewKeeper->viewChanged(m_tf, view, nowOnScreen);
        if (m_replay && m_replay->controller().playing())
            updateLoader(); // the playback asks for as many future bars as the view shows
    };
    callbacks.onNeedHistory = [this] {
        if (m_feed)
            m_feed->loadHistory();
    };
    callbacks.onUserMove = [this](drawing::VisibleTimes range) {
        // The feed is poked with the visible range in seconds.
        if (m_feed)
            m_feed->poke(range.fromSec, range.toSec);
        if (m_heat)
            m_heat->poke();
    };
    callbacks.onVisibleTimes = [this](drawing::VisibleTimes range) {
        // The error range is kept in seconds.
        m_errorRange->setVisibleSpan({range.fromSec, range.toSec});
        if (m_replay)
            m_replay->setVisibleFrom(range.fromSec * 1000);
    };
    callbacks.onForwardClick = [this](const QString& code) {
        // The magnifier toggles only while the plan grants forward lines.
        if (m_magnifier && m_driver->forwardAccess().lines)
            m_magnifier->toggle(code);
    };
    callbacks.onHeatScale = [this](std::optional<double> scale) {
        if (m_heat)
            m_heat->drawn(scale);
    };
    callbacks.onHover = [this](const std::optional<drawing::HoverPoint>& point) {
        // Only the hovered time is kept, in seconds. Leaving the chart clears it.
        m_hoverSec = point ? std::optional<qint64>(point->timeSec) : std::nullopt;
        if (m_focus.forwardLead)
            showForwardFocus(); // its error is read at the hovered time
        if (m_legend)
            m_legend->hover(point);
    };
    callbacks.onLayout = [this](const std::vector<drawing::PaneBox>& boxes, int relieved) {
        if (m_legend)
            m_legend->layout(boxes, relieved);
    };
    callbacks.onFocusLine = [this](const std::optional<QString>& key) {
        m_lineUnderPointer = key;
        resolveFocus();
    };
    m_driver = new ChartDriver(m_chartHost, services.timers, std::move(callbacks), this);
    m_driver->setTheme(services.theme.theme());
    const QByteArray systemZone = QTimeZone::systemTimeZoneId();
    // An empty system zone id falls back to UTC. The same zone then goes to the controller, the
    // legend and the status.
    m_userZone = systemZone.isEmpty() ? QStringLiteral("UTC") : QString::fromUtf8(systemZone);
    m_driver->controller().setTimeZone(m_userZone);
    m_legend = new ChartLegendLink(m_chartHost, services.timers, this);
    m_legend->setTimeZone(m_userZone);
    m_heat = std::make_unique<ChartHeatLink>(services.client,
                                             [this, heatSeen = std::pair<std::optional<double>, bool>()]() mutable {
                                                 if (m_status)
                                                     m_status->tracker().setHeatmapTrouble(m_heat->state().trouble);
                                                 const std::pair now{m_heat->state().scale, m_heat->state().empty};
                                                 if (now != heatSeen) {
                                                     heatSeen = now;
                                                     refreshPanelContext();
                                                 }
                                             });
    m_heat->setChart(&m_driver->controller());
    m_status = new ChartStatusLink(services, m_chartHost, this);
    // No exchange zone is known until open sets one.
    m_status->tracker().setZones(m_userZone, {});
    m_replay = new ChartReplayLink(services, *m_prefs, m_chartHost, this, this);
    // The status re-derives once an archive load has run long enough to be mentioned; so do the cards.
    connect(&m_status->tracker(), &status::ChartStatusTracker::changed, m_replay,
            [this] { m_replay->setArchiveLoadStart(m_status->tracker().inputs().archiveStartMs); });
    // The banner goes above the page state and the bar below it.
    columnLayout->insertWidget(0, m_replay->banner());
    columnLayout->addWidget(m_replay->bar());
    // setReplay may set the minute back on the controller. Its early return on an unchanged minute
    // ends that round trip.
    connect(m_replay, &ChartReplayLink::minuteChanged, this, &ChartWorkspace::setReplay);
    connect(m_replay, &ChartReplayLink::seeking, this, [this] {
        // A seek shows the chart's view afresh, the user's pending change kept first.
        m_viewKeeper->saveNow();
        m_viewKeeper->seeked();
        applyView();
    });
    connect(m_replay, &ChartReplayLink::playingChanged, this, &ChartWorkspace::updateLoader);
    connect(m_replay, &ChartReplayLink::loadOlderRequested, this, [this] {
        if (m_feed)
            m_feed->loadOlder();
    });
    connect(m_replay, &ChartReplayLink::reloadRequested, this, [this] {
        if (m_feed)
            m_feed->reload();
    });
    connect(m_replay, &ChartReplayLink::comparePlansRequested, this,
            [this] { m_services.router.navigate(frame::routes::kPricing); });
    m_magnifier = new ChartMagnifierLink(services.timers, this);
    // Index 1 places the drawer between the chart column and the panel.
    layout->insertWidget(1, m_magnifier->drawer());
    connect(m_magnifier, &ChartMagnifierLink::codeChanged, this, [this](const std::optional<QString>& code) {
        m_panel->setMagnifierCode(code);
        // An open magnifier changes the fan and the forward wants the loader is given, so the
        // loader is rebuilt.
        updateLoader();
        followMagnifier();
    });
    connect(m_panel, &panel::IndicatorPanel::magnifierRequested, m_magnifier, &ChartMagnifierLink::toggle);
    connect(m_errorRange, &panel::ForwardErrorRange::rangeChanged, this, &ChartWorkspace::measureForwardErrors);
    connect(&m_legend->legend(), &legend::ChartLegend::paneAskRequested, this, &ChartWorkspace::askPanes);
    connect(&m_legend->legend(), &legend::ChartLegend::visibilityRequested, this, &ChartWorkspace::showVisibility);
    // A legend item pointed at counts like a panel row for the focus (the legend keeps its own grace).
    connect(&m_legend->legend(), &legend::ChartLegend::pointedCodeChanged, this,
            [this](const std::optional<QString>& code) {
                m_legendCode = code;
                resolveFocus();
            });
    connect(&services.theme, &widgets::ThemeManager::themeChanged, this, [this](widgets::ThemeName theme) {
        // The legend follows the new tokens, and the panel context picks up the driver's heat
        // stops.
        m_driver->setTheme(theme);
        refreshPanelContext();
        followLegend();
    });
    i18n::subscribe(this, [this](const QString&) { m_driver->languageChanged(); });
    connect(m_driver, &ChartDriver::loadWantsChanged, this, [this] {
        updateLoader();
        resolveFocus(); // a forward line stays focused only while its lead is wanted
    });

    connect(m_panel, &panel::IndicatorPanel::settingsChanged, this, &ChartWorkspace::editSettings);
    // A row left keeps the focus for the grace, so that moving to the next row does not flicker.
    connect(m_panel, &panel::IndicatorPanel::codePointed, this,
            [this](const QString& code) { m_panelGrace->set(code); });
    connect(m_panel, &panel::IndicatorPanel::codeLeft, this, [this](const QString& code) {
        // Only the code the grace holds is cleared, so a late leave from an earlier row does not
        // cancel the row now pointed at.
        if (m_panelGrace->key() == code)
            m_panelGrace->set(std::nullopt);
    });
    connect(m_panel, &panel::IndicatorPanel::separateRequested, this, &ChartWorkspace::separate);
    connect(m_panel, &panel::IndicatorPanel::backToGeneralRequested, this, [this] { separate(false); });
    connect(m_panel, &panel::IndicatorPanel::resetSettingsRequested, this, &ChartWorkspace::resetSettings);
    connect(m_panel, &panel::IndicatorPanel::resetViewRequested, this, [this] {
        m_viewKeeper->reset(m_tf);
        applyView();
        refreshPanelContext();
    });
    // Comes before the settings change that carries the new band.
    connect(m_panel, &panel::IndicatorPanel::futureBandChanged, this,
            [this](indicators::FutureBand) { m_viewKeeper->bandChanged(); });
    connect(m_panel, &panel::IndicatorPanel::comparePlansRequested, this,
            [this] { m_services.router.navigate(frame::routes::kPricing); });
    // The panel's visibility follows the prefs, once now and on each change.
    connect(m_prefs, &panel::ChartPrefsStore::changed, this, &ChartWorkspace::applyPanelShown);
    applyPanelShown();

    // A window that goes out of sight, or a program that ends, may not come back: unsent chart
    // settings leave at once.
    const auto sendSettingsNow = [this] {
        if (indicators::ChartSettingsStore* settings = m_stores.chartSettings())
            settings->sendNow();
    };
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this, sendSettingsNow](Qt::ApplicationState state) {
        // Leaving the active state sends settings. Becoming active again rereads the colour
        // stores.
        if (state != Qt::ApplicationActive)
            sendSettingsNow();
        else
            rereadColours(); // changed on another device or page meanwhile
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, sendSettingsNow);
    // The stores behind UserStores may be swapped. followStores then reconnects to the current
    // ones.
    connect(&m_stores, &indicators::UserStores::storesChanged, this, &ChartWorkspace::followStores);
    connect(&services.session, &net::Session::changed, this, [this] {
        refreshPanelContext();
        followHeat();
    });
    // Store connections come first. The catalog request is asynchronous, and its answer fills the
    // driver and panel.
    followStores();
    loadCatalog();
}

ChartWorkspace::~ChartWorkspace()
{
    // The chart still reports while its widgets go; the legend link must not be reached then.
    delete m_legend;
    m_legend = nullptr;
    // An open catalog request is aborted, since its callback would reach this object.
    if (m_catalogRequest)
        m_catalogRequest->abort();
    if (m_feed)
        m_feed->dispose();
    // The heat link goes before the view save and settings flush.
    m_heat.reset();
    // A pending view change is written now rather than on its timer.
    m_viewKeeper->saveNow();
    if (indicators::ChartSettingsStore* settings = m_stores.chartSettings())
        settings->flush();
    // The child widgets go after this object has stopped being a workspace; what they signal on the
    // way out must not reach it.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

void ChartWorkspace::setReplay(std::optional<qint64> atMs)
{
    // Same minute, or no replay before and after, returns early.
    if (atMs == m_replayAt)
        return;
    // Moving from none to a minute, or back, enters or leaves a replay. A step from minute to
    // minute does neither.
    const bool entersOrLeaves = atMs.has_value() != m_replayAt.has_value();
    m_replayAt = atMs;
    if (m_replay->controller().minute() != atMs)
        m_replay->controller().setMinute(atMs); // comes back here through the link
    // The status and the loader learn of the replay before the store is shown again.
    m_status->tracker().setReplaying(atMs.has_value());
    if (atMs && m_coverage)
        m_coverage->refresh(); // a replay may reach into the archive
    updateLoader();
    // A step within a replay keeps the store on screen until its window arrives, and that merge
    // changes the series in place; only entering or leaving a replay sets them all again.
    if (m_feed)
        showFeed(entersOrLeaves ? ChartDriver::wholeChange() : market::StoreChange{});
    // Listeners hear of the minute after the chart has been updated.
    emit replayChanged(m_replayAt);
}

const market::ChartStore* ChartWorkspace::store() const
{
    return m_feed ? m_feed->store() : nullptr;
}

std::optional<market::FormingBar> ChartWorkspace::forming() const
{
    // The forming bar is asked for only when a store exists.
    return m_feed && m_feed->store() ? m_feed->formingBar() : std::nullopt;
}

canvas::ChartCanvas* ChartWorkspace::canvas() const
{
    return m_driver->controller().canvas();
}

std::optional<market::LoaderArgs> ChartWorkspace::loaderArgs() const
{
    if (!m_feed)
        return std::nullopt;
    return m_feed->loader().args();
}

const market::LoaderState* ChartWorkspace::loaderState() const
{
    return m_feed ? &m_feed->state() : nullptr;
}

bool ChartWorkspace::chartShown() const
{
    // True only on the content screen, not while loading, empty or in error.
    return m_state->screen() == widgets::PageScreen::Content;
}

QList<indicators::ChartIndicator> ChartWorkspace::forecastItems() const
{
    QList<indicators::ChartIndicator> items;
    for (const indicators::ChartIndicator& item : m_driver->indicators()) {
        // Forecast items are judged against the driver's visible codes.
        if (indicators::isForecastItem(item, m_driver->visibleCodes()))
            items.append(item);
    }
    return items;
}

void ChartWorkspace::setForecastOpen(bool open)
{
    if (open == m_forecastOpen)
        return;
    // An unchanged state returns early. Opening adds the forecast items' leads to the loader's
    // forward wants.
    m_forecastOpen = open;
    updateLoader();
}

void ChartWorkspace::loadCatalog()
{
    // Any earlier request handle is replaced. The callback clears it once the answer arrives.
    m_catalogRequest.emplace();
    // A rate-limit pause holds the request: the catalog is asked again by itself when it ends.
    market::fetchIndicatorCatalog(m_services.client, m_catalogRequest->signal(), net::PauseWait{},
                                  [this](const market::MarketResult<std::vector<market::IndicatorDefinition>>& result) {
                                      m_catalogRequest.reset();
                                      // Without a catalog the candles still show; a refusal locks the indicators in the
                                      // panel.
                                      m_catalogRefused =
                                          !result.ok() && result.error && net::isForbidden(*result.error);
                                      const std::vector<market::IndicatorDefinition> catalog =
                                          result.ok() ? *result.value : decltype(catalog){};
                                      m_catalogEmpty = catalog.empty();
                                      m_driver->setCatalog(std::move(catalog));
                                      // The panel takes the driver's indicators, which now reflect
                                      // the catalog.
                                      m_panel->setIndicators(m_driver->indicators());
                                      refreshPanelContext();
                                      followLegend();
                                  });
}

void ChartWorkspace::followStores()
{
    // Connections to the previous stores are dropped first, so a replaced store no longer triggers
    // refreshes.
    for (const QMetaObject::Connection& connection : std::as_const(m_storeConnections))
        disconnect(connection);
    m_storeConnections.clear();
    if (indicators::ChartSettingsStore* settings = m_stores.chartSettings()) {
        m_storeConnections.append(connect(settings, &indicators::ChartSettingsStore::changed, this, [this] {
            refreshSettings();
            refreshPanelContext();
        }));
        // The changed connection is made before load, so a change the load announces reaches
        // refreshSettings.
        settings->load();
    }
    if (indicators::ColourStore* colours = m_stores.colours())
        m_storeConnections.append(
            connect(colours, &indicators::ColourStore::changed, this, &ChartWorkspace::refreshColours));
    if (indicators::ThemeColoursStore* themeColours = m_stores.themeColours())
        m_storeConnections.append(
            connect(themeColours, &indicators::ThemeColoursStore::changed, this, &ChartWorkspace::refreshColours));
    // The rereads and all refreshes run even when no store exists, so the chart then falls back to
    // local settings and no user colours.
    rereadColours();
    refreshColours();
    refreshSettings();
    refreshPanelContext();
}

QString ChartWorkspace::settingsRowInstrument() const
{
    const indicators::ChartSettingsStore* settings = m_stores.chartSettings();
    // An empty result means no instrument row: no store, no instrument yet, or no own entry for
    // this instrument on the time frame. It is passed as-is to the store's update and reset.
    if (!settings || !m_instrument || !settings->entry(m_tf, m_instrument->canonical))
        return {};
    return m_instrument->canonical;
}

void ChartWorkspace::refreshSettings()
{
    const indicators::ChartSettingsStore* store = m_stores.chartSettings();
    // Without a store, the page's local settings stand in, for every instrument and time frame.
    const indicators::ChartSettings settings =
        store ? store->get(m_tf, m_instrument ? m_instrument->canonical : QString()) : *m_localSettings;
    // Computed before setSettings replaces the driver's settings. Only showFuture and fan trigger
    // a loader rebuild here.
    const bool loadChanged =
        settings.showFuture != m_driver->settings().showFuture || settings.fan != m_driver->settings().fan;
    // Pins and the forced fit name panes of the layout they were made in.
    if (settings.oscLayout != m_driver->settings().oscLayout)
        m_driver->setPaneRequests({}, false);
    m_driver->setSettings(settings);
    m_panel->setSettings(settings);
    m_panel->setIndicators(m_driver->indicators());
    followLegend();
    applyView();
    followHeat();
    // Other loader changes arrive through the driver's loadWantsChanged.
    if (loadChanged)
        updateLoader();
    resolveFocus();
    // Forecast views hear of every settings refresh, changed or not.
    emit forecastInputsChanged();
}

void ChartWorkspace::rereadColours()
{
    if (indicators::ColourStore* colours = m_stores.colours())
        colours->load();
    if (indicators::ThemeColoursStore* themeColours = m_stores.themeColours())
        themeColours->reread();
}

void ChartWorkspace::refreshColours()
{
    // Fields stay empty for a missing store.
    ColourInputs colours;
    if (const indicators::ColourStore* store = m_stores.colours())
        colours.user = store->colours();
    if (const indicators::ThemeColoursStore* store = m_stores.themeColours()) {
        colours.darkDefaults = store->theme(true);
        colours.lightDefaults = store->theme(false);
    }
    m_driver->setColours(colours);
    m_panel->setIndicators(m_driver->indicators());
    followLegend();
    refreshPanelContext(); // tells the forecast views
}

void ChartWorkspace::refreshPanelContext()
{
    const auto& me = m_services.session.me();
    const indicators::ChartSettingsStore* store = m_stores.chartSettings();
    panel::PanelContext context;
    context.locked = indicators::indicatorsLocked(m_catalogRefused, m_catalogEmpty,
                                                  me && me->hasFeature(QStringLiteral("indicators")));
    context.planName = me ? me->plan : std::nullopt;
    context.forward = indicators::forwardAccess(me && me->hasFeature(QStringLiteral("forward")),
                                                me && me->hasFeature(QStringLiteral("forward_analysis")));
    context.orderbook = me && me->hasFeature(QStringLiteral("orderbook"));
    if (m_instrument) {
        context.instrument = m_instrument->canonical;
        context.symbol = m_instrument->symbol;
        context.baseAsset = m_instrument->base;
    }
    context.heatStops = m_driver->heatStops();
    if (m_heat) {
        context.heatScale = m_heat->state().scale;
        context.heatEmpty = m_heat->state().empty;
    }
    context.ownView = m_viewKeeper->hasOwnView(m_tf);
    // Compared against the driver's access before setForwardAccess overwrites it.
    const bool accessChanged = context.forward.lines != m_driver->forwardAccess().lines ||
                               context.forward.analysis != m_driver->forwardAccess().analysis;
    m_driver->setForwardAccess(context.forward);
    if (accessChanged)
        followMagnifier(); // a plan without forward lines closes it
    m_panel->setContext(context);
    panel::SettingsState settingsState;
    // True exactly when settingsRowInstrument is non-empty.
    settingsState.instrumentHasOwn = !settingsRowInstrument().isEmpty();
    settingsState.timeFrameHasOwn = store && store->entry(m_tf).has_value();
    settingsState.failed = store && store->failed();
    settingsState.conflict = store && store->conflicted();
    m_panel->setSettingsState(settingsState);
    emit forecastInputsChanged();
}

void ChartWorkspace::editSettings(const indicators::ChartSettings& settings)
{
    indicators::ChartSettingsStore* store = m_stores.chartSettings();
    // Without a store, the edit goes to the local settings and the chart follows at once.
    if (!store) {
        *m_localSettings = settings;
        refreshSettings();
        return;
    }
    // The store announces the change; the chart and the panel follow from there.
    store->update(m_tf, settingsRowInstrument(), [settings](const indicators::ChartSettings&) { return settings; });
}

void ChartWorkspace::separate(bool on)
{
    indicators::ChartSettingsStore* store = m_stores.chartSettings();
    // Separating needs both a store and an open instrument. Otherwise the request is ignored.
    if (!store || !m_instrument)
        return;
    if (on) {
        // The copy is saved at once, so that a refusal is told while the user still looks at it.
        store->separate(m_tf, m_instrument->canonical);
        store->flush(toastOnFailure());
    } else {
        // Going back to general drops this instrument's own row on the time frame.
        store->reset(m_tf, m_instrument->canonical, toastOnFailure());
    }
}

void ChartWorkspace::resetSettings()
{
    if (indicators::ChartSettingsStore* store = m_stores.chartSettings())
        store->reset(m_tf, settingsRowInstrument(), toastOnFailure());
}

indicators::ChartSettingsStore::Done ChartWorkspace::toastOnFailure()
{
    // The QPointer lets a late callback find the toasts gone and show nothing. Only a failure
    // shows a toast.
    return [toasts = QPointer<widgets::Toasts>(&m_services.toasts)](const std::optional<net::RequestError>& error) {
        if (error && toasts)
            toasts->show(net::errorText(*error), widgets::ToastKind::Error);
    };
}

void ChartWorkspace::resolveFocus()
{
    // A code pointed at in the legend wins over the panel's.
    const FocusPointers pointers{m_legendCode ? m_legendCode : m_panelCode, m_lineUnderPointer};
    const ResolvedFocus focus = chart::resolveFocus(m_driver->settings().focus, pointers, m_driver->indicators(),
                                                    m_driver->visibleCodes(), m_driver->forwardWants());
    // An unchanged focus returns early, so the driver, the panel and the legend are not told
    // again.
    if (focus == m_focus)
        return;
    m_focus = focus;
    m_driver->setFocus(focus.code);
    m_driver->controller().setForwardFocus(focus.forwardKey());
    m_panel->setFocusedCode(focus.code);
    if (m_legend)
        m_legend->setFocusedCode(focus.code);
    showForwardFocus();
}

void ChartWorkspace::showForwardFocus()
{
    // The legend's forward focus is read at the hovered time against the current store.
    if (m_legend)
        m_legend->setForwardFocus(legendForwardFocus(m_focus, store(), m_driver->forwardWants(), m_hoverSec));
}

void ChartWorkspace::followLegend()
{
    if (m_legend)
        m_legend->follow(*m_driver, m_services.theme.tokens(), m_instrument);
    // Every legend follow also refreshes the magnifier.
    followMagnifier();
}

void ChartWorkspace::followMagnifier()
{
    if (!m_magnifier)
        return;
    m_magnifier->follow(*m_driver, m_userZone);
    // The drawer follows the driver first, then gets the store and forward want.
    feedMagnifier();
}

void ChartWorkspace::feedMagnifier()
{
    // A closed drawer reads nothing; opening it feeds it afresh.
    if (!m_magnifier || !m_magnifier->code())
        return;
    const QString& code = *m_magnifier->code();
    const std::optional<market::LoaderArgs> args = loaderArgs();
    std::optional<market::ForwardWant> want;
    if (args) {
        // The want is found in the loader's current forward map. A code not being loaded gets
        // none.
        if (const auto found = args->fwd.find(code); found != args->fwd.end())
            want = found->second;
    }
    m_magnifier->setForward(want);
    const market::ChartStore* store = m_feed ? m_feed->store() : nullptr;
    m_magnifier->setStore(store,
                          store ? futureTimesOf(*store, m_driver->settings().showFuture, m_tf) : std::vector<qint64>());
}

void ChartWorkspace::followHeat()
{
    if (!m_heat)
        return;
    const indicators::ChartSettings& settings = m_driver->settings();
    const auto& me = m_services.session.me();
    HeatWants wants;
    if (m_instrument)
        wants.instrument = m_instrument->canonical;
    wants.tf = m_tf;
    // The heat is shown only when the setting is on and the session has the orderbook feature.
    wants.shown = settings.heatmap && me && me->hasFeature(QStringLiteral("orderbook"));
    wants.threshold = settings.heatThreshold;
    wants.opacity = settings.heatOpacity;
    // Without a feed, the heat link gets a null store.
    m_heat->follow(wants, m_feed ? m_feed->store() : nullptr);
}

void ChartWorkspace::askPanes(const view::PaneAsk& ask)
{
    // Collapsed panes are a setting of the time frame; pins and the forced fit stay with the page.
    m_driver->setPaneRequests(ask.pinned, ask.force);
    // Both lists are sorted so the comparison ignores order. For example, {b, a} equals [a, b].
    QStringList collapsed(ask.collapsed.begin(), ask.collapsed.end());
    collapsed.sort();
    QStringList before = m_driver->settings().oscCollapsed;
    before.sort();
    if (collapsed != before) {
        indicators::ChartSettings settings = m_driver->settings();
        settings.oscCollapsed = collapsed;
        // The collapsed panes are saved only when they differ, so pins alone cause no settings
        // write.
        editSettings(settings);
    }
    followLegend();
}

void ChartWorkspace::showVisibility(const QStringList& codes, bool visible)
{
    // Visibility is changed for the listed codes on the current time frame only.
    editSettings(indicators::withVisibility(m_driver->settings(), codes, visible, m_tf));
}

void ChartWorkspace::measureForwardErrors()
{
    const market::ChartStore* store = m_feed ? m_feed->store() : nullptr;
    const std::optional<market::SecondsRange> range = m_errorRange->range();
    QHash<QString, std::vector<indicators::LeadError>> errors;
    if (store && range) {
        // Errors are measured only with both a store and a range. Otherwise the map is empty and
        // clears the panel's errors.
        errors = panel::forwardErrorsInView(*store, m_driver->indicators(), m_driver->settings().forward,
                                            m_driver->forwardAccess(), *range);
    }
    // The panel rebuilds its rows on every new model: only a real change reaches it.
    if (errors == m_panel->model().forwardErrors)
        return;
    m_panel->setForwardErrors(errors);
    // The magnifier gets the same errors as the panel.
    m_magnifier->setErrors(errors);
}

void ChartWorkspace::applyPanelShown()
{
    m_panel->setVisible(m_prefs->prefs().panel);
}

void ChartWorkspace::open(const market::Instrument& instrument, market::TimeFrame tf)
{
    // Same means the same instrument and time frame with a feed already made. Then only the replay
    // is reopened.
    const bool same = m_instrument && m_instrument->canonical == instrument.canonical && m_tf == tf && m_feed;
    if (!same)
        m_viewKeeper->saveNow(); // the view being left is kept before the next one is shown
    // A new instrument gets a new coverage watcher, and the archive mark and refusal flag start
    // over.
    if (!m_coverage || m_coverage->instrument() != instrument.canonical) {
        // Another instrument's coverage is never shown: the watcher goes with it.
        m_replay->setCoverage(std::nullopt);
        m_coverage = std::make_unique<market::CoverageWatcher>(m_services.client, instrument.canonical,
                                                               [this](const market::Coverage& coverage) {
                                                                   m_replay->setCoverage(coverage);
                                                                   updateLoader();
                                                               });
        m_archiveSeqSeen = 0;
        m_refusalSeen = false;
    }
    m_instrument = instrument;
    m_tf = tf;
    // This runs even for the same chart, before the early return.
    m_replay->open(instrument.canonical, instrument.historyFromMs, tf); // another chart ends the replay
    if (same)
        return;
    // The exchange row only for a zone this system knows and that is not the user's own.
    const std::optional<QString> exchangeZone =
        instrument.displayTz ? view::exchangeZoneToShow(*instrument.displayTz, m_userZone) : std::nullopt;
    m_driver->controller().setExchangeZone(exchangeZone);
    m_status->tracker().setZones(m_userZone, exchangeZone.value_or(QString()));
    // The driver gets the frame and price decimals before the settings for the new pair are
    // applied.
    m_driver->setFrame(tf, instrument.priceDecimals);
    m_panel->setTimeFrame(tf);
    refreshSettings(); // the legend follows the new settings there
    refreshPanelContext();
    // The feed is made once and reused for every later instrument.
    if (!m_feed)
        m_feed = std::make_unique<market::ChartDataFeed>(
            m_services.client, [this](const market::StoreChange& change) { showFeed(change); });
    updateLoader();
    // A whole change makes the driver set every series after the loader is rebuilt.
    showFeed(ChartDriver::wholeChange());
}

void ChartWorkspace::updateLoader()
{
    // Nothing is loaded before the first open.
    if (!m_feed || !m_instrument)
        return;
    market::LoaderArgs args;
    args.instrument = m_instrument->canonical;
    args.historyFromMs = m_instrument->historyFromMs;
    args.tf = m_tf;
    args.replayAt = m_replayAt;
    if (m_replayAt && m_replay->controller().playing())
        args.playFuture = replay::playFutureLength(m_viewFutureBars, m_tf);
    args.codes = m_driver->loaderCodes();
    args.showFuture = m_driver->settings().showFuture;
    const bool magnifying = m_magnifier && m_magnifier->code();
    // An open magnifier forces its own fan in place of the setting.
    args.fan = magnifying ? ChartMagnifierLink::kOpenFan : m_driver->settings().fan;
    args.fwd = m_magnifier ? m_magnifier->extendedWants(*m_driver) : m_driver->forwardWants();
    if (m_forecastOpen) {
        // The forecast tab's cards show the chosen leads of every item, whatever its switches.
        QStringList codes;
        for (const indicators::ChartIndicator& item : forecastItems())
            codes << item.code;
        const market::ForwardWants extra =
            indicators::forwardWants(m_driver->settings().forward, m_driver->forwardAccess(), codes);
        for (const auto& [code, want] : extra)
            args.fwd.try_emplace(code, want);
    }
    if (m_coverage)
        args.coverage = m_coverage->coverage();
    // The feed gets the whole argument set each time.
    m_feed->set(args);
}

void ChartWorkspace::showFeed(const market::StoreChange& change)
{
    showStore(change);
    emit dataChanged();
}

void ChartWorkspace::showStore(const market::StoreChange& change)
{
    // The feed is read without a check, so every caller must have one.
    const market::ChartStore* store = m_feed->store();
    const market::LoaderState& state = m_feed->state();
    // Whoever reads the store on the chart's reports has the new one before the chart.
    if (m_legend)
        m_legend->setStore(store, store ? m_feed->formingBar() : std::nullopt);
    // The magnifier takes the new store before the driver, like the legend.
    feedMagnifier();
    m_driver->setStore(store, change);
    m_driver->setForming(store ? m_feed->formingBar() : std::nullopt);
    // The heat follows with the new store after the driver has it.
    followHeat();
    // A live poll changes the forming bar only; the errors follow merged lines and the range.
    if (change.whole || change.forward || !change.codes.empty())
        measureForwardErrors();
    // The status tracker takes the loader state before followArchive and the replay link read it.
    m_status->tracker().setLoader(state, store);
    followArchive();
    m_replay->followLoader(state, store);
    // The archive start is read from the tracker's inputs after setLoader has updated them.
    m_replay->setArchiveLoadStart(m_status->tracker().inputs().archiveStartMs);
    m_status->chip()->raise(); // over a chart that was just rebuilt
    if (store && !store->bars.empty() && m_instrument)
        m_closures->follow(m_instrument->canonical, store->bars.front().time);
    drawing::SceneMarks marks;
    marks.replay = m_replayAt.has_value();
    marks.closures = m_closures->closures();
    if (state.history.edge)
        marks.edgeSec = market::secondsFromMs(*state.history.edge);
    m_driver->setSceneMarks(marks);
    if (!store) {
        // An error screen only once loading has stopped. Otherwise the loading screen.
        if (state.error && !state.loading)
            m_state->showError(*state.error);
        else
            m_state->showLoading();
        return;
    }
    // Empty bars count as empty only after loading. While still loading, the content stays shown.
    if (store->bars.empty() && !state.loading) {
        m_state->showEmpty();
        return;
    }
    m_state->showContent();
    showForwardFocus();
    const QHash<QString, double> lastValues = panel::lastValues(*store);
    // Last values go to the panel only when they differ, since it rebuilds on each new model.
    if (lastValues != m_panel->model().lastValues)
        m_panel->setLastValues(lastValues);
}

void ChartWorkspace::followArchive()
{
    const market::LoaderState& state = m_feed->state();
    const bool refused = state.refused.has_value();
    // Grown only when the archive sequence passes the highest seen. A new refusal only on a change
    // from not refused to refused.
    const bool grown = state.archiveSeq > m_archiveSeqSeen;
    const bool newRefusal = refused && !m_refusalSeen;
    // The mark never goes back. For example, with 5 seen and a state of 3, it stays 5 and nothing
    // is grown.
    m_archiveSeqSeen = std::max(m_archiveSeqSeen, state.archiveSeq);
    m_refusalSeen = refused;
    // Coverage is asked again only after the archive grew or a new refusal.
    if (m_coverage && (grown || newRefusal))
        m_coverage->refresh();
}

void ChartWorkspace::applyView()
{
    // No view is applied before an instrument is open.
    if (!m_instrument)
        return;
    m_driver->controller().setView(
        m_viewKeeper->inputs(m_instrument->canonical, m_tf, m_driver->settings().futureBand));
}

} // namespace talvo::chart
