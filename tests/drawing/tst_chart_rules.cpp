// The chart's geometry and look rules as tables: marker geometry, closure spans, the history
// edge, emphasis factors, arrow merging, triangle ordering and stacking, line hit-testing and the
// hover grace.

#include "DrawingTests.h"
#include "ui/core/ManualTimers.h"
#include "ui/drawing/Emphasis.h"
#include "ui/drawing/HoverGrace.h"
#include "ui/drawing/LineHitTest.h"
#include "ui/drawing/SceneGeometry.h"
#include "ui/drawing/SignalMarkers.h"
#include "ui/drawing/canvas/MarkerPainter.h"

#include <QTest>

using namespace talvo;
using namespace talvo::drawing;

namespace {

using Marks = std::vector<market::SignalMark>;

// x = 10 px per hour from the first time; times not on the hour have no place.
XOfTime hourly(qint64 start)
{
    // Maps a time to 10 px per hour after `start`: t0 + 2 h gives 7200 / 360 = 20. Times off the
    // hour give nullopt, so spans and edges built on it can only land on the listed candle times.
    return [start](qint64 time) -> std::optional<double> {
        if ((time - start) % 3600 != 0)
            return std::nullopt;
        return double(time - start) / 360.0;
    };
}

// Builds `count` times an hour apart from `start`; with hourly(start) candle i sits at x = 10·i,
// so ten candles cover x 0 to 90.
std::vector<qint64> hours(qint64 start, int count)
{
    std::vector<qint64> times;
    for (int i = 0; i < count; ++i)
        times.push_back(start + i * 3600);
    return times;
}

} // namespace

// Registered so QTest::addColumn and QFETCH can carry these types as table data.
Q_DECLARE_METATYPE(std::vector<talvo::drawing::DeviceSpan>)
Q_DECLARE_METATYPE(std::optional<int>)

class ChartRulesTest final : public QObject {
    Q_OBJECT

private slots:
    void markerGeometry_data()
    {
        QTest::addColumn<double>("spacing");
        QTest::addColumn<double>("unit");
        QTest::addColumn<double>("secondCentre"); // a 1.5 marker stacked after a 1.1 one
        // The unit height is held between spacings 12 and 30: 6 gives the same 10 as 12, and 60
        // the same 28 as 30. The second centre is a 3 px gap, the inner 1.1 marker's full height
        // (1.1 × 10 = 11), another 3 px gap and half the 1.5 marker (1.5 × 10 / 2 = 7.5), so 24.5
        // at unit 10 and 3 + 30.8 + 3 + 21 = 57.8 at unit 28.
        QTest::newRow("spacing 6 counts as 12") << 6.0 << 10.0 << 3 + 11.0 + 3 + 7.5;
        QTest::newRow("spacing 12") << 12.0 << 10.0 << 3 + 11.0 + 3 + 7.5;
        QTest::newRow("spacing 30") << 30.0 << 28.0 << 3 + 30.8 + 3 + 21.0;
        QTest::newRow("spacing 60 counts as 30") << 60.0 << 28.0 << 3 + 30.8 + 3 + 21.0;
    }
    void markerGeometry()
    {
        QFETCH(double, spacing);
        QFETCH(double, unit);
        QFETCH(double, secondCentre);
        QCOMPARE(canvas::markerUnitHeight(spacing), unit);
        // One marker of factor 1.1 already sits nearer the candle, so the 1.5 marker's centre is
        // pushed out past it.
        const double inner[] = {1.1};
        QCOMPARE(canvas::markerCentreOffset(spacing, 1.5, inner), secondCentre);
    }

