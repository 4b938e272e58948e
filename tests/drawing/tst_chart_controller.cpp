// The chart controller over a scene with every indicator type: what each input change does to the
// series (labels, predictions and fan, collapsed panes, focus), the forming candle, forward lines,
// rebuilds, the layout report two frames after a fit, and hit-testing of lines.

#include "DrawingTests.h"
#include "bench/chart/ChartFixture.h"
#include "ui/core/ManualTimers.h"
#include "ui/drawing/ChartController.h"
#include "ui/i18n/Localisation.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace talvo;
using namespace talvo::drawing;

namespace {

// Builds a controller over a 120-bar dark-theme chart fixture and records every callback it fires,
// so each test can change one input and check what was drawn or reported. The fixture is not
// copied or moved (it holds a QWidget and a unique_ptr), so the `this` captured by the callbacks
// stays valid.
struct Fixture final {
    Fixture()
        : data(fixture::makeChartFixture(120, widgets::ThemeName::Dark))
    {
        host.resize(1000, 700);
        ChartCallbacks callbacks;
        // The layout callback's int argument is ignored; only the pane boxes are kept, one vector
        // per report.
        callbacks.onLayout = [this](const std::vector<PaneBox>& boxes, int) { layouts.push_back(boxes); };
        callbacks.onForwardClick = [this](const QString& code) { forwardClicks.push_back(code); };
        callbacks.onView = [this](const view::ChartView& view, bool nowOnScreen) {
            views.emplace_back(view, nowOnScreen);
        };
        callbacks.onUserMove = [this](VisibleTimes) { ++userMoves; };
        callbacks.onHeatScale = [this](std::optional<double> scale) { heatScales.push_back(scale); };
        // The controller gets the host widget, the manual timers and callbacks that write into
        // this fixture's vectors.
        controller = std::make_unique<ChartController>(&host, timers, callbacks);
        // Setup gives the theme, time frame, composition, visibility and forward wants (under key
        // "k1") before the store; tests later call these setters again one at a time to isolate
        // each change.
        controller->setTheme(chartThemeOf(widgets::designTokens(widgets::ThemeName::Dark), widgets::ThemeName::Dark),
                             QStringLiteral("dark"));
        controller->setTimeFrame(data.tfSec);
        controller->setComposition(data.composition);
        controller->setVisibility(data.visibility);
        controller->setForward(data.wants, QStringLiteral("k1"));
        controller->setStore(&data.store, data.future);
        host.show();
        // The canvas is sized to the shown host, and the fixed bar spacing of 8 keeps bar
        // positions predictable for the hit test.
        controller->canvas()->resize(host.size());
        controller->canvas()->setBarSpacing(8);
    }
    const canvas::LineSeries& series(canvas::SeriesId id) const
    {
        // The static cast is unchecked, so callers must pass the id of a line series.
        return static_cast<const canvas::LineSeries&>(*controller->canvas()->model().series(id));
    }
    // The series of a code, in the order the controller made them.
    std::vector<const canvas::LineSeries*> seriesOf(const QString& code) const
    {
        // Walks panes in index order and each pane's series in model order, keeping those whose
        // code matches; the cast assumes every matched series is a line series.
        std::vector<const canvas::LineSeries*> found;
        const canvas::ChartModel& model = controller->canvas()->model();
        for (int pane = 0; pane < model.paneCount(); ++pane)
            for (const canvas::Series* s : model.seriesOfPane(pane))
                if (controller->codeOfSeries(s->id()) == code)
                    found.push_back(static_cast<const canvas::LineSeries*>(s));
        return found;
    }
    // One flag per series in seriesOf order. For DEMA that is main, prediction, then the fan
    // lines, so "fan 2" reads true, true, true, true, false, false, false.
    std::vector<bool> visibleOf(const QString& code) const
    {
        std::vector<bool> visible;
        for (const auto* s : seriesOf(code))
            visible.push_back(s->options().visible);
        return visible;
    }

    // Time only moves when a test calls advance, which makes the frame-delayed layout report
    // testable.
    core::ManualTimers timers;
    QWidget host;
    fixture::ChartFixture data;
    // The controller is declared after timers, host and data, so it is destroyed first, before the
    // timers, widget and store it was given.
    std::unique_ptr<ChartController> controller;
    std::vector<std::vector<PaneBox>> layouts;
    std::vector<QString> forwardClicks;
    std::vector<std::pair<view::ChartView, bool>> views;
    int userMoves = 0;
    std::vector<std::optional<double>> heatScales;
};

// The codes the tests look up, as they appear in the fixture's catalog.
const QString kDema = QStringLiteral("DEMA-1a");
const QString kNwe = QStringLiteral("NWE-15min");
const QString kFreq = QStringLiteral("FREQ-5min");

} // namespace

