/*
 * Wires the chart page together and opens the chosen instrument. The constructor builds the top
 * bar, the page state and the tab stack around the workspace, connects them, and then asks for the
 * instrument list. When the list arrives, applyLocation chooses the instrument and time frame from
 * the address, else from the device store, else the list's first and M15; open then records the
 * choice, stores it and opens the workspace. pick itself opens nothing: it rewrites the address,
 * and routeChanged applies an address once the list is known. followForecast runs again on every
 * change of data, prefs, session, replay or tab.
 */
#include "ui/chart/ChartPage.h"

#include "ui/chart/ChartDriver.h"
#include "ui/chart/ChartReplayLink.h"
#include "ui/chart/ChartStatusLink.h"
#include "ui/chart/ChartWorkspace.h"
#include "ui/chart/forecast/EvaluationView.h"
#include "ui/chart/forecast/ForecastView.h"
#include "ui/chart/panel/ChartPrefs.h"
#include "ui/chart/top/ChartTopBar.h"
#include "ui/chart/top/InstrumentPicker.h"
#include "ui/chart/top/LastPriceLabel.h"
#include "ui/chart/top/ModeBadge.h"
#include "ui/chart/top/SlashKey.h"
#include "ui/core/LocalStore.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/Router.h"
#include "ui/market/MarketApi.h"
#include "ui/net/ServiceClient.h"
#include "ui/net/Session.h"
#include "ui/widgets/Centred.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/PageState.h"
#include "ui/widgets/ThemeManager.h"

#include <QLabel>
#include <QStackedWidget>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace talvo::chart {

