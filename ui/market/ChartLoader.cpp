/*
 * Loads the chart's current window, candles plus indicator batches, for one instrument and time
 * frame, and builds the store from them. Loads run through a keyed queue, and archive loads are
 * counted in m_archive. Every outcome lands in m_state and goes to onState through report().
 * m_generation grows on each open and dispose, and callbacks compare it so that answers for a
 * previous instrument, or after disposal, leave the state alone. While m_quiet is above 0,
 * report() only marks a report as due; every QuietScope here is given report() as its closing
 * call.
 */
#include "ui/market/ChartLoader.h"

#include "ui/market/FillPlan.h"
#include "ui/market/ForwardMerge.h"
#include "ui/market/ForwardSyntax.h"
#include "ui/market/QuietScope.h"
#include "ui/market/StoreMerge.h"
#include "ui/net/RateLimitGate.h"

namespace talvo::market {

namespace {

const QString kCurrent = QStringLiteral("current");

} // namespace

ChartLoader::ChartLoader(net::ServiceClient& client, std::function<void(const LoaderState&)> onState)
    : m_client(client)
    , m_timers(client.timers())
    , m_onState(std::move(onState))
    , m_archive([this] { report(); })
    , m_queue(client.timers(), &client.gate(), [this] { report(); })
{
}

ChartLoader::~ChartLoader()
{
    *m_alive = false;
    m_disposed = true;
    m_timers.cancel(m_planTimer);
}

void ChartLoader::set(LoaderArgs args)
{
    if (m_disposed)
        return;
    QuietScope quiet(m_quiet, [this] { report(); });
    // opens is true on the first set and on any change of instrument or time frame, and it
    // rebuilds everything; every other change takes one of the lighter paths below.
    const bool opens = !m_hasArgs || args.instrument != m_args.instrument || args.tf != m_args.tf;
    // The old replay state and coverage are read before m_args is replaced, because the
    // comparisons below need both values.
    const bool wasArchiveReplay = isArchiveReplay();
    const std::optional<qint64> oldReplay = m_args.replayAt;
    const std::optional<Coverage> oldCoverage = m_args.coverage;
    m_args = std::move(args);
    m_hasArgs = true;
    if (opens) {
        open();
        return;
    }
    if (!sameCoverage(oldCoverage, m_args.coverage))
        coverageChanged(oldCoverage);
    // A new replay minute, or a switch between archive and database replay, reloads the window at
    // once and plans with no delay; any other change only reschedules the plan.
    if (oldReplay != m_args.replayAt || wasArchiveReplay != isArchiveReplay()) {
        m_timers.cancel(m_planTimer);
        m_planTimer = 0;
        loadCurrent();
        plan();
        return;
    }
    schedulePlan();
}

void ChartLoader::open()
{
    // Bumping the generation makes every callback from the old instrument's loads return early.
    ++m_generation;
    m_timers.cancel(m_planTimer);
    m_planTimer = 0;
    m_queue.clear();
    m_archive.clear();
    m_fills.clear();
    m_doneEpoch.reset();
    m_edgeEpoch.reset();
    m_older.reset();
    m_state.store.reset();
    m_state.change.whole = true;
    m_state.loading = true;
    m_state.error.reset();
    m_state.busy = false;
    m_state.refused.reset();
    loadCurrent();
    plan();
}

bool ChartLoader::isArchiveReplay() const
{
    // A replay counts as archive when its minute is older than the database's coverage; without
    // coverage nothing counts as archive.
    return m_args.replayAt && m_args.coverage && olderThanDatabase(&*m_args.coverage, *m_args.replayAt);
}

std::optional<qint64> ChartLoader::firstBarMs() const
{
    if (!m_state.store || m_state.store->bars.empty())
        return std::nullopt;
    // Bar times are in seconds, so multiplying by 1000 gives milliseconds.
    return m_state.store->bars.front().time * 1000;
}

void ChartLoader::loadCurrent()
{
    if (!m_args.instrument)
        return;
    QuietScope quiet(m_quiet, [this] { report(); });
    const bool archive = isArchiveReplay();
    // In an archive replay the window shrinks to the number of candles that fit the coverage's
    // maxDays for this frame; otherwise it is kWindowCount.
    m_windowCount =
        archive ? candlesFittingArchiveLoad(m_args.coverage->maxDays, m_args.tf, kWindowCount) : kWindowCount;
    m_state.busy = true;
    // A replay refusal is cleared when a new window load starts, so it does not linger over the
    // new attempt.
    if (m_state.refused && m_state.refused->purpose == ArchivePurpose::Replay)
        m_state.refused.reset();
    const int generation = m_generation;
    ChainOptions options;
    options.replace = true;
    options.onError = [this, generation](const net::RequestError& error) {
        // An error from a load that belongs to an earlier generation is ignored.
        if (generation != m_generation)
            return;
        m_state.error = error;
        m_state.loading = false;
        m_state.busy = false;
        report();
    };
    m_queue.run(
        kCurrent, [this](const ChainAttempt& attempt) { runCurrent(attempt); }, std::move(options));
}

void ChartLoader::runCurrent(const ChainAttempt& attempt)
{
    using Steps = core::AsyncSteps<net::RequestError>;
    const int generation = m_generation;
    const bool archive = isArchiveReplay();
    // The args and window count are copied, so a later set() cannot change what this attempt asks
    // for.
    const LoaderArgs args = m_args;
    const int count = m_windowCount;
    IndicatorAsk ask;
    ask.instrument = *args.instrument;
    ask.tf = args.tf;
    ask.codes = args.codes;
    ask.count = count;
    ask.showFuture = args.showFuture;
    ask.fan = args.fan;
    ask.futureLen = futureLengthOf(args);
    ask.forward = visibleWants(args);
    ask.archive = archive;
    const CandlesRequest candles{*args.instrument, args.tf, count, args.replayAt, std::nullopt, archive};
    const IndicatorSender sendIndicators = indicatorSender(attempt, archive, ArchivePurpose::Replay);

    // What the steps found, for the store built at the end.
    struct Window {
        std::optional<CandleBatch> candles;
        std::optional<std::vector<IndicatorBatch>> batches;
    };
    // The window is shared between the steps and the final callback, which outlive this call.
    const auto window = std::make_shared<Window>();

    const Steps::Step fetchWindowCandles = [this, attempt, candles, window](const Steps::Done& done) {
        fetchCandlesVia(attempt, candles, ArchivePurpose::Replay, [window, done](const MarketResult<CandleBatch>& c) {
            if (!c.ok())
                return done(c.error);
            window->candles = *c.value;
            done();
        });
    };
    // The indicators as of `atMs`, or as of the candles' own minute without one.
    const auto fetchIndicatorsAt = [attempt, ask, sendIndicators, window](std::optional<qint64> atMs) {
        return Steps::Step([attempt, ask, sendIndicators, window, atMs](const Steps::Done& done) {
            IndicatorAsk at = ask;
            // Without an explicit minute the indicators use the candles' asOf; the sequence
            // fetches the candles first, so they are already set.
            at.atMs = atMs ? *atMs : window->candles->asOf;
            fetchIndicatorBatches(sendIndicators, at, attempt.signal(),
                                  [window, done](const MarketResult<std::vector<IndicatorBatch>>& i) {
                                      if (!i.ok())
                                          return done(i.error);
                                      window->batches = *i.value;
                                      done();
                                  });
        });
    };

    Steps::Step load;
    if (!args.replayAt) {
        load = Steps::sequence({fetchWindowCandles, fetchIndicatorsAt(std::nullopt)});
    } else {
        // A replay asks the candles and the indicators of the replayed minute at the same time;
        // indicators of another minute than the candles' are asked again for the candles' one.
        const Steps::Step matchCandlesMinute = [fetchIndicatorsAt, window](const Steps::Done& done) {
            // This step runs only after the parallel pair succeeded, so both the candles and the
            // batches are set.
            const qint64 asOf = window->candles->asOf;
            const bool agree = std::all_of(window->batches->begin(), window->batches->end(),
                                           [asOf](const IndicatorBatch& b) { return b.asOf == asOf; });
            if (agree)
                return done();
            fetchIndicatorsAt(asOf)(done);
        };
        // The last millisecond of the replayed minute: a replay at 10:37:20.500 asks for
        // indicators as of 10:37:59.999.
        const qint64 replayMinuteEndMs = periodStartMs(TimeFrame::M1, *args.replayAt) + 59999;
        load = Steps::sequence(
            {Steps::parallel({fetchWindowCandles, fetchIndicatorsAt(replayMinuteEndMs)}), matchCandlesMinute});
    }
    // Scrubbing the timeline must not start an archive load for every position.
    if (archive && !args.playFuture)
        load = Steps::sequence({Steps::delay(m_timers, kArchiveScrubDelayMs), load});

    const Steps::Cancel cancel =
        m_currentSteps.run(load, [this, attempt, generation, window](const Steps::Error& error) {
            if (error)
                return currentFailed(attempt, generation, *error);
            finishCurrent(attempt, generation, *window->candles, *window->batches);
        });
    // Aborting the attempt cancels whichever step is running, including the scrub delay.
    attempt.signal().onAbort(cancel);
}

void ChartLoader::currentFailed(const ChainAttempt& attempt, int generation, const net::RequestError& error)
{
    // For the current generation, an archive that is too large becomes a refusal rather than an
    // error, and the attempt is marked succeeded instead of failed.
    if (archiveTooLargeOf(error) && generation == m_generation) {
        m_state.loading = false;
        m_state.busy = false;
        m_state.refused = Refusal{ArchivePurpose::Replay, error};
        attempt.succeed();
        report();
        return;
    }
    attempt.fail(error);
}

void ChartLoader::finishCurrent(const ChainAttempt& attempt, int generation, const CandleBatch& candles,
                                const std::vector<IndicatorBatch>& batches)
{
    // An aborted attempt leaves the state untouched.
    if (attempt.aborted())
        return;
    // A stale generation still marks the attempt succeeded, but its result is discarded.
    if (generation != m_generation) {
        attempt.succeed();
        return;
    }
    QuietScope quiet(m_quiet, [this] { report(); });               // the queue's report and the merge's go out as one
    // The previous store is moved out so buildCurrentStore can merge the new window into it;
    // m_state.store stays empty until setStore.
    std::optional<ChartStore> previous = std::move(m_state.store); // set again below
    m_state.store.reset();
    const ForwardWants wants = visibleWants(m_args);
    // reconcileForward brings the old store's forward data in line with the visible wants, and any
    // change is flagged for the listener.
    if (previous && reconcileForward(*previous, wants))
        m_state.change.forward = true;
    const WindowLoad load{m_args.codes, m_args.showFuture, m_args.fan, futureLengthOf(m_args), wants};
    ChartStore store =
        buildCurrentStore(std::move(previous), chartStoreKey(m_args.instrument.value_or(QString()), m_args.tf), candles,
                          batches, load, &m_state.change);
    m_state.lastOkAt = m_timers.nowMs();
    m_state.error.reset();
    m_state.loading = false;
    m_state.busy = false;
    attempt.succeed();
    setStore(std::move(store));
}

void ChartLoader::refresh()
{
    if (m_disposed)
        return;
    QuietScope quiet(m_quiet, [this] { report(); });
    loadCurrent();
}

void ChartLoader::poke(qint64 fromS, qint64 toS)
{
    if (!m_disposed)
        m_queue.poke(ChainRange{fromS, toS});
}

void ChartLoader::dispose()
{
    if (m_disposed)
        return;
    // dispose bumps the generation as well, so callbacks still in flight discard their results.
    ++m_generation;
    m_disposed = true;
    m_timers.cancel(m_planTimer);
    m_planTimer = 0;
    m_queue.clear();
}

void ChartLoader::setStore(ChartStore store)
{
    m_state.store = std::move(store);
    storeChanged();
}

void ChartLoader::storeChanged()
{
    QuietScope quiet(m_quiet, [this] { report(); });
    plan();
}

void ChartLoader::schedulePlan()
{
    // Each call pushes the plan kPlanDelayMs later, so a burst of set() calls leads to a single
    // plan.
    m_timers.cancel(m_planTimer);
    const auto alive = std::weak_ptr<bool>(m_alive);
    m_planTimer = m_timers.once(kPlanDelayMs, [this, alive] {
        if (alive.expired() || m_disposed)
            return;
        m_planTimer = 0;
        QuietScope quiet(m_quiet, [this] { report(); });
        plan();
    });
}

void ChartLoader::report()
{
    if (m_disposed || !m_onState)
        return;
    if (m_quiet > 0) {
        m_reportDue = true;
        return;
    }
    m_reportDue = false;
    const int storeEpoch = epoch();
    bool pageRunning = false;
    for (const QString& key : m_queue.keys()) {
        // History counts as loading while any page chain is not parked.
        if (key.startsWith(QLatin1String("page|")) && m_queue.stateOf(key) != ChainState::Parked)
            pageRunning = true;
    }
    m_state.history.loading = pageRunning;
    // done and edge hold only for the store epoch at which they were recorded, so a later change
    // of the store makes them lapse.
    m_state.history.done = m_state.store && m_doneEpoch == storeEpoch;
    m_state.history.edge = m_state.store && m_edgeEpoch == storeEpoch ? firstBarMs() : std::optional<qint64>();
    // Trouble is gathered from every chain except the current window, whose failures go to error
    // instead.
    m_state.trouble = m_queue.trouble([](const QString& key) { return key != kCurrent; });
    m_state.archive = m_archive.progress();
    m_state.archiveSeq = m_archive.seq();
    m_onState(m_state);
    // change is cleared after each report, so each report carries only what changed since the one
    // before.
    m_state.change = {};
}

} // namespace talvo::market