class ChartControllerTest final : public QObject {
    Q_OBJECT

private slots:
    // The counts are 1 main + 1 prediction + 5 fan = 7 for DEMA, and 3 + 3 + 5 middles = 11 for
    // the channel.
    void seriesPerType()
    {
        Fixture f;
        // Main, prediction and five fan lines; a channel has three of each but a fan of middles.
        QCOMPARE(f.seriesOf(kDema).size(), std::size_t(7));
        QCOMPARE(f.seriesOf(kNwe).size(), std::size_t(11));
        // Signal-only codes have no series; their marks go on the candles.
        QVERIFY(f.seriesOf(QStringLiteral("ZIVIZ-15min")).empty());
        // The scene's triangles hold the candle marks of the signal-only codes.
        QVERIFY(!f.controller->scene().triangles.empty());
        // The channel's middle is dashed although its dash is solid.
        QCOMPARE(f.seriesOf(kNwe).front()->style().dash, canvas::LineDash::Dashed);
        // Confirms the catalog entry itself says Solid, so the dashed middle comes from the
        // controller and not from the catalog.
        for (const auto& item : f.data.composition.catalog) {
            if (item.code == kNwe)
                QCOMPARE(item.dash, indicators::Dash::Solid);
        }
        // DEMA-1a shares its pane and colour with the visible FDEMA-1a: long dashes tell them apart.
        QCOMPARE(f.seriesOf(kDema).front()->style().dash, canvas::LineDash::LongDashed);
    }

    void everyAxisWritesNumbersInTheUsersLanguage()
    {
        Fixture f;
        // The locale changes after the chart is built, so each axis must format with the current
        // locale at call time.
        i18n::setLocale(QStringLiteral("hu"));
        canvas::ChartModel& model = f.controller->canvas()->model();
        QVERIFY(model.paneCount() >= 2);
        // Hungarian groups thousands and has a decimal comma: no axis may fall back to "12345.50".
        for (int pane = 0; pane < model.paneCount(); ++pane) {
            const QString text = model.priceScale(pane).format(12345.5);
            // On failure, QVERIFY2 prints the offending text.
            QVERIFY2(!text.contains(u'.') && !text.startsWith(QStringLiteral("12345")), qPrintable(text));
        }
        // Switching back to English also leaves the locale as other tests expect; the last pane
        // must then group as "12,345…".
        i18n::setLocale(QStringLiteral("en"));
        QVERIFY(model.priceScale(model.paneCount() - 1).format(12345.5).startsWith(QStringLiteral("12,34")));
    }

    void valueLabelsNeverOnChannels()
    {
        Fixture f;
        // The first flag switches last-value labels: DEMA gets one, but kNwe and kFreq get none
        // even with it on.
        f.controller->setLineOptions({true, true, false});
        QVERIFY(f.seriesOf(kDema).front()->options().lastValueVisible);
        QVERIFY(!f.seriesOf(kNwe).front()->options().lastValueVisible);
        QVERIFY(!f.seriesOf(kFreq).front()->options().lastValueVisible);
        f.controller->setLineOptions({false, true, false});
        QVERIFY(!f.seriesOf(kDema).front()->options().lastValueVisible);
    }

    // Each row gives the expected DEMA visibility vector for a showFuture flag and fan size.
    // Without future, only the main line stays, whatever the fan.
    void predictionsAndFan_data()
    {
        QTest::addColumn<bool>("showFuture");
        QTest::addColumn<int>("fan");
        QTest::addColumn<std::vector<bool>>("visible");
        QTest::newRow("all") << true << 5 << std::vector<bool>{true, true, true, true, true, true, true};
        QTest::newRow("fan 2") << true << 2 << std::vector<bool>{true, true, true, true, false, false, false};
        QTest::newRow("no future") << false << 5 << std::vector<bool>{true, false, false, false, false, false, false};
    }
    void predictionsAndFan()
    {
        QFETCH(bool, showFuture);
        QFETCH(int, fan);
        QFETCH(std::vector<bool>, visible);
        Fixture f;
        // Copies the fixture's visibility and changes only the two fields under test.
        ChartVisibility visibility = f.data.visibility;
        visibility.showFuture = showFuture;
        visibility.fan = fan;
        f.controller->setVisibility(visibility);
        QCOMPARE(f.visibleOf(kDema), visible);
        // The now line stays; the shade follows showFuture.
        QVERIFY(f.controller->scene().nowSec.has_value());
        QCOMPARE(f.controller->scene().showFuture, showFuture);
    }

