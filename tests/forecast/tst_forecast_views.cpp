// The forecast and evaluation views: the locked and empty notices, a forecast card from a store
// (its turns, the then-and-now table with errors and marks, its forward lines still loading),
// the choice of closed periods, and the evaluation view's time-frame choice, "All" with its
// status, a failed time frame with its retry, and a pick of another time frame.

#include "ForecastTests.h"
#include "tests/support/ScriptedTransport.h"
#include "ui/chart/forecast/EvaluationCard.h"
#include "ui/chart/forecast/EvaluationView.h"
#include "ui/chart/forecast/ForecastCard.h"
#include "ui/chart/forecast/ForecastView.h"
#include "ui/chart/forecast/SmallTable.h"
#include "ui/core/AppEvents.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/RateLimitGate.h"
#include "ui/net/ServiceClient.h"
#include "ui/widgets/LockedBox.h"
#include "ui/widgets/SegmentedControl.h"
#include "ui/widgets/StateBox.h"
#include "ui/widgets/ThemeManager.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace talvo;
using namespace talvo::forecast;

namespace {

// A whole multiple of kStep, so every point built from it falls on a 15-minute candle boundary.
constexpr qint64 kBase = 1'765'152'000; // 2025-12-08 00:00 UTC
// One 15m candle in seconds, used both as the spacing of every line and as the card's tfSec.
constexpr qint64 kStep = 900;

// The one prediction indicator both view tests show; the card and table texts the tests expect
// carry two decimals, as precision 2 asks.
indicators::ChartIndicator demaItem()
{
    indicators::ChartIndicator item;
    item.code = QStringLiteral("DEMA-1a");
    item.type = QStringLiteral("DEMA");
    item.name = QStringLiteral("DEMA 1a");
    item.colour = QColor(QStringLiteral("#4FC3F7"));
    item.precision = 2;
    item.predicts = true;
    item.period = 15;
    return item;
}

// Points lie kStep apart from `from`, and a NaN entry leaves no point at all rather than a missing
// value: line(kBase, {NAN, 11}) yields one point, at kBase + 900.
market::Series line(qint64 from, const std::vector<double>& values)
{
    market::Series out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (!std::isnan(values[i]))
            out.push_back(market::SeriesPoint{from + qint64(i) * kStep, values[i]});
    }
    return out;
}

// Four closed 15m periods of DEMA-1a, a prediction that tops at 14, and lead 1 drawn at the target.
market::ChartStore demaStore(bool withLines)
{
    market::ChartStore store;
    // nowTime is the start of the fourth candle, which is also where the current prediction
    // begins.
    store.nowTime = kBase + 3 * kStep;
    market::IndicatorSeries series;
    series.code = QStringLiteral("DEMA-1a");
    // Final values 10, 12, 11, 11 at kBase, +900, +1800 and +2700. The table's rows compare the
    // forecasts against these.
    series.line = line(kBase, {10, 12, 11, 11});
    // This is the value the card shows as its last text, "11.00".
    series.last = 11;
    market::FanLine current;
    // The prediction runs 11, 13, 14, 12 from nowTime. It tops at 14 two steps on, which is the
    // top the turns text marks. Its last point, kBase + 6·kStep, sets the chart's right edge.
    current.middle = line(kBase + 3 * kStep, {11, 13, 14, 12});
    series.current = current;
    store.ind[series.code] = series;
    // Without lines fwd stays empty, and the card reports its forward lines as still loading.
    if (withLines) {
        market::ForwardState state;
        state.leads = {1};
        // Lead 1 drawn at the target: 11 for +900, 13 for +1800, 11.5 for +2700. The NaN at kBase
        // leaves the oldest row with no forecast.
        state.lines[1] = line(kBase, {NAN, 11, 13, 11.5});
        // The cover and finalTime span the same four candles as the final line.
        state.cover = {market::SecondsRange{kBase, kBase + 3 * kStep}};
        state.finalTime = kBase + 3 * kStep;
        // fwd is an optional map, so it must be engaged before a code can be written into it.
        store.fwd.emplace();
        (*store.fwd)[series.code] = state;
    }
    return store;
}