ChartPage::ChartPage(frame::FrameServices& services, indicators::UserStores& stores, const frame::Location& location,
                     QWidget* parent)
    : frame::Page(parent)
    , m_services(services)
    , m_topBar(new top::ChartTopBar(this))
    , m_state(new widgets::PageState(services.countdown, services.network, this))
    , m_tabStack(new QStackedWidget(this))
    , m_forecastView(new forecast::ForecastView(services.theme, this))
    , m_workspace(new ChartWorkspace(services, stores, this))
    , m_location(location)
{
    panel::ChartPrefsStore& prefs = m_workspace->prefs();
    setObjectName(QStringLiteral("chartPage"));
    // The panel toggle and the prefs stay in step both ways: a click stores the choice, and any
    // prefs change, from anywhere, is read back into the bar.
    m_topBar->setPanelShown(prefs.prefs().panel);
    connect(m_topBar, &top::ChartTopBar::panelToggled, this, [&prefs](bool shown) { prefs.setPanel(shown); });
    connect(&prefs, &panel::ChartPrefsStore::changed, m_topBar,
            [this, &prefs] { m_topBar->setPanelShown(prefs.prefs().panel); });
    top::openPickerOnSlash(this, m_topBar->picker());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_state);
    m_state->setSkeletonLines(5);
    m_state->setEmptyText(widgets::catalogText(QStringLiteral("chart.noInstruments")),
                          widgets::catalogText(QStringLiteral("chart.noInstrumentsText")));
    // The plan comes through a lambda rather than a value, so each read sees the current user's
    // plan, or none when signed out.
    m_state->setLockedText(widgets::catalogText(QStringLiteral("chart.notInPlan")),
                           widgets::catalogText(QStringLiteral("chart.notInPlanText")), [this] {
                               const auto& me = m_services.session.me();
                               return me ? me->plan : std::nullopt;
                           });
    // A retry reruns the whole load, which first aborts any request still in flight.
    m_state->setRetryAction([this] { loadInstruments(); });
    connect(m_state, &widgets::PageState::comparePlansRequested, this,
            [this] { m_services.router.navigate(frame::routes::kPricing); });
    // The workspace goes in first, so it starts as the stack's current widget, matching the
    // initial Chart value of m_tab.
    m_tabStack->addWidget(m_workspace);
    m_tabStack->addWidget(m_forecastView);
    m_state->setContent(m_tabStack);

    // A pick from the picker keeps the current time frame.
    connect(m_topBar->picker(), &top::InstrumentPicker::picked, this,
            [this](const QString& canonical) { pick(canonical, m_tf); });
    // A time frame chosen before any instrument is open is dropped.
    connect(m_topBar, &top::ChartTopBar::timeFramePicked, this, [this](market::TimeFrame tf) {
        if (m_instrument)
            pick(*m_instrument, tf);
    });
    connect(m_topBar->tabs(), &top::ChartTabs::selected, this, &ChartPage::selectTab);
    // The chart's status bar stands with the workspace and with the instrument list's error box.
    connect(m_state, &widgets::PageState::screenChanged, this, [this](widgets::PageScreen screen) {
        m_workspace->status().setShown(screen == widgets::PageScreen::Content || screen == widgets::PageScreen::Error);
    });
    // The last-price label is handed the store and forming bar again after each data change.
    connect(m_workspace, &ChartWorkspace::dataChanged, this,
            [this] { m_topBar->lastPrice()->setStore(m_workspace->store(), m_workspace->forming()); });
    connect(m_workspace, &ChartWorkspace::replayChanged, m_topBar->badge(),
            [this](std::optional<qint64> atMs) { m_topBar->badge()->setReplaying(atMs.has_value()); });

    // The forecast and evaluation tabs follow the chart's data, settings and replay.
    connect(m_workspace, &ChartWorkspace::dataChanged, this, &ChartPage::followForecast);
    connect(m_workspace, &ChartWorkspace::forecastInputsChanged, this, &ChartPage::followForecast);
    connect(m_workspace, &ChartWorkspace::replayChanged, this, &ChartPage::followForecast);
    connect(&m_workspace->replay(), &ChartReplayLink::playingChanged, this, &ChartPage::followForecast);
    connect(&services.session, &net::Session::changed, this, &ChartPage::followForecast);
    connect(&prefs, &panel::ChartPrefsStore::changed, this, &ChartPage::followForecast);
    // The chosen then/now rows go into the prefs only; the prefs' changed signal then runs
    // followForecast, which hands the value back through inputs.thenNow.
    connect(m_forecastView, &forecast::ForecastView::thenNowChosen, this,
            [&prefs](int rows) { prefs.setThenNow(rows); });
    connect(m_forecastView, &forecast::ForecastView::comparePlansRequested, this,
            [this] { m_services.router.navigate(frame::routes::kPricing); });
    // Runs last, so the retry action and every connection exist before the first result arrives.
    loadInstruments();
}

ChartPage::~ChartPage()
{
    // The fetch's callbacks capture this, so a request still in flight is aborted together with
    // the page.
    if (m_instrumentsRequest)
        m_instrumentsRequest->abort();
}

QWidget* ChartPage::topBarContent()
{
    return m_topBar;
}

void ChartPage::selectTab(top::ChartTab tab)
{
    m_tab = tab;
    m_topBar->tabs()->setCurrent(tab);
    // The workspace is told the forecast is open only for the Forecast tab; Evaluation counts as
    // closed.
    m_workspace->setForecastOpen(tab == top::ChartTab::Forecast);
    switch (tab) {
    case top::ChartTab::Chart: m_tabStack->setCurrentWidget(m_workspace); break;
    case top::ChartTab::Forecast: m_tabStack->setCurrentWidget(m_forecastView); break;
    case top::ChartTab::Evaluation:
        // Made on first use and kept, so its results survive a visit to the other tabs.
        if (!m_evaluationView) {
            m_evaluationView =
                new forecast::EvaluationView(m_services.client, m_services.timers, m_services.theme, this);
            m_tabStack->addWidget(m_evaluationView);
            connect(m_evaluationView, &forecast::EvaluationView::timeFramePicked, this, [this](market::TimeFrame tf) {
                if (m_instrument)
                    pick(*m_instrument, tf);
            });
            connect(m_evaluationView, &forecast::EvaluationView::comparePlansRequested, this,
                    [this] { m_services.router.navigate(frame::routes::kPricing); });
        }
        m_tabStack->setCurrentWidget(m_evaluationView);
        break;
    }
    // Runs after the switch so both views learn the new tab. The forecast view gets inputs only
    // while current and otherwise drops the store, and the evaluation view's selected flag flips.
    followForecast();
}