    void hiddenCodeDrawsNothing()
    {
        Fixture f;
        ChartVisibility visibility = f.data.visibility;
        // Removing DEMA and both ZIVIZ codes from the visible set should clear their lines, their
        // forward lines and every candle marker.
        visibility.visible.remove(kDema);
        visibility.visible.remove(QStringLiteral("ZIVIZ-15min"));
        visibility.visible.remove(QStringLiteral("ZIVIZ-60min"));
        f.controller->setVisibility(visibility);
        for (const bool shown : f.visibleOf(kDema))
            QVERIFY(!shown);
        // The first series of pane 0 is the candle series that carries the marks.
        QVERIFY(f.controller->canvas()->model().seriesOfPane(0).front()->markers().empty());
        for (const auto& line : f.controller->scene().forwardLines)
            QVERIFY(line.code != kDema);
    }

    void collapsedPaneAndGuides()
    {
        Fixture f;
        canvas::ChartCanvas* built = f.controller->canvas();
        const auto guidesOf = [&](const QString& code) { return f.seriesOf(code).front()->priceLines().size(); };
        // The first ask field lists the panes to collapse. Collapsing FREQ's pane hides its series
        // and drops its two guides, and an empty ask brings both back.
        QCOMPARE(guidesOf(kFreq), std::size_t(2)); // 10 and 90
        QString freqPane;
        for (const auto& item : f.data.composition.catalog)
            if (item.code == kFreq)
                freqPane = item.pane;
        f.controller->setPaneAsk({{freqPane}, {}, false});
        for (const bool shown : f.visibleOf(kFreq))
            QVERIFY(!shown);
        QCOMPARE(guidesOf(kFreq), std::size_t(0));
        f.controller->setPaneAsk({});
        QVERIFY(f.visibleOf(kFreq).front());
        QCOMPARE(guidesOf(kFreq), std::size_t(2));
        // Comparing the canvas pointer proves that collapse and restore restyle in place rather
        // than rebuild.
        QCOMPARE(f.controller->canvas(), built); // no rebuild
        // Guides off.
        f.controller->setLineOptions({false, false, false});
        QCOMPARE(guidesOf(kFreq), std::size_t(0));
    }

    // Focus widens the focused line to 2 px and scales every other line's alpha by 0.25. For an
    // opaque colour, 1.0 becomes 0.25, within 0.01. Clearing focus restores the exact colour and 1
    // px.
    void focusFadesOthers()
    {
        Fixture f;
        const QColor base = f.seriesOf(kFreq).front()->style().colour;
        f.controller->setFocus(kDema);
        QCOMPARE(f.seriesOf(kDema).front()->style().widthPx, 2.0);
        QVERIFY(qAbs(f.seriesOf(kFreq).front()->style().colour.alphaF() - base.alphaF() * 0.25f) < 0.01f);
        f.controller->setFocus(std::nullopt);
        QCOMPARE(f.seriesOf(kFreq).front()->style().colour, base);
        QCOMPARE(f.seriesOf(kDema).front()->style().widthPx, 1.0);
    }

    void formingCandle()
    {
        Fixture f;
        const canvas::CandleSeries& candles =
            static_cast<const canvas::CandleSeries&>(*f.controller->canvas()->model().seriesOfPane(0).front());
        const int size = candles.size();
        market::FormingBar forming = fixture::formingBar(f.data, 3);
        forming.bar.close = 12345;
        // A forming bar at the newest time replaces the last candle's close; the candle count
        // stays the same.
        f.controller->setForming(forming);
        QCOMPARE(candles.size(), size);
        QCOMPARE(candles.data().at(size - 1).close, 12345.0);
        // One older than the newest bar is ignored.
        market::FormingBar older = forming;
        older.bar.time -= f.data.tfSec;
        older.bar.close = 1;
        f.controller->setForming(older);
        QCOMPARE(candles.data().at(size - 2).close, f.data.store.bars[std::size_t(size - 2)].close);
        // A new store keeps the forming candle applied.
        f.controller->setForming(forming);
        // After the store is replaced, the last forming bar is applied again on top of it.
        f.controller->setStore(&f.data.store, f.data.future);
        QCOMPARE(candles.data().at(size - 1).close, 12345.0);
    }