    void closureSpans_data()
    {
        QTest::addColumn<std::vector<market::Closure>>("closures");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<std::vector<DeviceSpan>>("spans");
        // Rounded down to a whole hour so that hourly(t0) accepts every candle time.
        const qint64 t0 = 1'700'000'000 / 3600 * 3600;
        // Candles every 10 px: candle width 10.
        QTest::newRow("candles 2…4 inside")
            << std::vector<market::Closure>{{t0 + 2 * 3600, t0 + 5 * 3600}} << 1.0 << std::vector<DeviceSpan>{{15, 45}};
        // The closure from t0 + 2 h to t0 + 5 h covers candles at x 20, 30 and 40, widened by half
        // a candle (5 px) on each side: 15 to 45. At ratio 2 the same span in device pixels is 30
        // to 90.
        QTest::newRow("device pixels at ratio 2")
            << std::vector<market::Closure>{{t0 + 2 * 3600, t0 + 5 * 3600}} << 2.0 << std::vector<DeviceSpan>{{30, 90}};
        // A closure inside the gap between candles 3 and 4: a 6 px strip centred at 35.
        QTest::newRow("gap strip") << std::vector<market::Closure>{{t0 + 3 * 3600 + 600, t0 + 3 * 3600 + 1200}} << 1.0
                                   << std::vector<DeviceSpan>{{32, 38}};
        // Closures wholly before candle 0, or after candle 9 (the times stop at t0 + 9 h), give no
        // span at all rather than a clipped one.
        QTest::newRow("before the first candle")
            << std::vector<market::Closure>{{t0 - 7200, t0 - 3600}} << 1.0 << std::vector<DeviceSpan>{};
        QTest::newRow("after the last candle")
            << std::vector<market::Closure>{{t0 + 20 * 3600, t0 + 22 * 3600}} << 1.0 << std::vector<DeviceSpan>{};
    }
    void closureSpans()
    {
        QFETCH(std::vector<market::Closure>, closures);
        QFETCH(double, ratio);
        QFETCH(std::vector<DeviceSpan>, spans);
        const qint64 t0 = 1'700'000'000 / 3600 * 3600;
        // Ten hourly candles, x 0 to 90, shared by every row.
        const auto times = hours(t0, 10);
        QCOMPARE(drawing::closureSpans(times, closures, hourly(t0), ratio), spans);
    }

    void historyEdge_data()
    {
        QTest::addColumn<int>("edgeHours");
        QTest::addColumn<std::optional<int>>("x");
        // The bar sits half a candle left of the edge candle: hour 4 is at x 40, giving 35; hour 0
        // would give −5, left of the pane, so no position.
        QTest::newRow("left of the pane") << 0 << std::optional<int>();
        QTest::newRow("inside") << 4 << std::optional<int>(35);
    }
    void historyEdge()
    {
        QFETCH(int, edgeHours);
        QFETCH(std::optional<int>, x);
        const qint64 t0 = 1'700'000'000 / 3600 * 3600;
        const auto times = hours(t0, 10);
        QCOMPARE(historyEdgeX(times, t0 + edgeHours * 3600, hourly(t0), 1), x);
        // Exactly half a candle from the left edge the bar sits at 0 (and nothing is hatched).
        const XOfTime shifted = [t0](qint64 time) -> std::optional<double> { return 5.0 + double(time - t0) / 360.0; };
        // With every x shifted by 5, candle 0 is at 5 and its left half-candle edge lands exactly
        // on 0, which still counts as inside.
        QCOMPARE(historyEdgeX(times, t0, shifted, 1), std::optional<int>(0));
    }

    void emphasis_data()
    {
        QTest::addColumn<std::optional<QString>>("focus");
        QTest::addColumn<double>("alpha");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("band");
        // Rows seen from the NWE-15min code: without focus its alpha 0.62 and band factor 1 stay
        // and base width 1 becomes 2; focused itself, the width becomes 3 and the band 1.6; with
        // another code focused, the alpha drops to a quarter (0.155), the band to 0.25, and the
        // width stays 2.
        QTest::newRow("no focus") << std::optional<QString>() << 0.62 << 2.0 << 1.0;
        QTest::newRow("focused") << std::optional<QString>(QStringLiteral("NWE-15min")) << 0.62 << 3.0 << 1.6;
        QTest::newRow("another focused") << std::optional<QString>(QStringLiteral("DEMA-1a")) << 0.155 << 2.0 << 0.25;
    }
    void emphasis()
    {
        QFETCH(std::optional<QString>, focus);
        QFETCH(double, alpha);
        QFETCH(double, width);
        QFETCH(double, band);
        // The code under test is always NWE-15min; only the focused code changes between rows.
        const EmphasisMode mode = emphasisModeOf(QStringLiteral("NWE-15min"), focus);
        QCOMPARE(emphasisAlpha(0.62, mode), alpha);
        QCOMPARE(emphasisWidth(1, true, mode), width);
        QCOMPARE(bandEmphasis(mode), band);
        QCOMPARE(emphasisWidth(4, true, EmphasisMode::On), 4.0); // never wider than 4
    }

    void forwardLooks()
    {
        // A focused forward line: alpha 1 and one wider; the others fade at the plain width.
        QCOMPARE(forwardLook(0.5, true, true, EmphasisMode::None), (ForwardLook{1, 3}));
        // A forward line that is not the focused one fades to a quarter of 0.5 and keeps width 1.
        QCOMPARE(forwardLook(0.5, false, false, EmphasisMode::On), (ForwardLook{0.125, 1}));
        // Without one, the focused code's lines brighten (at most 1) and others fade.
        QCOMPARE(forwardLook(0.95, false, std::nullopt, EmphasisMode::On), (ForwardLook{1, 1}));
        QCOMPARE(forwardLook(0.5, false, std::nullopt, EmphasisMode::On).alpha, 0.6);
        QCOMPARE(forwardLook(0.5, false, std::nullopt, EmphasisMode::Off), (ForwardLook{0.125, 1}));
        // With no emphasis, the second argument alone widens the line from 1 to 2 and leaves alpha
        // as given.
        QCOMPARE(forwardLook(0.5, true, std::nullopt, EmphasisMode::None), (ForwardLook{0.5, 2}));
    }

