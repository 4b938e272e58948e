// The store's forward-line states: reconciling them with changed wants, splicing a current
// window's lines, merging fills on both sides of the window start, refusing states that hold
// leads the want does not, and the fill plan that follows the forward cover.

#include "ui/market/FillPlan.h"
#include "ui/market/ForwardMerge.h"
#include "ui/market/StoreMerge.h"

#include <QTest>

using namespace talvo;
using namespace talvo::market;

namespace {

// The code whose state each test inspects. HULL-15min and DEMA-1a stand beside it to show that
// other codes are handled apart.
const QString kCode = QStringLiteral("FREQ-5min");

// Keeps the points in the order given, with no sorting, so the expected lines must be written in
// time order.
Series line(std::initializer_list<std::pair<qint64, double>> points)
{
    Series out;
    for (const auto& [t, v] : points)
        out.push_back({t, v});
    return out;
}

// Gives each lead a two-point line at times 10 and 20, valued at the lead number. Tests can then
// tell from the values whose line survived a merge.
ForwardState stateOf(ForwardAt at, std::vector<int> leads, std::vector<SecondsRange> cover = {},
                     std::optional<qint64> finalTime = {})
{
    ForwardState state;
    state.at = at;
    state.leads = leads;
    for (int lead : leads)
        state.lines[lead] = line({{10, double(lead)}, {20, double(lead)}});
    state.cover = std::move(cover);
    state.finalTime = finalTime;
    return state;
}

// Builds one series per lead, in the order of `leads`, and values each point at value + lead. For
// example, lead 1 with value 100 gives 101 at every time. finalTo is passed through unchanged.
ForwardLines answerOf(std::vector<int> leads, std::initializer_list<qint64> times, double value,
                      std::optional<qint64> finalTo)
{
    ForwardLines answer;
    answer.k = leads;
    for (int lead : leads) {
        Series points;
        for (qint64 t : times)
            points.push_back({t, value + lead});
        answer.lines.push_back(points);
    }
    answer.finalTo = finalTo;
    return answer;
}

// Lists the leads that still have a line, in the iteration order of `lines`. The reconcile rows
// write their expected leads in ascending order.
std::vector<int> heldLeads(const ForwardState& state)
{
    std::vector<int> leads;
    for (const auto& [lead, points] : state.lines)
        leads.push_back(lead);
    return leads;
}

// A store of bars at 10, 20, …, 10 × count with the window starting at `windowStart`.
ChartStore storeOfBars(int count, qint64 windowStart)
{
    ChartStore store;
    store.key = QStringLiteral("BINANCE:BTCUSDT|1m");
    for (int i = 1; i <= count; ++i) {
        store.bars.push_back({i * 10, 1, 2, 0.5, 1.5, false});
        store.volume.push_back({i * 10, 1, true});
    }
    store.windowStart = windowStart;
    store.asOf = 1'000'000;
    return store;
}

} // namespace

// These declarations let QTest data columns and QFETCH carry the non-Qt types used below.
Q_DECLARE_METATYPE(std::optional<ForwardState>)
Q_DECLARE_METATYPE(ForwardWant)
Q_DECLARE_METATYPE(ForwardAt)
Q_DECLARE_METATYPE(std::vector<SecondsRange>)
Q_DECLARE_METATYPE(std::optional<qint64>)