    void forwardLinesFromWantAndStore()
    {
        Fixture f;
        // Forward line keys are "code#lead". Per code, leads run 8, 4, 1, and codes follow catalog
        // order (DEMA before FREQ).
        std::vector<QString> keys;
        for (const auto& line : f.controller->scene().forwardLines)
            keys.push_back(line.key);
        // Largest lead first, per code in catalog order.
        QCOMPARE(keys, (std::vector<QString>{"DEMA-1a#8", "DEMA-1a#4", "DEMA-1a#1", "FREQ-5min#8", "FREQ-5min#4",
                                             "FREQ-5min#1"}));
        // A want drawn at another place than the store's is skipped.
        market::ForwardWants wants = f.data.wants;
        // Asking for DEMA at Forecast no longer matches where the store has it, so DEMA's three
        // lines drop and FREQ's three remain. The new key "k2" marks the changed wants.
        wants[kDema].at = market::ForwardAt::Forecast;
        f.controller->setForward(wants, QStringLiteral("k2"));
        QCOMPARE(f.controller->scene().forwardLines.size(), std::size_t(3));
        // Focusing a forward line: it is the only one at full alpha and one pixel wider.
        f.controller->setForwardFocus(QStringLiteral("FREQ-5min#4"));
        for (const auto& line : f.controller->scene().forwardLines) {
            if (line.key == QLatin1String("FREQ-5min#4"))
                QCOMPARE(line.width, 2.0);
            else
                QCOMPARE(line.alpha, line.leadAlpha * 0.25);
        }
    }

    void rebuildsOnlyOnComposition()
    {
        Fixture f;
        // QPointer turns null when the canvas is deleted, which is how a rebuild is detected here.
        const QPointer<canvas::ChartCanvas> first = f.controller->canvas();
        ChartComposition composition = f.data.composition;
        // A dash change restyles the existing canvas; the colour change below destroys it and
        // builds a new one.
        composition.catalog.front().dash = indicators::Dash::Long;
        f.controller->setComposition(composition);
        QCOMPARE(f.controller->canvas(), first);
        composition.catalog.front().colour = QColor(1, 2, 3);
        f.controller->setComposition(composition);
        QVERIFY(first.isNull());
        QVERIFY(f.controller->isBuilt());
    }

    void layoutReportTwoFramesAfterFit()
    {
        Fixture f;
        // Advancing 100 ms first lets the startup work fire, so clearing the layouts leaves only
        // what the fit ask causes.
        f.timers.advance(100);
        f.layouts.clear();
        f.controller->setPaneAsk({{}, {}, true});
        // The report comes two 16 ms frames after the fit, not one.
        f.timers.advance(16);
        QVERIFY(f.layouts.empty());
        f.timers.advance(16);
        QCOMPARE(f.layouts.size(), std::size_t(1));
        const auto& boxes = f.layouts.front();
        // There is one box per composition pane, price first. Each box starts at or below the
        // previous box's bottom, e.g. a box at top 0 with height 400 forces the next top to be at
        // least 400.
        QCOMPARE(int(boxes.size()), f.data.composition.panes.size());
        QCOMPARE(boxes.front().id, QStringLiteral("price"));
        for (std::size_t i = 1; i < boxes.size(); ++i)
            QVERIFY(boxes[i].top >= boxes[i - 1].top + boxes[i - 1].height);
    }

