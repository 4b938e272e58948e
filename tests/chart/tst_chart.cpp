// The chart page's driving of the chart controller: the catalog's indicators in the composition
// and in the loader's codes, visibility from the chart settings, the colours of the scheme, theme
// changes rebuilding the chart, the future times, and the view kept per time frame.

#include "ui/chart/ChartDriver.h"
#include "ui/chart/ChartViewKeeper.h"
#include "ui/chart/ChartWiring.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/drawing/canvas/ChartCanvas.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace talvo;

namespace {

// Builds a catalog entry from just the four fields the chart tests look at: code, type, whether it
// has a prediction, and the period in minutes; every other field keeps its default.
market::IndicatorDefinition definition(const char* code, const char* type, bool predicts, double periodMinutes)
{
    market::IndicatorDefinition item;
    item.code = QString::fromLatin1(code);
    item.type = QString::fromLatin1(type);
    item.hasPrediction = predicts;
    item.periodMinutes = periodMinutes;
    return item;
}

// DEMA-1a and NWE-15min show on 15m by default; FREQ never does.
std::vector<market::IndicatorDefinition> catalog()
{
    // NWE-15min is listed first, so the tests that read composition().catalog.front() (pane and
    // theme colour) are reading the NWE entry. DEMA-1a's 60-minute period and FREQ's 5 minutes are
    // what the default visibility is judged on.
    return {definition("NWE-15min", "NWE", true, 15), definition("DEMA-1a", "DEMA", true, 60),
            definition("FREQ-5min", "FREQ", true, 5)};
}

// Keeps the loader's order. Callers that don't care about order sort the result before comparing.
QStringList codesOf(const std::vector<market::LoaderCode>& codes)
{
    QStringList out;
    for (const market::LoaderCode& code : codes)
        out.append(code.code);
    return out;
}

// Bars start at a fixed time and step by tfSec. For example, count 3 with tfSec 900 gives times
// t0, t0+900 and t0+1800. Every bar closes at 100.5 and has a matching volume entry, and count 0
// gives a store with no bars.
market::ChartStore storeWithBars(int count, qint64 tfSec)
{
    market::ChartStore store;
    store.key = QStringLiteral("BINANCE:BTCUSDT|15m");
    for (int i = 0; i < count; ++i) {
        // i * tfSec is computed in qint64 because tfSec is qint64, so large counts don't overflow
        // int.
        const qint64 time = 1'765'000'800 + i * tfSec;
        store.bars.push_back({time, 100, 101, 99, 100.5, false});
        store.volume.push_back({time, 10, true});
    }
    return store;
}

// A store of bars with DEMA-1a's line at every bar.
market::ChartStore storeWithLine(int count, qint64 tfSec)
{
    market::ChartStore store = storeWithBars(count, tfSec);
    // operator[] creates the DEMA-1a entry, which is then filled by hand.
    market::IndicatorSeries& dema = store.ind[QStringLiteral("DEMA-1a")];
    dema.code = QStringLiteral("DEMA-1a");
    for (const market::Bar& bar : store.bars)
        dema.line.push_back({bar.time, 100 + double(bar.time % 7)});
    // back() requires at least one bar, so count must be positive for this helper.
    store.nowTime = store.bars.back().time;
    return store;
}

// Assumes the candle series is the first series of pane 0.
const canvas::Series* candlesOf(chart::ChartDriver& driver)
{
    return driver.controller().canvas()->model().seriesOfPane(0).front();
}

// Scans every pane and asks the controller which catalog code each series belongs to. Returns the
// first match, or nullptr if the code isn't drawn.
const canvas::Series* lineOf(chart::ChartDriver& driver, const QString& code)
{
    const canvas::ChartModel& model = driver.controller().canvas()->model();
    for (int pane = 0; pane < model.paneCount(); ++pane)
        for (const canvas::Series* series : model.seriesOfPane(pane))
            if (driver.controller().codeOfSeries(series->id()) == code)
                return series;
    return nullptr;
}

// The chart's series hold exactly what the store holds.
void checkSeriesMatch(chart::ChartDriver& driver, const market::ChartStore& store)
{
    // Candles are compared by time and close only. The DEMA line must match the store point for
    // point, and a missing line would be dereferenced as null.
    const canvas::Series* candles = candlesOf(driver);
    QCOMPARE(candles->size(), int(store.bars.size()));
    for (int i = 0; i < candles->size(); ++i) {
        QCOMPARE(candles->timeAt(i), store.bars[std::size_t(i)].time);
        QCOMPARE(candles->valueAt(i), store.bars[std::size_t(i)].close);
    }
    const canvas::Series* line = lineOf(driver, QStringLiteral("DEMA-1a"));
    const market::Series& points = store.ind.at(QStringLiteral("DEMA-1a")).line;
    QCOMPARE(line->size(), int(points.size()));
    for (int i = 0; i < line->size(); ++i) {
        QCOMPARE(line->timeAt(i), points[std::size_t(i)].time);
        QCOMPARE(line->valueAt(i), points[std::size_t(i)].value);
    }
}

// Members are destroyed in reverse order, so the driver and host go before timers. Declaring
// timers first is what keeps it alive while the chart is torn down.
struct Fixture {
    core::ManualTimers timers; // outlives the chart in the host
    QWidget host;
    // The driver is parented to host, shares the manual timers, and gets a default-constructed
    // third argument.
    chart::ChartDriver driver{&host, timers, {}};

