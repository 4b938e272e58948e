/*
 * Links the replay controller to its bar, banner, keys and the two archive cards. The constructor
 * wires requests from the bar, banner and cards to the controller or to outgoing signals, relays
 * the controller's minute and playing changes, and starts a tick on each live minute. The
 * workspace pushes state in through open, setCoverage, followLoader, setArchiveLoadStart and
 * setVisibleFrom. Each setter stores its piece and re-derives the bar and/or the cards. The
 * controller pulls the same plan, time frame, history start and newest bar through the context
 * lambda, so it sees the fields as last set here.
 */
#include "ui/chart/ChartReplayLink.h"

#include "ui/chart/panel/ChartPrefs.h"
#include "ui/chart/replay/ArchiveCards.h"
#include "ui/chart/replay/ReplayBar.h"
#include "ui/chart/replay/ReplayKeys.h"
#include "ui/chart/replay/ReplayTimeline.h"
#include "ui/chart/status/ChartStatus.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/ZoneTime.h"
#include "ui/net/Features.h"
#include "ui/net/RateLimitCountdown.h"
#include "ui/net/Session.h"
#include "ui/widgets/LiveText.h"

#include <QSlider>

namespace talvo::chart {

ChartReplayLink::ChartReplayLink(frame::FrameServices& services, panel::ChartPrefsStore& prefs, QWidget* chartHost,
                                 QWidget* scope, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_prefs(prefs)
    , m_controller(new replay::ReplayController(
          services.timers, [this] { return context(); }, this))
    , m_bar(new replay::ReplayBar())
    , m_banner(new replay::ReplayBanner())
    , m_edgeCard(new replay::ArchiveEdgeCard(chartHost))
    , m_replayCard(new replay::ReplayArchiveCard(chartHost))
    , m_keys(new replay::ReplayKeys(*m_controller, scope, this))
    , m_zone(i18n::systemZoneName())
{
    // The keys move the bar's timeline slider, and a pointer release on it is passed on to the
    // bar.
    m_keys->setTimeline(m_bar->timeline()->slider());
    m_keys->setOnPointerRelease([this] { m_bar->pointerReleased(); });
    m_controller->setSpeed(m_prefs.prefs().speed);

    connect(m_controller, &replay::ReplayController::seeking, this, &ChartReplayLink::seeking);
    // Each minute change updates the banner in this link's zone and the bar before the workspace
    // hears of it.
    connect(m_controller, &replay::ReplayController::minuteChanged, this, [this](std::optional<qint64> minute) {
        m_banner->setMinute(minute, m_zone);
        refreshBar();
        emit minuteChanged(minute);
    });
    connect(m_controller, &replay::ReplayController::playingChanged, this, [this](bool playing) {
        refreshBar();
        emit playingChanged(playing);
    });

    connect(m_bar, &replay::ReplayBar::seekRequested, m_controller, &replay::ReplayController::seek);
    // Now is read from the same timers clock that the minute tick uses.
    connect(m_bar, &replay::ReplayBar::seekToNowRequested, this,
            [this] { m_controller->seek(m_services.timers.nowMs(), false); });
    connect(m_bar, &replay::ReplayBar::stepRequested, m_controller, &replay::ReplayController::step);
    connect(m_bar, &replay::ReplayBar::holdRequested, this,
            [this](int direction, int candles) { m_controller->startHold(direction, candles); });
    connect(m_bar, &replay::ReplayBar::playToggled, m_controller, &replay::ReplayController::togglePlay);
    connect(m_bar, &replay::ReplayBar::liveRequested, m_controller, &replay::ReplayController::backToLive);
    // A chosen speed goes to the prefs only; the prefs' changed handler below then sets it on the
    // controller and refreshes the bar.
    connect(m_bar, &replay::ReplayBar::speedChosen, &m_prefs, &panel::ChartPrefsStore::setSpeed);
    connect(m_bar, &replay::ReplayBar::comparePlansRequested, this, &ChartReplayLink::comparePlansRequested);
    connect(m_banner, &replay::ReplayBanner::liveRequested, m_controller, &replay::ReplayController::backToLive);
    connect(m_edgeCard, &replay::ArchiveEdgeCard::loadOlderRequested, this, &ChartReplayLink::loadOlderRequested);
    connect(m_replayCard, &replay::ReplayArchiveCard::retryRequested, this, &ChartReplayLink::reloadRequested);
    connect(m_replayCard, &replay::ReplayArchiveCard::backToLiveRequested, m_controller,
            &replay::ReplayController::backToLive);
    connect(&m_prefs, &panel::ChartPrefsStore::changed, this, [this] {
        m_controller->setSpeed(m_prefs.prefs().speed);
        refreshBar();
    });
    // A session change can change whether replay is allowed and the plan name on the bar.
    connect(&services.session, &net::Session::changed, this, &ChartReplayLink::refreshBar);
    // A rate-limit pause starting or ending changes whether the controller waits.
    connect(&services.countdown, &net::RateLimitCountdown::changed, this, &ChartReplayLink::refreshWaiting);
    widgets::onLocaleChange(m_edgeCard, [this] { refreshCards(); });
    armMinuteTick();
    refreshBar();
}

ChartReplayLink::~ChartReplayLink()
{
    m_services.timers.cancel(m_minuteTimer);
    // Only a bar or banner that was never placed, and so has no parent, is deleted here; the
    // QPointer is null if it is already gone.
    if (m_bar && !m_bar->parent())
        delete m_bar.data();
    if (m_banner && !m_banner->parent())
        delete m_banner.data();
}

replay::ReplayBar* ChartReplayLink::bar() const
{
    return m_bar.data();
}

replay::ReplayBanner* ChartReplayLink::banner() const
{
    return m_banner.data();
}

replay::ReplayContext ChartReplayLink::context() const
{
    replay::ReplayContext context;
    const std::optional<net::CurrentUser>& me = m_services.session.me();
    // Replay needs a signed-in user with the history feature; signed out, historyDays is none as
    // well.
    context.allowed = me && me->hasFeature(net::features::kHistory);
    context.historyDays = me ? me->historyDays : std::nullopt;
    context.tf = m_tf;
    context.historyFromMs = m_historyFromMs;
    context.newestBarStart = m_newestBar;
    return context;
}

void ChartReplayLink::open(const QString& canonical, qint64 historyFromMs, market::TimeFrame tf)
{
    // The first open always counts as a change, since m_canonical starts empty.
    const bool changed = m_canonical != canonical || m_tf != tf;
    m_canonical = canonical;
    m_historyFromMs = historyFromMs;
    m_tf = tf;
    if (changed) {
        // A new instrument or time frame ends any replay and drops the old series' edge and newest
        // bar; the history start is updated either way.
        m_controller->backToLive();
        m_lastEdge.reset();
        m_newestBar.reset();
    }
    refreshBar();
}

void ChartReplayLink::setCoverage(const std::optional<market::Coverage>& coverage)
{
    m_coverage = coverage;
    refreshBar();
    refreshCards();
}

void ChartReplayLink::followLoader(const market::LoaderState& state, const market::ChartStore* store)
{
    // Bar times are seconds, so a bar at 60 s gives 60000 ms; a null or empty store gives none.
    m_newestBar = store && !store->bars.empty() ? std::optional<qint64>(store->bars.back().time * 1000) : std::nullopt;
    m_busy = state.busy;
    // atEdge follows the current report, while m_lastEdge keeps the last edge seen even after
    // reports without one.
    m_atEdge = state.history.edge.has_value();
    if (state.history.edge)
        m_lastEdge = state.history.edge;
    // The controller is told only when a refusal first appears, and only for a replay refusal;
    // repeats in later reports are ignored.
    const bool newRefusal = state.refused && !m_refused;
    m_refused = state.refused;
    if (newRefusal && m_refused->purpose == market::ArchivePurpose::Replay)
        m_controller->refused();
    m_load = state.archive;
    refreshWaiting();
    refreshCards();
}

void ChartReplayLink::setArchiveLoadStart(std::optional<qint64> startMs)
{
    // An unchanged start skips the card update.
    if (startMs == m_loadStartMs)
        return;
    m_loadStartMs = startMs;
    refreshCards();
}

void ChartReplayLink::setVisibleFrom(qint64 fromMs)
{
    if (m_visibleFrom == fromMs)
        return;
    m_visibleFrom = fromMs;
    refreshCards();
}

void ChartReplayLink::refreshWaiting()
{
    // Playback waits while the loader is busy, an archive load is under way, or a rate-limit pause
    // has seconds left.
    m_controller->setWaiting(m_busy || m_load.has_value() || m_services.countdown.seconds() > 0);
}

void ChartReplayLink::refreshBar()
{
    const replay::ReplayContext now = context();
    replay::ReplayBarState state;
    state.allowed = now.allowed;
    state.minute = m_controller->minute();
    state.playing = m_controller->playing();
    state.limits = m_controller->limits();
    state.periodMs = market::periodMs(m_tf);
    // Marks are set only when coverage is known and replay is allowed; otherwise the state keeps
    // its default.
    if (m_coverage && now.allowed)
        state.marks = replay::replayMarks(*m_coverage, state.limits, m_services.timers.nowMs());
    state.zone = m_zone;
    state.speed = m_prefs.prefs().speed;
    const std::optional<net::CurrentUser>& me = m_services.session.me();
    state.planName = me ? me->plan : std::nullopt;
    m_bar->setState(state);
}

void ChartReplayLink::refreshCards()
{
    replay::ArchiveView view;
    view.coverageKnown = m_coverage.has_value();
    view.edge = m_lastEdge;
    view.atEdge = m_atEdge;
    view.visibleFrom = m_visibleFrom;
    view.periodMs = market::periodMs(m_tf);
    view.load = m_load;
    // Computed only at refresh time: nothing here re-checks when the delay passes, so it turns
    // true on a later refresh.
    view.loadShown =
        m_load && m_loadStartMs && m_services.timers.nowMs() - *m_loadStartMs >= status::kArchiveShownAfterMs;
    view.refused = m_refused;
    replay::ArchiveFacts facts;
    // Until the coverage is known, the cards are given 31 days.
    facts.maxDays = m_coverage ? m_coverage->maxDays : 31;
    facts.historyFromMs = m_historyFromMs;
    facts.zone = m_zone;
    facts.replayMinute = m_controller->minute();
    m_edgeCard->update(view, facts);
    m_replayCard->update(view, facts);
}

// The live minute moves the timeline's end and the time button once a minute.
void ChartReplayLink::armMinuteTick()
{
    const qint64 now = m_services.timers.nowMs();
    // Aims at the next minute boundary: 25 s into a minute, the timer fires 35 s later.
    const qint64 next = replay::minuteStart(now) + replay::kMinuteMs;
    m_minuteTimer = m_services.timers.once(next - now, [this] {
        // Zeroed before re-arming, so the destructor never cancels a timer that has already fired;
        // the re-arm then stores the new id.
        m_minuteTimer = 0;
        refreshBar();
        armMinuteTick();
    });
}

} // namespace talvo::chart