    void arrowsMerge()
    {
        // The marks below are offsets from this hour, so with a 3600 s frame the marks at 15 and
        // 30 minutes fall on candle `hour` and the one at 61 minutes on candle hour + 3600.
        const qint64 hour = 1'700'002'800; // a whole hour
        const Marks fifteen{{hour + 900, 1, true, false}, {hour + 3600 + 60, -1, true, false}};
        const Marks sixty{{hour + 1800, 1, true, false}};
        // Frame length 3600 s, last bar at hour + 3600, withdrawn marks not shown.
        MarkerInputs inputs{3600, hour + 3600, false};
        auto arrows =
            mergeArrows({{QStringLiteral("ZIVIZ-15min"), &fifteen}, {QStringLiteral("ZIVIZ-60min"), &sixty}}, inputs);
        QCOMPARE(arrows.size(), std::size_t(2));
        // The 15- and 60-minute up marks at +900 and +1800 merge into one arrow on candle `hour`
        // with size factor 1.5. The down mark at +3660 gives a second arrow on the next candle.
        QCOMPARE(arrows[0], (SignalArrow{hour, true, true, true}));
        QCOMPARE(arrows[0].sizeFactor(), 1.5);
        QCOMPARE(arrows[1], (SignalArrow{hour + 3600, false, true, false}));

        // The 60-minute one withdrawn: hidden without `withdrawn`; with it the kept 15-minute mark
        // keeps the arrow at full colour and its own size.
        const Marks withdrawn{{hour + 1800, 1, false, false}};
        const std::vector<CodeMarks> codes{{QStringLiteral("ZIVIZ-60min"), &withdrawn},
                                           {QStringLiteral("ZIVIZ-15min"), &fifteen}};
        // The 60-minute code's mark is withdrawn here. Whether withdrawn marks are shown or not,
        // the arrow on `hour` comes out as it does with only the 15-minute mark counting, at size
        // factor 1.1.
        arrows = mergeArrows(codes, inputs);
        QCOMPARE(arrows.front(), (SignalArrow{hour, true, true, false}));
        inputs.withdrawn = true;
        arrows = mergeArrows(codes, inputs);
        QCOMPARE(arrows.front(), (SignalArrow{hour, true, true, false}));
        QCOMPARE(arrows.front().sizeFactor(), 1.1);

        // Marks after the last bar, and without a last bar, are skipped.
        inputs.lastBarSec = hour;
        // With the last bar at `hour`, the down mark's candle hour + 3600 lies after it and is
        // dropped, leaving one arrow. With no last bar, nothing is drawn.
        QCOMPARE(mergeArrows(codes, inputs).size(), std::size_t(1));
        inputs.lastBarSec.reset();
        QVERIFY(mergeArrows(codes, inputs).empty());
    }

    void trianglesOrderAndStack()
    {
        const qint64 candle = 1'700'002'800;
        const Marks zivizUp{{candle + 60, 1, true, false}};
        // Three marks on one candle from one code: a hollow up, a filled up and a filled down. The
        // second code adds a filled up two minutes later on the same candle.
        const Marks turnThenConfirmed{{candle, 1, true, false}, {candle, 1, true, true}, {candle, -1, true, true}};
        const Marks bigConfirmed{{candle + 120, 1, true, true}};
        const MarkerInputs inputs{3600, candle, false};
        // The arrows built first are passed to mergeTriangles, and its triangles stack outside
        // them: the arrow's 1.1 factor is the first inner factor of the up triangles.
        const auto arrows = mergeArrows({{QStringLiteral("ZIVIZ-15min"), &zivizUp}}, inputs);
        const auto triangles = mergeTriangles(
            {{QStringLiteral("MFRACTAL-1"), &turnThenConfirmed}, {QStringLiteral("MFRACTAL-2"), &bigConfirmed}}, inputs,
            arrows);
        QCOMPARE(triangles.size(), std::size_t(3));
        // Up before down; filled (confirmed) nearer the candle than hollow; beyond the arrow.
        QVERIFY(triangles[0].up && triangles[0].confirmed);
        // Both filled up marks share one triangle of size 1.3, nearest the candle after the arrow.
        QCOMPARE(triangles[0].size, 1.3);
        QCOMPARE(triangles[0].innerFactors, (std::vector<double>{1.1}));
        QVERIFY(triangles[1].up && !triangles[1].confirmed);
        // The hollow up triangle sits beyond both the arrow (1.1) and the filled triangle (1.3).
        QCOMPARE(triangles[1].innerFactors, (std::vector<double>{1.1, 1.3}));
        QVERIFY(!triangles[2].up);
        // The down triangle has no inner markers, since the arrow and the other triangles all
        // point up.
        QVERIFY(triangles[2].innerFactors.empty());
    }