void ChartPage::followForecast()
{
    const auto& me = m_services.session.me();
    const ChartDriver& driver = m_workspace->driver();
    // Read once and shared by both views, so both see the same indicator list.
    const QList<indicators::ChartIndicator> items = m_workspace->forecastItems();
    const std::optional<QString> plan = me ? me->plan : std::nullopt;
    if (m_tab == top::ChartTab::Forecast) {
        forecast::ForecastViewInputs inputs;
        inputs.access = driver.forwardAccess();
        inputs.plan = plan;
        inputs.items = items;
        inputs.store = m_workspace->store();
        inputs.prefs = driver.settings().forward;
        inputs.zone = m_workspace->userZone();
        // Widened before multiplying; if minutesOf gives 15, tfSec is 900.
        inputs.tfSec = qint64(market::minutesOf(m_tf)) * 60;
        inputs.showFuture = driver.settings().showFuture;
        inputs.thenNow = m_workspace->prefs().prefs().thenNow;
        m_forecastView->setInputs(inputs);
    } else {
        m_forecastView->forgetStore(); // it follows the store only while its tab is shown
    }
    // Once made, the evaluation view keeps getting inputs on every tab, with selected false when
    // it is not shown.
    if (m_evaluationView) {
        forecast::EvaluationViewInputs inputs;
        inputs.access = driver.forwardAccess();
        inputs.plan = plan;
        inputs.selected = m_tab == top::ChartTab::Evaluation;
        inputs.instrument = m_instrument;
        inputs.tf = m_tf;
        inputs.items = items;
        inputs.replayMinuteMs = m_workspace->replayAt();
        inputs.playing = m_workspace->replay().controller().playing();
        const widgets::DesignTokens& tokens = m_services.theme.tokens();
        std::copy(tokens.series.begin(), tokens.series.end(), inputs.series.begin());
        m_evaluationView->setInputs(inputs);
    }
}

void ChartPage::setReplayMinute(std::optional<qint64> atMs)
{
    m_workspace->setReplay(atMs);
}

std::optional<qint64> ChartPage::replayMinute() const
{
    return m_workspace->replayAt();
}

void ChartPage::pick(const QString& canonical, market::TimeFrame tf)
{
    m_workspace->replay().controller().backToLive(); // a pick goes back to the live chart
    // The canonical is percent-encoded, so a space in it becomes %20; the time frame goes in as
    // its text form.
    m_services.router.navigate(
        frame::Location{frame::routes::kChart,
                        QStringLiteral("i=%1&tf=%2")
                            .arg(QString::fromLatin1(QUrl::toPercentEncoding(canonical)), market::timeFrameText(tf)),
                        {}},
        true); // a pick replaces the address rather than adding a step to go back through
}

canvas::ChartCanvas* ChartPage::canvas() const
{
    return m_workspace->canvas();
}