    Fixture()
    {
        host.resize(900, 600);
        // The time frame is set before the catalog, so the catalog's default visibility is judged
        // on 15m from the start.
        driver.setTimeFrame(market::TimeFrame::M15);
        driver.setCatalog(catalog());
    }
};

} // namespace

class ChartDriverTest final : public QObject {
    Q_OBJECT

private slots:
    void catalogBuildsTheChart()
    {
        Fixture f;
        // Setting the catalog alone is enough to build the chart; no store is needed.
        QVERIFY(f.driver.controller().isBuilt());
        QStringList composed;
        for (const indicators::ChartIndicator& item : f.driver.composition().catalog)
            composed.append(item.code);
        // Every indicator of the catalog is composed (in catalog order); only the visible ones load.
        QCOMPARE(composed.size(), 3);
        QVERIFY(composed.contains(QStringLiteral("FREQ-5min")));
        // FREQ-5min is composed but left out of the visible set, so it never reaches the loader.
        QCOMPARE(f.driver.visibleCodes(), (QSet<QString>{QStringLiteral("NWE-15min"), QStringLiteral("DEMA-1a")}));
        const std::vector<market::LoaderCode> codes = f.driver.loaderCodes();
        QCOMPARE(codesOf(codes).size(), 2);
        for (const market::LoaderCode& code : codes) {
            // NWE codes are expected to load three lines and the others one; every visible code
            // asks for predictions.
            QCOMPARE(code.lines, code.code.startsWith(QStringLiteral("NWE")) ? 3 : 1);
            QVERIFY(code.predicts);
        }
        // The first pane of the composition is the one the first catalog item sits in.
        QCOMPARE(f.driver.composition().panes.front().id, f.driver.composition().catalog.front().pane);
    }