class ForwardMergeTest final : public QObject {
    Q_OBJECT

private slots:
    void reconcile_data()
    {
        QTest::addColumn<std::optional<ForwardState>>("before");
        QTest::addColumn<ForwardWant>("want");
        QTest::addColumn<ForwardAt>("at");
        QTest::addColumn<std::vector<int>>("lines"); // leads whose lines are held
        QTest::addColumn<std::vector<SecondsRange>>("cover");
        QTest::addColumn<std::optional<qint64>>("finalTime");
        // Cover shared by the rows that start from a held state.
        const std::vector<SecondsRange> cover{{10, 20}};
        // With no prior state, one is made under the wanted `at`, holding no lines, no cover and
        // no final time.
        QTest::newRow("a missing state starts empty")
            << std::optional<ForwardState>() << ForwardWant{ForwardAt::Target, {1, 2}} << ForwardAt::Target
            << std::vector<int>{} << std::vector<SecondsRange>{} << std::optional<qint64>();
        // A different `at` drops every line and the cover, but the final time of 15 carries over.
        QTest::newRow("another at starts empty but keeps the final time")
            << std::optional(stateOf(ForwardAt::Forecast, {1, 2}, cover, 15)) << ForwardWant{ForwardAt::Target, {1, 2}}
            << ForwardAt::Target << std::vector<int>{} << std::vector<SecondsRange>{} << std::optional<qint64>(15);
        // The same `at` and the same leads keep the state exactly as it was.
        QTest::newRow("the same leads leave it alone")
            << std::optional(stateOf(ForwardAt::Target, {1, 2}, cover, 15)) << ForwardWant{ForwardAt::Target, {1, 2}}
            << ForwardAt::Target << std::vector<int>{1, 2} << cover << std::optional<qint64>(15);
        // Lead 2's line is dropped. The cover stays because every lead still wanted has a line.
        QTest::newRow("fewer leads keep their lines and the cover")
            << std::optional(stateOf(ForwardAt::Target, {1, 2, 3}, cover)) << ForwardWant{ForwardAt::Target, {1, 3}}
            << ForwardAt::Target << std::vector<int>{1, 3} << cover << std::optional<qint64>();
        // Wanted lead 4 has no line, so the cover is emptied. Lead 2's line is kept, while lead 1,
        // no longer wanted, loses its line.
        QTest::newRow("a lead not held empties the cover")
            << std::optional(stateOf(ForwardAt::Forecast, {1, 2}, cover)) << ForwardWant{ForwardAt::Forecast, {2, 4}}
            << ForwardAt::Forecast << std::vector<int>{2} << std::vector<SecondsRange>{} << std::optional<qint64>();
    }

    void reconcile()
    {
        QFETCH(std::optional<ForwardState>, before);
        QFETCH(ForwardWant, want);
        QFETCH(ForwardAt, at);
        QFETCH(std::vector<int>, lines);
        QFETCH(std::vector<SecondsRange>, cover);
        QFETCH(std::optional<qint64>, finalTime);
        ChartStore store;
        store.fwd.emplace();
        if (before)
            store.fwd->emplace(kCode, *before);
        // A state for a code missing from the wants. Reconciling must leave it as it was.
        const ForwardState other = stateOf(ForwardAt::Target, {7}, {{1, 2}});
        store.fwd->emplace(QStringLiteral("HULL-15min"), other);

        // DEMA-1a is wanted with no leads, so no state may be created for it.
        reconcileForward(store, {{kCode, want}, {QStringLiteral("DEMA-1a"), ForwardWant{ForwardAt::Target, {}}}});
        const ForwardState& state = store.fwd->at(kCode);
        QCOMPARE(state.at, at);
        QCOMPARE(state.leads, want.leads);
        QCOMPARE(heldLeads(state), lines);
        QCOMPARE(state.cover, cover);
        QCOMPARE(state.finalTime, finalTime);
        QVERIFY(forwardStateMatches(store, kCode, want));
        // A code no longer wanted keeps its state; a want without leads makes none.
        QCOMPARE(store.fwd->at(QStringLiteral("HULL-15min")).cover, other.cover);
        QVERIFY(!store.fwd->count(QStringLiteral("DEMA-1a")));
    }

    // A match needs the wanted `at` and a line for every wanted lead. Extra held leads, such as 3
    // here, do not spoil it.
    void matchesOnlyEveryWantedLeadAtTheWantedAt()
    {
        ChartStore store;
        const ForwardWant want{ForwardAt::Target, {1, 2}};
        QVERIFY(!forwardStateMatches(store, kCode, want)); // no states at all
        store.fwd.emplace();
        store.fwd->emplace(kCode, stateOf(ForwardAt::Target, {1, 2, 3}));
        QVERIFY(forwardStateMatches(store, kCode, want));
        QVERIFY(!forwardStateMatches(store, kCode, ForwardWant{ForwardAt::Forecast, {1, 2}}));
        QVERIFY(!forwardStateMatches(store, kCode, ForwardWant{ForwardAt::Target, {1, 4}}));
    }