void ChartPage::loadInstruments()
{
    m_state->showLoading();
    // A load already in flight is aborted and replaced, so only the newest request's callback can
    // land.
    if (m_instrumentsRequest)
        m_instrumentsRequest->abort();
    m_instrumentsRequest.emplace();
    // The pause after a 429 shows in the error box (with no retry) while it holds the request;
    // when it ends, the list is asked again by itself.
    const net::PauseWait waitOutPause{[this](const net::RequestError& error) { showInstrumentsFailure(error); },
                                      [this] { m_state->showLoading(); }};
    market::fetchInstruments(m_services.client, m_instrumentsRequest->signal(), waitOutPause,
                             [this](const market::MarketResult<std::vector<market::Instrument>>& result) {
                                 // Cleared first, so neither the destructor nor the next load
                                 // aborts a finished request.
                                 m_instrumentsRequest.reset();
                                 if (!result.ok()) {
                                     // A failed result with no error is shown as a bad body for
                                     // the instruments request.
                                     showInstrumentsFailure(result.error.value_or(
                                         net::RequestError::badBody(QStringLiteral("instruments"))));
                                     return;
                                 }
                                 m_instruments = *result.value;
                                 // The picker is given the list even when it is empty.
                                 m_topBar->picker()->setInstruments(m_instruments);
                                 // An empty list stops here, because applyLocation reads the
                                 // list's first entry.
                                 if (m_instruments.empty()) {
                                     m_state->showEmpty();
                                     return;
                                 }
                                 // Uses m_location, so an address that arrived through
                                 // routeChanged during the load is the one applied.
                                 applyLocation(m_location);
                             });
}

void ChartPage::showInstrumentsFailure(const net::RequestError& error)
{
    m_state->showFailure(error); // the locked screen for a 403
}

void ChartPage::routeChanged(const frame::RouteMatch&, const frame::Location& location)
{
    // Kept even before the list arrives; the load applies it once it lands.
    m_location = location;
    if (!m_instruments.empty())
        applyLocation(location);
}

void ChartPage::applyLocation(const frame::Location& location)
{
    const auto known = [this](const QString& canonical) {
        return std::any_of(m_instruments.cbegin(), m_instruments.cend(),
                           [&canonical](const market::Instrument& i) { return i.canonical == canonical; });
    };
    // The address wins over the stored choice even when it names nothing known: a link to an
    // unknown instrument opens the list's first, not whatever was open last.
    QString canonical = location.queryValue(QStringLiteral("i"));
    // An address with no i falls back to the stored choice; a stored value that is not a string
    // reads as empty and then fails known.
    if (canonical.isEmpty())
        canonical = m_services.store.json(kStoredInstrumentKey).toString();
    // front() is reached only with a non-empty list, since both callers check that first.
    if (!known(canonical))
        canonical = m_instruments.front().canonical;
    const market::TimeFrame stored =
        market::timeFrameOr(m_services.store.json(kStoredTimeFrameKey).toString(), market::TimeFrame::M15);
    // tf from the address, else the stored one, else M15. With no tf in the address and nothing
    // stored, the result is M15.
    const market::TimeFrame tf = market::timeFrameOr(location.queryValue(QStringLiteral("tf")), stored);
    open(canonical, tf);
}

void ChartPage::open(const QString& canonical, market::TimeFrame tf)
{
    m_instrument = canonical;
    m_tf = tf;
    // The choice is stored before the lookup below, so it is kept even when the guard returns.
    m_services.store.setJson(kStoredInstrumentKey, canonical);
    m_services.store.setJson(kStoredTimeFrameKey, market::timeFrameText(tf));
    m_topBar->picker()->setCurrent(canonical);
    m_topBar->setTimeFrame(tf);

    const auto chosen = std::find_if(m_instruments.cbegin(), m_instruments.cend(),
                                     [&canonical](const market::Instrument& i) { return i.canonical == canonical; });
    // Guard for a canonical not in the list; applyLocation only passes known ones.
    if (chosen == m_instruments.cend())
        return;
    m_topBar->lastPrice()->setPriceDecimals(chosen->priceDecimals);
    // Content is shown before the workspace opens, so the page leaves its loading or error screen
    // first.
    m_state->showContent();
    m_workspace->open(*chosen, tf);
    // The views get the new instrument and time frame straight away, without waiting for the
    // workspace's signals.
    followForecast();
}

} // namespace talvo::chart