    void settingsChangeTheLoadedCodes_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QStringList>("loaded");
        // Each row lists the codes to change, the visibility to give them, and the codes the
        // loader should then be asked for.
        QTest::newRow("hide one") << QStringList{"DEMA-1a"} << false << QStringList{"NWE-15min"};
        QTest::newRow("show one hidden by default")
            << QStringList{"FREQ-5min"} << true << QStringList{"NWE-15min", "DEMA-1a", "FREQ-5min"};
        QTest::newRow("hide all") << QStringList{"DEMA-1a", "NWE-15min"} << false << QStringList{};
    }

    void settingsChangeTheLoadedCodes()
    {
        QFETCH(QStringList, codes);
        QFETCH(bool, visible);
        QFETCH(QStringList, loaded);
        Fixture f;
        QSignalSpy wants(&f.driver, &chart::ChartDriver::loadWantsChanged);
        // Settings start from empty and change only the listed codes on 15m. The rest fall back to
        // their default visibility.
        f.driver.setSettings(indicators::withVisibility({}, codes, visible, market::TimeFrame::M15));
        // Exactly one loadWantsChanged per effective change.
        QCOMPARE(wants.count(), 1);
        QStringList got = codesOf(f.driver.loaderCodes());
        std::sort(got.begin(), got.end());
        std::sort(loaded.begin(), loaded.end());
        QCOMPARE(got, loaded);
        // Future times stay on even when every indicator is hidden.
        QCOMPARE(f.driver.controller().scene().showFuture, true);

        // The same settings again change nothing the loader sees.
        f.driver.setSettings(indicators::withVisibility({}, codes, visible, market::TimeFrame::M15));
        // Still one: an identical setting must not emit again.
        QCOMPARE(wants.count(), 1);
    }

    void timeFrameChangesDefaultVisibility()
    {
        Fixture f;
        QSignalSpy wants(&f.driver, &chart::ChartDriver::loadWantsChanged);
        // DEMA-1a is a short-term pair: not shown on the daily chart.
        f.driver.setTimeFrame(market::TimeFrame::D1);
        QCOMPARE(f.driver.visibleCodes().contains(QStringLiteral("DEMA-1a")),
                 indicators::defaultVisible(QStringLiteral("DEMA-1a"), market::TimeFrame::D1));
        // 86400 is the number of seconds in a day, the D1 frame length.
        QCOMPARE(f.driver.controller().scene().tfSec, qint64(86400));
        // DEMA-1a is visible on 15m. If its D1 default hides it, one emission is expected; if it
        // stays visible, none is.
        QCOMPARE(wants.count(), indicators::defaultVisible(QStringLiteral("DEMA-1a"), market::TimeFrame::D1) ? 0 : 1);
    }

    void themeChangeRebuildsWithTheThemesColours()
    {
        Fixture f;
        // QPointer turns null when the canvas is deleted, which is how the test sees the old chart
        // destroyed.
        const QPointer<canvas::ChartCanvas> darkCanvas = f.driver.controller().canvas();
        const QColor darkLine = f.driver.composition().catalog.front().colour;
        QVERIFY(darkCanvas);
        f.driver.setTheme(widgets::ThemeName::Light);
        QVERIFY(darkCanvas.isNull()); // the old chart is gone, a new one drawn
        QVERIFY(f.driver.controller().isBuilt());
        // The rebuilt scene carries the light theme.
        QCOMPARE(f.driver.controller().scene().theme.dark, false);
        const QColor lightLine = f.driver.composition().catalog.front().colour;
        QVERIFY(lightLine.isValid());
        // The catalog colour is recomputed from the light scheme, not carried over from dark.
        QVERIFY(lightLine != darkLine);

        // The same theme again keeps the chart.
        const QPointer<canvas::ChartCanvas> lightCanvas = f.driver.controller().canvas();
        f.driver.setTheme(widgets::ThemeName::Light);
        // The same pointer proves setting the same theme again did not rebuild.
        QCOMPARE(f.driver.controller().canvas(), lightCanvas.data());
    }

    void customColoursReachTheIndicators()
    {
        Fixture f;
        chart::ColourInputs colours;
        indicators::CustomColours custom;
        // Only the first colour of DEMA-1a's LineColours is set; the other two stay empty.
        custom.lines.insert(QStringLiteral("DEMA-1a"), indicators::LineColours{QStringLiteral("#123456"), {}, {}});
        custom.heat = QList<QString>{"#000001", "#000002", "#000003", "#000004", "#000005"};
        // Only the dark record is filled, so the test relies on the fixture starting in the dark
        // theme.
        colours.user.dark = indicators::ThemeRecord{indicators::Scheme::Custom, custom};
        f.driver.setColours(colours);
        const auto& items = f.driver.composition().catalog;
        const auto dema = std::find_if(items.cbegin(), items.cend(),
                                       [](const auto& item) { return item.code == QStringLiteral("DEMA-1a"); });
        QVERIFY(dema != items.cend());
        QCOMPARE(dema->colour, QColor(QStringLiteral("#123456")));
        // The five heat stops reach the driver in order, and the scene's theme ends with the last
        // one.
        QCOMPARE(f.driver.heatStops().front(), QColor(QStringLiteral("#000001")));
        QCOMPARE(f.driver.controller().scene().theme.heat.back(), QColor(QStringLiteral("#000005")));
    }

    void storeReachesTheCanvas()
    {
        Fixture f;
        const market::ChartStore store = storeWithBars(50, 900);
        f.driver.setStore(&store);
        // The scene's times hold the 50 bars plus future times after them.
        QCOMPARE(f.driver.controller().scene().times.size() > store.bars.size(), true); // bars and the future
        // A null store empties the scene's times.
        f.driver.setStore(nullptr);
        QVERIFY(f.driver.controller().scene().times.empty());
    }

    void storeChangesReachTheCanvasAtTheirOwnCost_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("setWhole");
        // Each row names a kind of store change. setWhole is true only for the whole-store row,
        // the one case expected to reset series.
        QTest::newRow("live poll") << QStringLiteral("poll") << false;
        QTest::newRow("newest bar appended") << QStringLiteral("newest") << false;
        QTest::newRow("older page") << QStringLiteral("page") << false;
        QTest::newRow("indicator window again") << QStringLiteral("line") << false;
        QTest::newRow("a new store") << QStringLiteral("whole") << true;
    }

    void storeChangesReachTheCanvasAtTheirOwnCost()
    {
        QFETCH(QString, change);
        QFETCH(bool, setWhole);
        constexpr qint64 tf = 900;
        Fixture f;
        // 1000 bars of 900 s with a DEMA line at each bar.
        market::ChartStore store = storeWithLine(1000, tf);
        f.driver.setStore(&store);
        // Series resets so far, taken as a baseline so only resets caused by the change are
        // counted.
        const int resetsBefore = f.driver.controller().canvas()->model().seriesResets();

        // An empty StoreChange means nothing was merged.
        market::StoreChange what;
        const qint64 first = store.bars.front().time;
        const qint64 last = store.bars.back().time;
        if (change == QLatin1String("poll")) {
            canvas::ChartModel& model = f.driver.controller().canvas()->model();
            // Drains pending invalidation so the next take reflects only the poll.
            model.takeInvalidation();
            f.driver.setStore(&store, what); // nothing merged: the forming bar only
            f.driver.setSceneMarks({});
            f.driver.setForming(market::FormingBar{{last, 100, 105, 99, 104, false}, 12});
            // The store is updated to the forming bar's values so checkSeriesMatch expects what
            // the chart should now show.
            store.bars.back() = {last, 100, 105, 99, 104, false}; // what the chart must now show
            // Only the price pane is repainted, and only from the forming bar onwards.
            const canvas::Invalidation repaint = model.takeInvalidation();
            // A light redraw with no whole pane dirty, and a tail in pane 0 starting at the index
            // lowerBound gives for the last bar's time.
            QCOMPARE(repaint.level(), canvas::RedrawLevel::Light);
            QVERIFY(repaint.panes().empty());
            QCOMPARE(repaint.tailOf(0), std::optional<int>(model.timeScale().lowerBound(last)));
            for (int pane = 1; pane < model.paneCount(); ++pane)
                QVERIFY(!repaint.paneDirty(pane));
        } else if (change == QLatin1String("newest")) {
            store.bars.push_back({last + tf, 100, 102, 98, 101, false});
            store.volume.push_back({last + tf, 5, true});
            store.ind[QStringLiteral("DEMA-1a")].line.push_back({last + tf, 99});
            // A single new bar is described by a range whose start and end are both last + tf.
            what.addBars({last + tf, last + tf});
            what.addCode(QStringLiteral("DEMA-1a"), {last + tf, last + tf});
            f.driver.setStore(&store, what);
        } else if (change == QLatin1String("page")) {
            market::Series& line = store.ind[QStringLiteral("DEMA-1a")].line;
            // Prepends 400 older bars. The range then runs from first - 400 * tf (first - 360000
            // for tf 900) to first - 1, just before the old first bar.
            for (int i = 1; i <= 400; ++i) {
                store.bars.push_front({first - i * tf, 90, 91, 89, 90.5, false});
                store.volume.push_front({first - i * tf, 3, false});
                line.push_front({first - i * tf, 90});
            }
            what.addBars({first - 400 * tf, first - 1});
            what.addCode(QStringLiteral("DEMA-1a"), {first - 400 * tf, first - 1});
            f.driver.setStore(&store, what);
        } else if (change == QLatin1String("line")) {
            market::Series& line = store.ind[QStringLiteral("DEMA-1a")].line;
            // Bumps the last 400 DEMA values, and the change range covers from the 400th-from-last
            // point's time to the last bar.
            for (std::size_t i = line.size() - 400; i < line.size(); ++i)
                line[i].value += 1;
            what.addCode(QStringLiteral("DEMA-1a"), {line[line.size() - 400].time, last});
            f.driver.setStore(&store, what);
        } else {
            // wholeChange marks everything as changed, which alone should reset series.
            f.driver.setStore(&store, chart::ChartDriver::wholeChange());
        }
        checkSeriesMatch(f.driver, store);
        const int resets = f.driver.controller().canvas()->model().seriesResets() - resetsBefore;
        // Incremental changes must match the store without any series reset; a whole change must
        // reset at least one.
        QCOMPARE(resets > 0, setWhole);
    }

    void futureTimes_data()
    {
        QTest::addColumn<bool>("ownFuture");
        QTest::addColumn<bool>("showFuture");
        QTest::addColumn<int>("bars");
        QTest::addColumn<int>("expected");
        const int defaultLength = market::defaultPredictionLength(market::TimeFrame::M15);
        // A store's own future is used as is, here 3 times, even with showFuture false.
        QTest::newRow("the store's own") << true << false << 10 << 3;
        QTest::newRow("default length after the last bar") << false << true << 10 << defaultLength;
        QTest::newRow("predictions off") << false << false << 10 << 0;
        // With no bars there is no last bar to extend from, so no future times.
        QTest::newRow("no bars") << false << true << 0 << 0;
    }

    void futureTimes()
    {
        QFETCH(bool, ownFuture);
        QFETCH(bool, showFuture);
        QFETCH(int, bars);
        QFETCH(int, expected);
        market::ChartStore store = storeWithBars(bars, 900);
        if (ownFuture)
            store.future = {1, 2, 3};
        const std::vector<qint64> times = chart::futureTimesOf(store, showFuture, market::TimeFrame::M15);
        QCOMPARE(int(times.size()), expected);
        if (!ownFuture && expected > 0) {
            // Generated times start one frame (900 s) after the last bar and step by 900. For
            // example, 4 times would span 2700 s.
            QCOMPARE(times.front(), store.bars.back().time + 900);
            QCOMPARE(times.back() - times.front(), qint64(900) * (expected - 1));
        }
    }

    void viewIsSavedAfterTheUserStops()
    {
        core::MemoryLocalStore store;
        core::ManualTimers timers;
        const market::TimeFrame tf = market::TimeFrame::M15;
        chart::ChartViewKeeper keeper(store, timers);
        // The view key before any reset, compared after the reset below.
        const QString firstKey = keeper.inputs(QStringLiteral("A:B"), tf, indicators::FutureBand::Auto).viewKey;

        // The third argument true means the view is at now. The second field is what is later read
        // back as futureBars.
        keeper.viewChanged(tf, view::ChartView{12, 30, view::kDefaultMargin}, true);
        // One millisecond short of the save delay, so nothing is stored yet.
        timers.advance(chart::ChartViewKeeper::kSaveDelayMs - 1);
        QVERIFY(!keeper.hasOwnView(tf));
        // After the full delay the stored spacing is the latest change's 14.
        keeper.viewChanged(tf, view::ChartView{14, 20, view::kDefaultMargin}, true);
        timers.advance(chart::ChartViewKeeper::kSaveDelayMs);
        QVERIFY(keeper.hasOwnView(tf));
        QCOMPARE(keeper.inputs(QStringLiteral("A:B"), tf, indicators::FutureBand::Auto).view.barSpacing, 14.0);

        // Panned away from now: the spacing is kept, the future share of the view before too.
        keeper.viewChanged(tf, view::ChartView{9, -40, view::kDefaultMargin}, false);
        // saveNow stores the pending view without waiting for the timer.
        keeper.saveNow();
        const view::ChartView saved = keeper.inputs(QStringLiteral("A:B"), tf, indicators::FutureBand::Auto).view;
        QCOMPARE(saved.barSpacing, 9.0);
        QCOMPARE(saved.futureBars, 20.0);

        // A reset drops the pending change and the saved view, and the default is adopted afresh.
        keeper.viewChanged(tf, view::ChartView{20, 5, view::kDefaultMargin}, true);
        // Resetting before the timer fires drops the pending change, so advancing time saves
        // nothing.
        keeper.reset(tf);
        timers.advance(chart::ChartViewKeeper::kSaveDelayMs);
        QVERIFY(!keeper.hasOwnView(tf));
        const drawing::ViewInputs after = keeper.inputs(QStringLiteral("A:B"), tf, indicators::FutureBand::P25);
        // A reset issues a new view key and the default view for the frame.
        QVERIFY(after.viewKey != firstKey);
        QCOMPARE(after.view, view::defaultView(tf));
        // P25 makes the future band 0.25.
        QCOMPARE(after.futureBand.value_or(0), 0.25);
    }
};

// Runs every slot of ChartDriverTest through QTest::qExec with the given arguments and returns its
// result.
int runChartDriverTests(int argc, char** argv)
{
    ChartDriverTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chart.moc"