    void lineHits_data()
    {
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<int>("tie");
        QTest::addColumn<std::optional<QString>>("key");
        // Lines a (y 10) and b (y 16) run from x 0 to 10, and c is a lone point at (30, 40). A
        // pointer 4 px from a still hits it, and 5 px from b hits nothing. (5, 13) is 3 px from
        // both lines, so the tie rule chooses, and (32, 42) is about 2.8 px from c.
        QTest::newRow("on a") << QPointF(5, 10) << int(TieRule::LaterWins)
                              << std::optional<QString>(QStringLiteral("a"));
        QTest::newRow("4 px from a") << QPointF(5, 6) << int(TieRule::LaterWins)
                                     << std::optional<QString>(QStringLiteral("a"));
        QTest::newRow("5 px from everything") << QPointF(5, 21) << int(TieRule::LaterWins) << std::optional<QString>();
        QTest::newRow("equal distance, later wins")
            << QPointF(5, 13) << int(TieRule::LaterWins) << std::optional<QString>(QStringLiteral("b"));
        QTest::newRow("equal distance, first wins")
            << QPointF(5, 13) << int(TieRule::FirstWins) << std::optional<QString>(QStringLiteral("a"));
        QTest::newRow("lone last point") << QPointF(32, 42) << int(TieRule::LaterWins)
                                         << std::optional<QString>(QStringLiteral("c"));
    }
    void lineHits()
    {
        QFETCH(QPointF, pointer);
        QFETCH(int, tie);
        QFETCH(std::optional<QString>, key);
        // c's null first point leaves it no segment, so only its single point can be hit.
        const std::vector<HitCandidate> candidates{
            {QStringLiteral("a"), {QPointF(0, 10), QPointF(10, 10)}},
            {QStringLiteral("b"), {QPointF(0, 16), QPointF(10, 16)}},
            {QStringLiteral("c"), {std::nullopt, QPointF(30, 40)}},
        };
        QCOMPARE(nearestLine(pointer, candidates, TieRule(tie)), key);
    }

    void hoverGrace()
    {
        // Time moves only through advance, so the grace delay is measured in exact milliseconds.
        core::ManualTimers timers;
        std::vector<std::optional<QString>> reports;
        HoverGrace grace(timers, [&](const std::optional<QString>& key) { reports.push_back(key); });
        grace.set(QStringLiteral("DEMA-1a"));
        // Setting the same key again reports nothing new.
        grace.set(QStringLiteral("DEMA-1a"));
        QCOMPARE(reports.size(), std::size_t(1));
        // Leaving: nothing for 179 ms, and a new line within the grace cancels the clear.
        grace.set(std::nullopt);
        timers.advance(179);
        QCOMPARE(reports.size(), std::size_t(1));
        // At 179 ms the clear has not fired yet. A new key before it fires is reported, and the
        // pending clear never reports.
        grace.set(QStringLiteral("NWE-15min"));
        timers.advance(500);
        QCOMPARE(reports.back(), std::optional<QString>(QStringLiteral("NWE-15min")));
        // A second none does not restart the grace.
        grace.set(std::nullopt);
        timers.advance(100);
        // This second none, 100 ms after the first, does not restart the timer: 180 ms after the
        // first none the clear is reported as the third report.
        grace.set(std::nullopt);
        timers.advance(80);
        QCOMPARE(reports.back(), std::optional<QString>());
        QCOMPARE(reports.size(), std::size_t(3));
        // Clearing reports none at once, only when a key was set.
        grace.set(QStringLiteral("DEMA-1a"));
        // The first clear reports none at once (the fifth report) because a key was set. The
        // second finds nothing set and reports nothing, and no timer is left waiting.
        grace.clear();
        grace.clear();
        QCOMPARE(reports.size(), std::size_t(5));
        QCOMPARE(timers.pending(), 0);
    }
};

// Returns QTest::qExec's result, the number of failed tests, which main adds up across the test
// classes.
int runChartRulesTest(int argc, char** argv)
{
    ChartRulesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chart_rules.moc"
