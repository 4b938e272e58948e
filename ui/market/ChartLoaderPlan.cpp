// The chart loader's planning: extra codes, fills, older pages and older archive days, and the
// request senders (straight or through the archive).

#include "ui/market/ChartLoader.h"
#include "ui/market/FillPlan.h"
#include "ui/market/ForwardMerge.h"
#include "ui/market/ForwardSyntax.h"
#include "ui/market/QuietScope.h"
#include "ui/market/StoreMerge.h"

#include <limits>
#include <set>

namespace talvo::market {

namespace {

// The lowest qint64, used as the open lower end of a chain's range: page and older chains serve
// every second before the bar they extend.
constexpr qint64 kEarliest = std::numeric_limits<qint64>::min();
// The highest qint64: the codes chain serves from the window start onward, and from here on when
// the store has no window start.
constexpr qint64 kLatest = std::numeric_limits<qint64>::max();

// Builds a key from everything the window load of these codes depends on, so that a change in any
// of them gives a new key; plan then drops the old chain through retain and starts a new one.
// Example: epoch 2, asOf 5000, codes rsi and ema, showFuture off, fan 0 and a future length of 0
// give "codes|2|5000|ema,rsi|0|0|0".
QString codesKey(int epoch, qint64 asOf, const std::vector<LoaderCode>& codes, const LoaderArgs& args,
                 const ForwardWants& wants)
{
    QStringList names;
    for (const LoaderCode& code : codes)
        names << code.code;
    // Sorting makes the key independent of the order the codes come in, so the same set never
    // starts a second chain.
    names.sort();
    QString key = QStringLiteral("codes|%1|%2|%3|%4|%5|%6")
                      .arg(epoch)
                      .arg(asOf)
                      .arg(names.join(u','))
                      .arg(args.showFuture ? 1 : 0)
                      .arg(args.fan)
                      .arg(futureLengthOf(args));
    // The forward signature is appended only when some of these codes want forward lines; without
    // any, the key keeps its six fields.
    if (!wants.empty())
        key += u'|' + forwardSetSignature(wants);
    return key;
}

// Keeps just the wants of the given codes; codes without a want are skipped, so the result may be
// empty.
ForwardWants restrictTo(const ForwardWants& wants, const std::vector<LoaderCode>& codes)
{
    ForwardWants out;
    for (const LoaderCode& code : codes) {
        if (auto it = wants.find(code.code); it != wants.end())
            out.insert(*it);
    }
    return out;
}

} // namespace

// Without the archive the plain sender is returned. Otherwise each request is copied with its
// archive flag set and sent through m_archive under this attempt and purpose. Once the loader is
// gone the sender returns at once and done is never called.
IndicatorSender ChartLoader::indicatorSender(const ChainAttempt& attempt, bool archive, ArchivePurpose purpose)
{
    net::ServiceClient& client = m_client;
    if (!archive)
        return directIndicatorSender(client);
    return [this, alive = std::weak_ptr<bool>(m_alive), &client, attempt,
            purpose](const IndicatorsRequest& request, net::AbortSignal, MarketCallback<IndicatorBatch> done) {
        if (alive.expired())
            return;
        IndicatorsRequest archived = request;
        archived.archive = true;
        m_archive.send<IndicatorBatch>(
            purpose, attempt,
            [&client, archived](net::AbortSignal signal, MarketCallback<IndicatorBatch> cb) {
                fetchIndicators(client, archived, std::move(signal), std::move(cb));
            },
            std::move(done));
    };
}

// A request not marked archive is fetched at once with the attempt's signal; an archive one goes
// through m_archive, which hands the fetch the signal it should use.
void ChartLoader::fetchCandlesVia(const ChainAttempt& attempt, CandlesRequest request, ArchivePurpose purpose,
                                  MarketCallback<CandleBatch> done)
{
    net::ServiceClient& client = m_client;
    if (!request.archive) {
        fetchCandles(client, request, attempt.signal(), std::move(done));
        return;
    }
    m_archive.send<CandleBatch>(
        purpose, attempt,
        [&client, request](net::AbortSignal signal, MarketCallback<CandleBatch> cb) {
            fetchCandles(client, request, std::move(signal), std::move(cb));
        },
        std::move(done));
}

// Fills whose chain the queue no longer holds, having ended or been dropped, are forgotten first,
// so that planFills sees only the fills still running.
void ChartLoader::plan()
{
    for (auto it = m_fills.begin(); it != m_fills.end();)
        it = m_queue.has(it->first) ? std::next(it) : m_fills.erase(it);
    // With no store or no instrument nothing but the current window can be served; every other
    // chain is dropped.
    if (!m_state.store || !m_args.instrument) {
        m_queue.retain([](const QString& key) { return key == QLatin1String("current"); });
        m_fills.clear();
        return;
    }
    const ForwardWants wants = visibleWants(m_args);
    // reconcileForward reports whether it changed the store's forward state, which readers learn
    // through the forward flag.
    if (reconcileForward(*m_state.store, wants))
        m_state.change.forward = true;
    const ChartStore& store = *m_state.store;

    // codesChain stays empty when no code needs its window loaded.
    const std::vector<LoaderCode> codes = codesNeedingWindow(store, m_args);
    const QString codesChain =
        codes.empty() ? QString() : codesKey(store.epoch, store.asOf, codes, m_args, restrictTo(wants, codes));
    const FillPlan fills = planFills(store, m_args, m_fills);
    const std::optional<qint64> first = firstBarMs();
    // Built as loadHistory builds it, from the epoch and the millisecond before the first bar, so
    // a page still under way keeps its chain; a page for an earlier first bar no longer matches
    // and is dropped.
    const QString pageKey = first ? QStringLiteral("page|%1|%2").arg(store.epoch).arg(*first - 1) : QString();
    // An older load in flight keeps its chain through m_older; once m_older is reset, the next
    // plan drops that chain.
    const QString olderKey =
        m_older ? QStringLiteral("older|%1|%2").arg(m_older->epoch).arg(m_older->edgeMs) : QString();

    // The current window's chain is always kept. Page and older chains are only kept here, never
    // started; loadHistory and loadOlder start them.
    std::set<QString> wanted{QStringLiteral("current")};
    for (const QString& key : {codesChain, pageKey, olderKey}) {
        if (!key.isEmpty())
            wanted.insert(key);
    }
    wanted.insert(fills.keptKeys.begin(), fills.keptKeys.end());
    // Every chain outside the wanted set stops, for example a codes chain for an old asOf; m_fills
    // is then cut to the same set.
    m_queue.retain([&wanted](const QString& key) { return wanted.count(key) > 0; });
    for (auto it = m_fills.begin(); it != m_fills.end();)
        it = wanted.count(it->first) ? std::next(it) : m_fills.erase(it);

    if (!codesChain.isEmpty() && !m_queue.has(codesChain))
        runCodes(codesChain, codes);
    // Each new fill is recorded before it runs, so the next plan passes it to planFills as
    // running.
    for (const FillJob& job : fills.newJobs) {
        m_fills[job.key] = job;
        runFill(job);
    }
}

// Loads the window of m_windowCount points at the store's asOf for codes that lack it, always
// through the plain sender. The generation and asOf are captured, so a result that comes back
// after a new load or a moved asOf ends its chain without touching the store.
void ChartLoader::runCodes(const QString& key, std::vector<LoaderCode> codes)
{
    const ChartStore& store = *m_state.store;
    IndicatorAsk ask;
    ask.instrument = *m_args.instrument;
    ask.tf = m_args.tf;
    ask.codes = codes;
    ask.count = m_windowCount;
    ask.atMs = store.asOf;
    ask.showFuture = m_args.showFuture;
    ask.fan = m_args.fan;
    ask.futureLen = futureLengthOf(m_args);
    ask.forward = restrictTo(visibleWants(m_args), codes);
    ask.archive = isArchiveReplay(); // the window's older points are the archive's
    const int generation = m_generation;
    const WindowLoad load{codes, m_args.showFuture, m_args.fan, ask.futureLen, ask.forward};
    const auto alive = std::weak_ptr<bool>(m_alive);
    ChainOptions options;
    options.range = ChainRange{store.windowStart.value_or(kLatest), kLatest};
    m_queue.run(
        key,
        [this, alive, ask, load, generation](const ChainAttempt& attempt) {
            fetchIndicatorBatches(
                directIndicatorSender(m_client), ask, attempt.signal(),
                [this, alive, attempt, ask, load, generation](const MarketResult<std::vector<IndicatorBatch>>& r) {
                    // An aborted attempt or a destroyed loader neither succeeds nor fails; the
                    // result is dropped.
                    if (alive.expired() || attempt.aborted())
                        return;
                    // The error goes to the queue through attempt.fail, and the queue decides what
                    // follows.
                    if (!r.ok())
                        return attempt.fail(*r.error);
                    // The queue's report and the merge's go out as one.
                    QuietScope quiet(m_quiet, [this] { report(); });
                    // The chain ends before the staleness check, so a stale answer still closes
                    // its chain instead of leaving it to run again.
                    attempt.succeed();
                    if (generation != m_generation || !m_state.store || m_state.store->asOf != *ask.atMs)
                        return;
                    ChartStore& store = *m_state.store;
                    // The visible wants may have changed since the request left, so the forward
                    // state is made to match them again before the merge.
                    if (reconcileForward(store, visibleWants(m_args)))
                        m_state.change.forward = true;
                    mergeExtraCodes(store, *r.value, load, &m_state.change);
                    storeChanged();
                });
        },
        std::move(options));
}

// Loads the points of one planned fill and merges them into the store. A result counts as stale
// when the generation or the store's epoch differs from the job's; it then ends its chain and is
// dropped.
void ChartLoader::runFill(const FillJob& job)
{
    IndicatorAsk ask;
    ask.instrument = *m_args.instrument;
    ask.tf = m_args.tf;
    ask.codes = job.codes;
    ask.count = job.count;
    ask.endMs = job.endMs;
    ask.forward = job.fwd;
    ask.archive = isArchiveReplay();
    const int generation = m_generation;
    const TimeFrame tf = m_args.tf;
    const auto alive = std::weak_ptr<bool>(m_alive);
    ChainOptions options;
    options.range = ChainRange{job.from, job.to};
    m_queue.run(
        job.key,
        [this, alive, ask, job, generation, tf](const ChainAttempt& attempt) {
            fetchIndicatorBatches(
                directIndicatorSender(m_client), ask, attempt.signal(),
                [this, alive, attempt, job, generation, tf](const MarketResult<std::vector<IndicatorBatch>>& r) {
                    if (alive.expired() || attempt.aborted())
                        return;
                    if (!r.ok())
                        return attempt.fail(*r.error);
                    // The queue's report and the merge's go out as one.
                    QuietScope quiet(m_quiet, [this] { report(); });
                    attempt.succeed();
                    if (generation != m_generation || !m_state.store || m_state.store->epoch != job.epoch)
                        return;
                    mergeFill(*m_state.store, job, *r.value, tf, &m_state.change);
                    storeChanged();
                });
        },
        std::move(options));
}

// Nothing happens after dispose, without a store, instrument or bars, or once the history of this
// epoch is done.
void ChartLoader::loadHistory()
{
    if (m_disposed || !m_state.store || !m_args.instrument || !firstBarMs() || m_doneEpoch == epoch())
        return;
    // The first bar already reaches the start of history, so the history of this epoch is marked
    // done.
    if (*firstBarMs() <= m_args.historyFromMs) {
        m_doneEpoch = epoch();
        report();
        return;
    }
    // At the archive edge paging stops; only loadOlder moves past it.
    if (m_edgeEpoch == epoch())
        return;
    const qint64 endMs = *firstBarMs() - 1;
    const QString key = QStringLiteral("page|%1|%2").arg(epoch()).arg(endMs);
    // A page already under way for this edge is poked instead of started a second time.
    if (m_queue.has(key)) {
        m_queue.poke(std::nullopt, key);
        return;
    }
    runPage(key, endMs);
}

// Fetches kWindowCount candles ending just before the first bar and puts them in front. The first
// bar's time, in seconds, is captured: a page merges only while the generation, the epoch and that
// first bar are all unchanged, since otherwise it would go in front of a different bar.
void ChartLoader::runPage(const QString& key, qint64 endMs)
{
    const int generation = m_generation;
    const int pageEpoch = epoch();
    const qint64 firstTime = m_state.store->bars.front().time;
    const CandlesRequest request{*m_args.instrument, m_args.tf, kWindowCount, std::nullopt, endMs, false};
    const auto alive = std::weak_ptr<bool>(m_alive);
    ChainOptions options;
    options.range = ChainRange{kEarliest, firstTime};
    m_queue.run(
        key,
        [this, alive, request, generation, pageEpoch, firstTime](const ChainAttempt& attempt) {
            fetchCandles(m_client, request, attempt.signal(),
                         [this, alive, attempt, generation, pageEpoch, firstTime](const MarketResult<CandleBatch>& r) {
                             if (alive.expired() || attempt.aborted())
                                 return;
                             if (!r.ok())
                                 return attempt.fail(*r.error);
                             QuietScope quiet(m_quiet, [this] { report(); });
                             attempt.succeed();
                             if (generation != m_generation || epoch() != pageEpoch || m_state.store->bars.empty() ||
                                 m_state.store->bars.front().time != firstTime)
                                 return;
                             const CandleBatch& page = *r.value;
                             // A short page means the service has nothing older. The history is
                             // then either done or at the archive edge, and the page is still put
                             // in front either way.
                             if (int(page.bars.size()) < kWindowCount) {
                                 // The oldest bar of the page, or the first bar when the page is
                                 // empty, in milliseconds, since bar times are seconds.
                                 const qint64 startMs = (page.bars.empty() ? firstTime : page.bars.front().time) * 1000;
                                 // The archive edge needs something older in the archive: without
                                 // a database boundary below the first bar the history is done.
                                 if (!m_args.coverage || startMs - periodMs(m_args.tf) < m_args.historyFromMs ||
                                     !olderThanDatabase(&*m_args.coverage, startMs - 1))
                                     m_doneEpoch = pageEpoch;
                                 else
                                     m_edgeEpoch = pageEpoch;
                             }
                             prependPage(*m_state.store, page, &m_state.change);
                             storeChanged();
                         });
        },
        std::move(options));
}

// Acts only at the archive edge of the current epoch, with coverage known. A refusal left by an
// earlier older load is cleared, so this try reports afresh.
void ChartLoader::loadOlder()
{
    if (m_disposed || !m_state.store || !m_args.instrument || !m_args.coverage || !firstBarMs() ||
        m_edgeEpoch != epoch())
        return;
    const qint64 edgeMs = *firstBarMs();
    const qint64 startMs = olderLoadStart(edgeMs, m_args.coverage->maxDays, m_args.historyFromMs);
    if (m_state.refused && m_state.refused->purpose == ArchivePurpose::Older)
        m_state.refused.reset();
    // olderLoadStart never goes below historyFromMs, so a start at or past the edge means no day
    // is left to load; the history is done.
    if (startMs >= edgeMs) {
        m_doneEpoch = epoch();
        m_edgeEpoch.reset();
        report();
        return;
    }
    const QString key = QStringLiteral("older|%1|%2").arg(epoch()).arg(edgeMs);
    if (m_queue.has(key)) {
        m_queue.poke(std::nullopt, key);
        report();
        return;
    }
    // m_older is recorded before the run, which lets plan keep the older chain and lets the result
    // tell whether it is still the load in flight.
    m_older = OlderLoad{epoch(), edgeMs};
    runOlder(key, startMs, edgeMs);
    report();
}

// Asks the archive for the daily candles of the days from startMs up to the edge, as counted by
// daysInRange. The candles themselves are not merged here: on success the edge is left and
// loadHistory pages the days now in the archive.
void ChartLoader::runOlder(const QString& key, qint64 startMs, qint64 edgeMs)
{
    const int generation = m_generation;
    const OlderLoad load = *m_older;
    const CandlesRequest request{*m_args.instrument, TimeFrame::D1, int(daysInRange(startMs, edgeMs)),
                                 std::nullopt,       edgeMs - 1,    true};
    const auto alive = std::weak_ptr<bool>(m_alive);
    ChainOptions options;
    options.range = ChainRange{kEarliest, edgeMs / 1000};
    m_queue.run(
        key,
        [this, alive, request, generation, load](const ChainAttempt& attempt) {
            fetchCandlesVia(attempt, request, ArchivePurpose::Older,
                            [this, alive, attempt, generation, load](const MarketResult<CandleBatch>& r) {
                                if (alive.expired() || attempt.aborted())
                                    return;
                                if (!r.ok()) {
                                    // The archive refused a load this large. The refusal is
                                    // reported and the chain ends as succeeded, so it is not tried
                                    // again; m_older is cleared only while it is still this load.
                                    if (archiveTooLargeOf(*r.error) && generation == m_generation) {
                                        if (m_older == load)
                                            m_older.reset();
                                        m_state.refused = Refusal{ArchivePurpose::Older, *r.error};
                                        attempt.succeed();
                                        report();
                                        return;
                                    }
                                    return attempt.fail(*r.error);
                                }
                                attempt.succeed();
                                // A result from an earlier generation, or for a load that has
                                // since been replaced, only ends its chain.
                                if (generation != m_generation || m_older != load)
                                    return;
                                m_older.reset();
                                if (m_edgeEpoch == load.epoch)
                                    m_edgeEpoch.reset();
                                if (epoch() == load.epoch)
                                    loadHistory();
                                report();
                            });
        },
        std::move(options));
}

// New coverage can reopen a finished history or end a wait at the archive edge. more holds when
// another period fits above the start of history and the database boundary lies below the first
// bar.
void ChartLoader::coverageChanged(const std::optional<Coverage>& previous)
{
    if (!m_state.store || !firstBarMs() || !m_args.coverage)
        return;
    const qint64 firstMs = *firstBarMs();
    const Coverage& coverage = *m_args.coverage;
    const bool more =
        firstMs - periodMs(m_args.tf) >= m_args.historyFromMs && olderThanDatabase(&coverage, firstMs - 1);
    // Only coverage arriving for the first time reopens a history marked done, turning it into an
    // archive edge.
    if (!previous && m_doneEpoch == epoch() && more) {
        m_doneEpoch.reset();
        m_edgeEpoch = epoch();
    }
    const bool olderUnderWay = m_older && m_older->epoch == epoch();
    // At the edge, with no older load of this epoch under way, a millisecond before the first bar
    // that is replayable now lets paging go on without an older load.
    if (m_edgeEpoch == epoch() && !olderUnderWay && replayableAtOnce(&coverage, m_timers.nowMs(), firstMs - 1)) {
        m_edgeEpoch.reset();
        loadHistory();
    }
    report();
}

} // namespace talvo::market