    void viewAdoptedAndUserMoves()
    {
        Fixture f;
        // The view's fields map, as the checks show, to bar spacing 3, right offset 10 and top
        // margin 0.2; the view key is "a".
        const view::ChartView wide{3, 10, 0.2};
        f.controller->setView({wide, view::defaultView(market::TimeFrame::H1), QStringLiteral("a"), std::nullopt});
        canvas::ChartCanvas& canvas = *f.controller->canvas();
        QCOMPARE(canvas.model().timeScale().barSpacing(), 3.0);
        QCOMPARE(canvas.model().pane(0).priceScale.topMargin(), 0.2);
        // A drag on the plot is the user's: the view is reported and kept.
        const QPoint start(400, 200);
        // A 60 px horizontal drag scrolls the right offset away from 10 but keeps the spacing of
        // 3; it is reported as a user move.
        QTest::mousePress(&canvas, Qt::LeftButton, {}, start);
        QTest::mouseMove(&canvas, start + QPoint(60, 0));
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, start + QPoint(60, 0));
        QVERIFY(f.userMoves > 0);
        QVERIFY(!f.views.empty());
        QCOMPARE(f.views.back().first.barSpacing, 3.0);
        const double scrolled = canvas.model().timeScale().rightOffset();
        QVERIFY(scrolled != 10.0);
        // The same key again and a data update keep the user's view, and are not user moves.
        const int moves = f.userMoves;
        // Repeating key "a" and handing in the same store must keep the scrolled offset and add no
        // user moves.
        f.controller->setView({wide, view::defaultView(market::TimeFrame::H1), QStringLiteral("a"), std::nullopt});
        f.controller->setStore(&f.data.store, f.data.future);
        QCOMPARE(canvas.model().timeScale().rightOffset(), scrolled);
        QCOMPARE(f.userMoves, moves);
        // A new key adopts the page's view.
        f.controller->setView({wide, view::defaultView(market::TimeFrame::H1), QStringLiteral("b"), std::nullopt});
        QVERIFY(canvas.model().timeScale().rightOffset() != scrolled);
        // Zoom to now reports with the now candle on screen, and as the user's move (the loaders
        // follow the new span); so does the time axis's reset.
        const int movesBefore = f.userMoves;
        // zoomToNow reports with the now candle on screen and adds exactly one user move;
        // resetTimeAxis adds one more.
        f.controller->zoomToNow();
        QVERIFY(f.views.back().second);
        QCOMPARE(f.userMoves, movesBefore + 1);
        f.controller->resetTimeAxis();
        QCOMPARE(f.userMoves, movesBefore + 2);
    }

    // The two rows cut the store at bar 40 and keep the newer bars, or cut at bar 90 and keep the
    // older ones.
    void markersFollowAStoreChange_data()
    {
        QTest::addColumn<bool>("olderPage"); // else the newest bars come again
        QTest::newRow("older page") << true;
        QTest::newRow("newest window") << false;
    }

    // Markers merged again for a changed span only come out as a full merge of the whole store would.
    void markersFollowAStoreChange()
    {
        QFETCH(bool, olderPage);
        // The reference fixture draws the full store in one go, for comparison with the partial
        // store followed by a change.
        Fixture reference;
        Fixture f;
        const market::ChartStore full = f.data.store;
        const qint64 tf = f.data.tfSec;
        // The cut is the time of bar 40 or bar 90; kept() keeps times on the chosen side of it.
        const qint64 cut = full.bars[olderPage ? 40 : 90].time;
        const auto kept = [&](qint64 time) { return olderPage ? time >= cut : time < cut; };
        market::ChartStore partial = full;
        std::erase_if(partial.bars, [&](const market::Bar& bar) { return !kept(bar.time); });
        std::erase_if(partial.volume, [&](const market::VolumePoint& point) { return !kept(point.time); });
        market::StoreChange change;
        // The change covers the removed side: from the first bar to cut-1, or from cut to an open
        // end (int64 max).
        const market::SecondsRange span = olderPage ? market::SecondsRange{full.bars.front().time, cut - 1}
                                                    : market::SecondsRange{cut, std::numeric_limits<qint64>::max()};
        change.addBars(span);
        for (auto& [code, series] : partial.ind) {
            std::erase_if(series.line, [&](const market::SeriesPoint& point) { return !kept(point.time); });
            // Mark times are floored to their bar's start before the side check, e.g. a time frame
            // of 300 puts a mark at 1000 on the bar at 900.
            std::erase_if(series.marks, [&](const market::SignalMark& mark) { return !kept(mark.time / tf * tf); });
            change.addCode(code, span);
        }
        // The controller is handed &partial. Overwriting partial with full afterwards makes the
        // store it was given complete, and the change then names the spans to merge again.
        f.controller->setStore(&partial, f.data.future);
        QVERIFY(!partial.bars.empty());
        partial = full; // the merge
        f.controller->applyStoreChange(change, f.data.future);

        // Markers are read from the first series of pane 0, the candles.
        const auto markersOf = [](const Fixture& fixture) {
            return fixture.controller->canvas()->model().seriesOfPane(0).front()->markers();
        };
        const std::vector<canvas::SeriesMarker> expected = markersOf(reference);
        const std::vector<canvas::SeriesMarker> actual = markersOf(f);
        QVERIFY(!expected.empty());
        QCOMPARE(actual.size(), expected.size());
        // Only time, shape and colour are compared per marker.
        for (std::size_t i = 0; i < expected.size(); ++i) {
            QCOMPARE(actual[i].time, expected[i].time);
            QCOMPARE(actual[i].shape, expected[i].shape);
            QCOMPARE(actual[i].colour, expected[i].colour);
        }
        QVERIFY(!reference.controller->scene().triangles.empty());
        QVERIFY(f.controller->scene().triangles == reference.controller->scene().triangles);
    }

    void heatmapReportsItsScale()
    {
        Fixture f;
        // Painting a frame into an offscreen image runs the heat painter, and that painting is
        // what reports the scale.
        f.controller->setHeat({f.data.heat, 0.1, 1});
        QImage frame(f.controller->canvas()->size(), QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&frame);
            f.controller->canvas()->paintFrame(painter);
        }
        // QTRY_VERIFY polls, so the report does not need to arrive before paintFrame returns.
        QTRY_VERIFY(!f.heatScales.empty());
        // value_or(0) makes an empty report fail the positive check.
        QVERIFY(f.heatScales.back().value_or(0) > 0);
        // Without a layer the painter reports no scale.
        f.controller->setHeat({});
        {
            QPainter painter(&frame);
            f.controller->canvas()->paintFrame(painter);
        }
        // With the heat layer cleared, the next paint reports an empty optional.
        QTRY_VERIFY(!f.heatScales.back().has_value());
    }

    void exchangeRowOnlyWithZone()
    {
        Fixture f;
        // The exchange strip is hidden until a zone is set; with one it shows and has labels, and
        // nullopt hides it again.
        QVERIFY(f.controller->exchangeStrip()->isHidden());
        f.controller->setExchangeZone(QStringLiteral("America/New_York"));
        QVERIFY(!f.controller->exchangeStrip()->isHidden());
        QVERIFY(!f.controller->exchangeStrip()->row().labels.empty());
        f.controller->setExchangeZone(std::nullopt);
        QVERIFY(f.controller->exchangeStrip()->isHidden());
    }

    void hitTestsLines()
    {
        Fixture f;
        canvas::ChartCanvas& canvas = *f.controller->canvas();
        const canvas::CanvasLayout& layout = canvas.canvasLayout();
        QVERIFY(!layout.panes.empty());
        // Find the FREQ line's point at a visible bar and probe next to it.
        QString freqPane;
        for (const auto& item : f.data.composition.catalog)
            if (item.code == kFreq)
                freqPane = item.pane;
        // Finds the index of FREQ's pane among the composition panes. It stays 0 if no pane id
        // matches.
        int paneIndex = 0;
        for (int i = 0; i < f.data.composition.panes.size(); ++i)
            if (f.data.composition.panes[i].id == freqPane)
                paneIndex = i;
        const canvas::PaneGeometry geometry = canvas.paneGeometry(paneIndex);
        const canvas::LineSeries& freq = *f.seriesOf(kFreq).front();
        // A record 20 bars before the end is expected to be on screen at 8 px spacing. xOfTime
        // returns no value for a time off screen.
        const int record = freq.size() - 20;
        const auto x = geometry.xOfTime(freq.timeAt(record));
        QVERIFY(x.has_value());
        const double y = geometry.yOfValue(freq.valueAt(record));
        // Pane geometry is pane-local, so the pane rect's top-left is added to get canvas
        // coordinates for lineAt.
        const QPointF onLine = QPointF(*x, y) + QPointF(geometry.rect.topLeft());
        // A point 2 px below the line hits FREQ, and one 30 px below hits nothing.
        QCOMPARE(f.controller->lineAt(onLine + QPointF(0, 2)), std::optional<QString>(kFreq));
        QCOMPARE(f.controller->lineAt(onLine + QPointF(0, 30)), std::optional<QString>());
    }
};

int runChartControllerTest(int argc, char** argv)
{
    // Runs every private slot of the test class through QTest with the given arguments; qExec
    // returns 0 when all pass.
    ChartControllerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chart_controller.moc"