// Picks lead 1 for DEMA-1a, the same lead the store's forward state carries. This gives the single
// lead column headed "+1".
indicators::ForwardPrefs leadOne()
{
    indicators::ForwardPrefs prefs;
    prefs.codes[QStringLiteral("DEMA-1a")] = indicators::CodeForwardPrefs{false, {1}};
    return prefs;
}

// Runs the real service client over a scripted transport, manual timers and an in-memory store.
// Requests are only answered by the test, and time moves only on advance(). The members are built
// in declaration order, which the initialisers rely on: gate needs timers, client needs every
// member before it, and theme needs store.
struct Pipeline {
    testing::ScriptedTransport transport;
    // The manual clock starts at kBase in milliseconds, so it agrees with the seconds used in the
    // stores.
    core::ManualTimers timers{kBase * 1000};
    core::MemoryLocalStore store;
    core::AppEvents events;
    net::RateLimitGate gate{timers};
    net::ServiceClient client{net::ServiceClientDeps{transport, timers, store, events, gate, net::BuildKind::Desktop,
                                                     QStringLiteral("http://127.0.0.1:8080/api/v1")}};
    widgets::ThemeManager theme{store};
};

} // namespace

class ForecastViewsTest final : public QObject {
    Q_OBJECT

private slots:
    // The compared texts are the English ones.
    void initTestCase() { i18n::setLocale(QStringLiteral("en")); }

    void forecastNotices()
    {
        Pipeline p;
        ForecastView view(p.theme);
        ForecastViewInputs inputs;
        // A plan with no lines access gives the locked notice, whose body names the plan.
        inputs.plan = QStringLiteral("Core");
        view.setInputs(inputs);
        QCOMPARE(view.notices()->screen(), ViewScreen::Locked);
        QCOMPARE(view.notices()->lockedBox()->box()->titleText(),
                 QStringLiteral("Forecast: not included in your plan"));
        QVERIFY(view.notices()->lockedBox()->box()->bodyText().contains(QStringLiteral("Core")));
        // With access but no items, the view falls back to the empty notice.
        inputs.access.lines = true;
        view.setInputs(inputs);
        QCOMPARE(view.notices()->screen(), ViewScreen::Empty);
        QCOMPARE(view.notices()->emptyBox()->titleText(), QStringLiteral("No prediction indicator shown"));
    }