    // Merging at 20 keeps old points before 20 and replaces everything from 20 on with the answer.
    // The answer's point at 15 lies before the merge point and is dropped. The cover {10, 20}
    // grows to {10, 30}, and the final time takes the answer's finalTo of 20.
    void windowSplicesEveryLeadAtTheMergePoint()
    {
        ChartStore store;
        store.fwd.emplace();
        store.fwd->emplace(kCode, stateOf(ForwardAt::Target, {1, 2}, {{10, 20}}, 5));
        const ForwardWant want{ForwardAt::Target, {1, 2}};
        // Lead 2 is missing from the answer: its line counts as empty from the merge point on.
        mergeForwardWindow(store, kCode, want, answerOf({1}, {15, 20, 30}, 100, 20), 20, 20, 30);
        const ForwardState& state = store.fwd->at(kCode);
        QCOMPARE(state.lines.at(1), line({{10, 1}, {20, 101}, {30, 101}}));
        QCOMPARE(state.lines.at(2), line({{10, 2}}));
        QCOMPARE(state.cover, (std::vector<SecondsRange>{{10, 30}}));
        QCOMPARE(state.finalTime, std::optional<qint64>(20));

        // Without forward lines in the answer the final time stays.
        mergeForwardWindow(store, kCode, want, std::nullopt, 30, 30, 40);
        QCOMPARE(store.fwd->at(kCode).finalTime, std::optional<qint64>(20));
        QCOMPARE(store.fwd->at(kCode).lines.at(1), line({{10, 1}, {20, 101}}));
    }

    // The state holds lead 3, which the want lacks. forwardStateMatches would accept such a state,
    // yet both the window merge and the fill merge must leave its lines, cover and final time
    // untouched.
    void stateWithALeadOutsideTheWantIsLeftAlone()
    {
        ChartStore store;
        store.fwd.emplace();
        const ForwardState before = stateOf(ForwardAt::Target, {1, 2, 3}, {{10, 20}}, 5);
        store.fwd->emplace(kCode, before);
        const ForwardWant want{ForwardAt::Target, {1, 2}};
        mergeForwardWindow(store, kCode, want, answerOf({1, 2}, {30}, 100, 30), 30, 30, 30);
        mergeForwardFill(store, kCode, want, answerOf({1, 2}, {10}, 100, 30), 10, 10, 100);
        const ForwardState& state = store.fwd->at(kCode);
        QCOMPARE(state.lines.at(1), before.lines.at(1));
        QCOMPARE(state.cover, before.cover);
        QCOMPARE(state.finalTime, before.finalTime);
    }

    // The fill spans 10 to 40, with the window starting at 30. Before 30 the answer replaces the
    // old points: 10 becomes 101 and 20 is added. From 30 on, the old points at 30 and 40 keep
    // their value of 1, and only the new time 35 is added. The cover {30, 40} joins the fill to
    // give {10, 40}.
    void fillReplacesBeforeTheWindowAndOnlyAddsFromIt()
    {
        ChartStore store;
        store.fwd.emplace();
        ForwardState before = stateOf(ForwardAt::Forecast, {1});
        before.lines[1] = line({{10, 1}, {30, 1}, {40, 1}});
        before.cover = {{30, 40}};
        store.fwd->emplace(kCode, before);
        const ForwardWant want{ForwardAt::Forecast, {1}};
        mergeForwardFill(store, kCode, want, answerOf({1}, {10, 20, 30, 35, 40}, 100, 40), 10, 40, 30);
        const ForwardState& state = store.fwd->at(kCode);
        QCOMPARE(state.lines.at(1), line({{10, 101}, {20, 101}, {30, 1}, {35, 101}, {40, 1}}));
        QCOMPARE(state.cover, (std::vector<SecondsRange>{{10, 40}}));
        QCOMPARE(state.finalTime, std::optional<qint64>(40));

        // A fill for another `at` starts the state afresh.
        mergeForwardFill(store, kCode, ForwardWant{ForwardAt::Target, {1}}, answerOf({1}, {20}, 200, {}), 20, 20, 30);
        QCOMPARE(store.fwd->at(kCode).at, ForwardAt::Target);
        QCOMPARE(store.fwd->at(kCode).lines.at(1), line({{20, 201}}));
        QCOMPARE(store.fwd->at(kCode).cover, (std::vector<SecondsRange>{{20, 20}}));
    }