    void forecastCardFromTheStore()
    {
        Pipeline p;
        ForecastView view(p.theme);
        // The spy catches the periods control's choice later in the test.
        QSignalSpy chosen(&view, &ForecastView::thenNowChosen);
        market::ChartStore store = demaStore(false);
        ForecastViewInputs inputs;
        inputs.access.lines = true;
        inputs.items = {demaItem()};
        // The view holds a pointer to the store. Assigning a new store to `store` below and
        // calling setInputs again is enough to make it read the new content.
        inputs.store = &store;
        inputs.prefs = leadOne();
        inputs.tfSec = kStep;
        view.setInputs(inputs);
        QCOMPARE(view.notices()->screen(), ViewScreen::Content);
        QCOMPARE(view.cards().size(), size_t(1));
        ForecastCard* card = view.cards().front();
        QCOMPARE(card->lastText(), QStringLiteral("11.00"));
        QCOMPARE(card->linesText(), QStringLiteral("Loading its forward lines…"));
        QVERIFY2(card->turnsText().contains(QStringLiteral("▼")) && card->turnsText().contains(QStringLiteral("14.00")),
                 qPrintable(card->turnsText()));
        QCOMPARE(card->model().chart.dots.size(), size_t(1));
        // The x range starts 60 steps before nowTime: kBase + 2700 − 54000.
        QCOMPARE(card->model().chart.x.from, double(kBase + 3 * kStep - 60 * kStep));
        QCOMPARE(card->model().chart.x.to, double(kBase + 6 * kStep)); // the prediction's end

        // Only the lines are new. The pointer is unchanged, and the same card is updated rather
        // than replaced.
        store = demaStore(true);
        view.setInputs(inputs);
        SmallTable* table = card->table();
        QVERIFY(card->linesText().isEmpty());
        // Two columns come before the lead column, which is column 2, headed "+1".
        QCOMPARE(table->columnCount(), 3);
        QCOMPARE(table->headerText(2), QStringLiteral("+1"));
        // One row per candle of the final line.
        QCOMPARE(table->rowCount(), 4);
        // Newest first: 11 → 11 said 11.5 (no direction), 12 → 11 said 13 (wrong), 10 → 12 said 11 (right).
        QCOMPARE(table->cellText(0, 2), QStringLiteral("11.50\n+0.50 –"));
        QCOMPARE(table->cellText(1, 2), QStringLiteral("13.00\n+2.00 ✗"));
        QCOMPARE(table->cellTitle(1, 2), QStringLiteral("Direction wrong"));
        // The error is forecast minus final, 11 − 12 = −1.00, printed with a true minus sign.
        QCOMPARE(table->cellText(2, 2), QStringLiteral("11.00\n\u22121.00 ✓"));
        // The oldest candle has no lead-1 value, so its cell is a dash.
        QCOMPARE(table->cellText(3, 2), QStringLiteral("—"));

        // With the future hidden, the card has no current prediction and its turns text says why.
        inputs.showFuture = false;
        view.setInputs(inputs);
        QCOMPARE(card->turnsText(), QStringLiteral("No current prediction: Show future is off"));
        // An incoming choice of 5 selects the "5" segment.
        inputs.thenNow = 5;
        view.setInputs(inputs);
        QCOMPARE(view.periods()->value(), QStringLiteral("5"));
        // A click reports the new count through thenNowChosen; the test checks the signal's
        // argument, which is 20.
        view.periods()->button(QStringLiteral("20"))->click();
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.front().front().toInt(), 20);
    }

    void evaluationChoicesStatusAndFailures()
    {
        Pipeline p;
        // This view gets the client and timers because it loads its statistics for each time frame
        // itself.
        EvaluationView view(p.client, p.timers, p.theme);
        std::optional<market::TimeFrame> picked;
        connect(&view, &EvaluationView::timeFramePicked, this, [&picked](market::TimeFrame tf) { picked = tf; });
        EvaluationViewInputs inputs;
        inputs.plan = QStringLiteral("Pro");
        inputs.instrument = QStringLiteral("BINANCE:BTCUSDT");
        inputs.items = {demaItem()};
        inputs.selected = true;
        view.setInputs(inputs);
        QCOMPARE(view.notices()->screen(), ViewScreen::Locked);
        QCOMPARE(view.notices()->lockedBox()->box()->titleText(),
                 QStringLiteral("Evaluation: not included in your plan"));
        // While locked, a second of timer time sends no request.
        p.timers.advance(1000);
        QCOMPARE(p.transport.sentCount(), 0);

        // Both access flags are on, so the view leaves the locked notice and starts loading.
        inputs.access = indicators::ForwardAccess{true, true};
        view.setInputs(inputs);
        QCOMPARE(view.notices()->screen(), ViewScreen::Content);
        QCOMPARE(view.statusText(), QStringLiteral("Loading 15m…"));
        QCOMPARE(view.cards().front()->table()->headerText(1), QStringLiteral("Mean abs. error"));
        QCOMPARE(view.cards().front()->table()->rowCount(), 14);

        // "All": eight time frames, one column each.
        QComboBox* choice = view.timeFrameChoice();
        // Index 8 is "All", after the eight single time frames. setCurrentIndex does not emit
        // activated, so the test emits it to stand in for a user's pick.
        choice->setCurrentIndex(8);
        emit choice->activated(8);
        QVERIFY(view.allTimeFrames());
        // One result per time frame. The loads go one at a time, starting with 1m.
        QCOMPARE(view.loads().results().size(), size_t(8));
        QCOMPARE(view.statusText(), QStringLiteral("Loading 1m…"));
        // Nine columns: one column for each of the eight time frames, plus one more.
        QCOMPARE(view.cards().front()->table()->columnCount(), 9);
        QVERIFY(!view.cards().front()->legend()->isHidden());
        p.timers.advance(400);
        // A 500 fails the 1m load. It is kept as a failure message, and loading moves on to 5m
        // rather than stopping.
        p.transport.answer(500, R"({"error":{"code":"internal","message":"boom"}})");
        QCOMPARE(view.failures().size(), 1);
        QVERIFY2(view.failures().front().startsWith(QStringLiteral("1m could not be loaded.")),
                 qPrintable(view.failures().front()));
        QCOMPARE(view.statusText(), QStringLiteral("Loading 5m…"));

        // Replay playback pauses the loads, and the status says so.
        inputs.playing = true;
        view.setInputs(inputs);
        QCOMPARE(view.statusText(), QStringLiteral("Paused while the replay plays"));

        // A single time frame other than the page's is the page's to switch to.
        emit choice->activated(4);
        // Index 4 is 1h in the choice's order. A single time frame is handed to the page through
        // timeFramePicked.
        QCOMPARE(picked, std::optional(market::TimeFrame::H1));
    }

    void evaluationChartColoursAndRange()
    {
        EvaluationCardInputs inputs;
        inputs.item = demaItem();
        // Distinct hues, so a line's colour shows which palette index it took.
        for (size_t i = 0; i < inputs.series.size(); ++i)
            inputs.series[i] = QColor::fromHsv(int(i) * 20, 200, 200);
        TfResult oneMinute;
        oneMinute.tf = market::TimeFrame::M1;
        oneMinute.state = TfState::Done;
        LeadStats lead;
        lead.k = 3;
        lead.mae = 2.5;
        lead.n = 4;
        oneMinute.stats[QStringLiteral("DEMA-1a")] = {lead};
        // A copy with the same statistics; only its time frame and state differ.
        TfResult fourHours = oneMinute;
        fourHours.tf = market::TimeFrame::H4;
        fourHours.state = TfState::Waiting;
        inputs.results = {oneMinute};
        SmallChartModel chart = evaluationChartModel(inputs);
        // The x range runs over leads 1 to 14, whatever the result holds.
        QCOMPARE(chart.x, (ValueRange{1, 14}));
        // The y top is the largest mean error widened by 8 %: 1.08 × 2.5.
        QCOMPARE(chart.y.to, 1.08 * 2.5);
        // With one time frame, the line takes the indicator's own colour and gets a dot titled
        // with its lead and error.
        QCOMPARE(chart.lines.front().colour, inputs.item.colour);
        QCOMPARE(chart.dots.size(), size_t(1));
        QCOMPARE(chart.dots.front().title, QStringLiteral("+3: 2.50"));

        inputs.results = {oneMinute, fourHours};
        chart = evaluationChartModel(inputs);
        // With more than one time frame, no dots are drawn and each line takes its colour from the
        // series palette.
        QVERIFY(chart.dots.empty());
        QCOMPARE(chart.lines[0].colour, inputs.series[0]);
        QCOMPARE(chart.lines[1].colour, inputs.series[10]); // 4h is the sixth: (2 × 5) mod 16
        QCOMPARE(chart.lines[1].widthPx, 1.5);
        // A Waiting result draws no points, even though its statistics are filled in.
        QVERIFY(chart.lines[1].points.empty());
        inputs.results.clear();
        // With no results, the y range falls back to 0 to 1.
        QCOMPARE(evaluationChartModel(inputs).y, (ValueRange{0, 1}));
    }
};

// Returns qExec's result. The shared main sums these, and any non-zero total makes the executable
// fail.
int runForecastViewsTests(int argc, char** argv)
{
    ForecastViewsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_forecast_views.moc"