    // A fill of the store merges the forward lines of its codes with wants only, and the
    // current window records the want it satisfied.
    void storeMergesCarryTheForwardLines()
    {
        // Six bars at 10 to 60, with the window starting at 40, so the fill below lies wholly
        // before the window.
        ChartStore store = storeOfBars(6, 40);
        const LoaderCode code{kCode, 1, true, 5};
        const ForwardWant want{ForwardAt::Target, {1, 2}};
        IndicatorBatch batch;
        batch.times = {10, 20, 30};
        batch.codes[kCode].code = kCode;
        batch.codes[kCode].line = line({{10, 5}, {20, 5}, {30, 5}});
        batch.codes[kCode].fwd = answerOf({1, 2}, {10, 20, 30}, 100, 30);
        FillJob job;
        job.from = 10;
        job.to = 30;
        job.codes = {code};
        job.fwd = {{kCode, want}};
        // Because the job carries a want for kCode, the batch's forward lines are merged. The
        // forward cover and the code's own cover both become {10, 30}.
        mergeFill(store, job, {batch}, TimeFrame::M1);
        QCOMPARE(store.fwd->at(kCode).lines.at(2), line({{10, 102}, {20, 102}, {30, 102}}));
        QCOMPARE(store.fwd->at(kCode).cover, (std::vector<SecondsRange>{{10, 30}}));
        QCOMPARE(store.cover.at(kCode), (std::vector<SecondsRange>{{10, 30}}));

        // The bars at 40 to 70 form the current window, and lastOpen marks the bar at 70 as still
        // open.
        CandleBatch candles;
        for (qint64 t : {40, 50, 60, 70}) {
            candles.bars.push_back({t, 1, 2, 0.5, 1.5, false});
            candles.volume.push_back({t, 1, true});
        }
        candles.asOf = 2'000'000;
        candles.lastOpen = true;
        IndicatorBatch window;
        window.times = {40, 50, 60, 70};
        window.nReal = 4;
        window.codes[kCode].code = kCode;
        window.codes[kCode].line = line({{40, 6}, {50, 6}, {60, 6}, {70, 6}});
        // The forward answer's finalTo is 60, the last closed bar.
        window.codes[kCode].fwd = answerOf({1, 2}, {40, 50, 60, 70}, 300, 60);
        const QString key = store.key;
        // The store is moved in, and the built store keeps the earlier fill's forward lines next
        // to the window's.
        const ChartStore built = buildCurrentStore(std::move(store), key, candles, {window},
                                                   WindowLoad{{code}, true, 0, 5, {{kCode, want}}});
        QCOMPARE(built.loaded.at(kCode).fwd, std::optional(want));
        const ForwardState& state = built.fwd->at(kCode);
        // The front point comes from the earlier fill (10, 101) and the back point from the window
        // (70, 301). The two cover ranges stay separate.
        QCOMPARE(state.lines.at(1).front(), (SeriesPoint{10, 101}));
        QCOMPARE(state.lines.at(1).back(), (SeriesPoint{70, 301}));
        QCOMPARE(state.cover, (std::vector<SecondsRange>{{10, 30}, {40, 60}})); // up to the last closed bar
        QCOMPARE(state.finalTime, std::optional<qint64>(60));
    }

    // With a want, a fill covers what the code's and the forward cover both hold; a state that
    // lacks a wanted lead counts as covering nothing.
    void fillPlanFollowsTheForwardCover()
    {
        // Ten bars at 10 to 100, with the window starting at 80. The code covers 10 to 100 but the
        // forward state covers only 40 to 100, so only 10 to 30 is held by the code alone and must
        // be filled.
        ChartStore store = storeOfBars(10, 80);
        const LoaderCode code{kCode, 1, true, 5};
        store.cover[kCode] = {{10, 100}};
        // A loaded window with no forward want recorded.
        store.loaded[kCode] = LoadedWindow{store.asOf, false, 0, 0, std::nullopt};
        store.fwd.emplace();
        store.fwd->emplace(kCode, stateOf(ForwardAt::Target, {1, 2}, {{40, 100}}));
        LoaderArgs args;
        args.codes = {code};
        args.fwd = {{kCode, ForwardWant{ForwardAt::Target, {1, 2}}}};
        FillPlan plan = planFills(store, args, {});
        QCOMPARE(plan.newJobs.size(), size_t(1));
        QCOMPARE(plan.newJobs.front().from, qint64(10));
        QCOMPARE(plan.newJobs.front().to, qint64(30));
        QCOMPARE(plan.newJobs.front().fwd.at(kCode).leads, (std::vector<int>{1, 2}));

        // Lead 3 has no line in the state, so the forward cover counts as empty, and the missing
        // run is the whole 10 to 100.
        args.fwd[kCode].leads = {1, 2, 3};
        plan = planFills(store, args, {});
        QCOMPARE(plan.newJobs.size(), size_t(1));
        QCOMPARE(plan.newJobs.front().from, qint64(10));
        QCOMPARE(plan.newJobs.front().to, qint64(100)); // the whole run: it begins before the window start
    }
};

// Returns QTest::qExec's result, which is nonzero when any slot fails.
int runForwardMergeTests(int argc, char** argv)
{
    ForwardMergeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_forward_merge.moc"
