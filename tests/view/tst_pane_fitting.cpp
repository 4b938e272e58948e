// Pane fitting: heights, strips and automatic collapsing over a table of heights, pane sets and
// requests; the pane boxes; when the fitter fits and reports.

#include "ViewTests.h"
#include "ui/core/ManualTimers.h"
#include "ui/drawing/canvas/ChartCanvas.h"
#include "ui/drawing/view/PaneFitter.h"

#include <QTest>

using namespace talvo::view;

namespace {

// "osc:2,vol:0.7" → sub-panes.
std::vector<SubPane> subPanesOf(const QString& text)
{
    // The id is before the colon and the stretch after it. A missing stretch reads as 0, and empty
    // parts are skipped.
    std::vector<SubPane> panes;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts))
        panes.push_back({part.section(u':', 0, 0), part.section(u':', 1, 1).toDouble()});
    return panes;
}

// "osc:173:open,vol:22:auto", the way a failure is easy to read.
QString describe(const PaneLayout& layout)
{
    // Joins id, height and state name for each sub-pane, in layout order, so a failing row shows
    // the whole layout.
    QStringList parts;
    for (const FittedPane& pane : layout.subPanes)
        parts << QStringLiteral("%1:%2:%3").arg(pane.id).arg(pane.heightPx).arg(paneStateName(pane.state));
    return parts.join(u',');
}

} // namespace

// The table rows show a 64 px minimum for an open pane and 22 px for a strip or an automatically
// collapsed pane, with the price pane sharing the rest by stretch.
class PaneFittingTest final : public QObject {
    Q_OBJECT

private slots:
    void fits_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("priceStretch");
        QTest::addColumn<QString>("panes");
        QTest::addColumn<QStringList>("collapsed");
        QTest::addColumn<QStringList>("pinned");
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("price");
        QTest::addColumn<QString>("fitted");
        QTest::addColumn<int>("relieved");

        const QString four = QStringLiteral("a:1,b:1,c:1,d:1");
        QTest::newRow("no sub-panes") << 500.0 << 5.2 << QString() << QStringList() << QStringList() << false << 500
                                      << QString() << 0;
        // At 400 px the price pane needs 45 % = 180. Four open panes would leave only 144, so the
        // bottom pane drops to 22 and price gets 400 - 192 - 22 = 186.
        QTest::newRow("price keeps 45 %: the bottom pane goes")
            << 400.0 << 5.2 << four << QStringList() << QStringList() << false << 186
            << QStringLiteral("a:64:open,b:64:open,c:64:open,d:22:auto") << 0;
        // Forcing keeps d open and price falls to 144. relieved counts the 1 pane that force kept
        // open.
        QTest::newRow("forced: every pane open at the candles' expense")
            << 400.0 << 5.2 << four << QStringList() << QStringList() << true << 144
            << QStringLiteral("a:64:open,b:64:open,c:64:open,d:64:open") << 1;
        // Plain shares of 800 by stretch (5.2, 2, 1.25, 0.7) put vol below 64, so it is held there
        // and the rest is shared, summing to 800.
        QTest::newRow("stretches with one pane held at the minimum")
            << 800.0 << 5.2 << QStringLiteral("osc:2,mfractal:1.25,vol:0.7") << QStringList() << QStringList() << false
            << 455 << QStringLiteral("osc:173:open,mfractal:108:open,vol:64:open") << 0;
        // The strip takes 22 px and the remaining 578 splits 5.2 : 1 into 485 and 93.
        QTest::newRow("a collapsed pane is a strip")
            << 600.0 << 5.2 << QStringLiteral("a:1,b:1") << QStringList{QStringLiteral("b")} << QStringList() << false
            << 485 << QStringLiteral("a:93:open,b:22:strip") << 0;
        // The pinned d is skipped, so the lowest unpinned pane, c, collapses instead.
        QTest::newRow("a pinned pane stays while an unpinned one goes")
            << 400.0 << 5.2 << four << QStringList() << QStringList{QStringLiteral("d")} << false << 186
            << QStringLiteral("a:64:open,b:64:open,c:22:auto,d:64:open") << 0;
        // Price needs 112.5 of 250. With every unpinned pane gone, c, pinned first, goes before a,
        // leaving 250 - 64 - 66 = 120.
        QTest::newRow("of the pinned panes the oldest pin goes first")
            << 250.0 << 5.2 << four << QStringList() << QStringList{QStringLiteral("c"), QStringLiteral("a")} << false
            << 120 << QStringLiteral("a:64:open,b:22:auto,c:22:auto,d:22:auto") << 0;
        // The user's strip counts as 22 px: 300 - 22 - 128 = 150, which keeps 45 % (135).
        QTest::newRow("collapsed panes count as strips when making room")
            << 300.0 << 5.2 << QStringLiteral("a:1,b:1,c:1") << QStringList{QStringLiteral("a")} << QStringList()
            << false << 150 << QStringLiteral("a:22:strip,b:64:open,c:64:open") << 0;
        QTest::newRow("every pane collapsed")
            << 300.0 << 5.2 << QStringLiteral("a:1,b:1") << QStringList{QStringLiteral("a"), QStringLiteral("b")}
            << QStringList() << false << 256 << QStringLiteral("a:22:strip,b:22:strip") << 0;
        // With no height every pane is an automatic strip and price gets 0.
        QTest::newRow("no height at all") << 0.0 << 5.2 << QStringLiteral("a:1,b:1") << QStringList() << QStringList()
                                          << false << 0 << QStringLiteral("a:22:auto,b:22:auto") << 0;
        // Even forced, a height of -40 is treated like 0.
        QTest::newRow("a negative height counts as none")
            << -40.0 << 5.2 << QStringLiteral("a:1") << QStringList() << QStringList() << true << 0
            << QStringLiteral("a:22:auto") << 0;
        // A stretch of 0 still gets the 64 px minimum, and price takes the remaining 672.
        QTest::newRow("stretches of zero share equally")
            << 800.0 << 5.2 << QStringLiteral("a:0,b:0") << QStringList() << QStringList() << false << 672
            << QStringLiteral("a:64:open,b:64:open") << 0;
        // 900 × 5.2 / 7.2 = 650 for price and 125 each for the others. Nothing needed forcing, so
        // relieved is 0.
        QTest::newRow("forced with room for all relieves none")
            << 900.0 << 5.2 << QStringLiteral("a:1,b:1") << QStringList() << QStringList() << true << 650
            << QStringLiteral("a:125:open,b:125:open") << 0;
        // Forcing does not keep every pane: only a stays open, and 200 - 64 - 66 = 70 is left for
        // price.
        QTest::newRow("forced still collapses what does not fit")
            << 200.0 << 5.2 << four << QStringList() << QStringList() << true << 70
            << QStringLiteral("a:64:open,b:22:auto,c:22:auto,d:22:auto") << 1;
    }

    void fits()
    {
        QFETCH(double, total);
        QFETCH(double, priceStretch);
        QFETCH(QString, panes);
        QFETCH(QStringList, collapsed);
        QFETCH(QStringList, pinned);
        QFETCH(bool, force);
        QFETCH(int, price);
        QFETCH(QString, fitted);
        QFETCH(int, relieved);

        // The collapsed list becomes a set, while the pins stay a list, whose order decides which
        // pin goes first.
        const PaneAsk ask{QSet<QString>(collapsed.begin(), collapsed.end()), pinned, force};
        const PaneFit fit = fitPanes(total, priceStretch, subPanesOf(panes), ask);
        QCOMPARE(describe(fit.layout), fitted);
        QCOMPARE(fit.layout.priceHeightPx, price);
        QCOMPARE(fit.relieved, relieved);
    }

    void paneListStartsWithThePricePane()
    {
        QList<talvo::indicators::PaneSpec> panes;
        panes.append({QStringLiteral("price"), {}, 5.2});
        panes.append({QStringLiteral("osc"), {}, 2});
        panes.append({QStringLiteral("mfractal"), {}, 1.25});
        panes.append({QStringLiteral("vol"), {}, 0.7});
        // The first spec is taken as the price pane with its stretch 5.2, so the result matches
        // the 800 px row of fits.
        const PaneFit fit = fitPanes(800, panes, {});
        QCOMPARE(fit.layout.priceHeightPx, 455);
        QCOMPARE(describe(fit.layout), QStringLiteral("osc:173:open,mfractal:108:open,vol:64:open"));
        // The weights list price first, then each sub-pane's fitted height.
        QCOMPARE(paneHeightWeights(fit.layout), (std::vector<double>{455, 173, 108, 64}));
    }

    void heightAndStrippedSet()
    {
        // A second argument of 0 falls back to a 28 px time axis, and three panes have two 1 px
        // separators between them.
        QCOMPARE(paneHeightFor(600, 0, 3), 600.0 - 28 - 2);
        // With a second argument of 30 and a single pane, there are no separators to subtract.
        QCOMPARE(paneHeightFor(600, 30, 1), 570.0);
        const PaneLayout layout =
            fitPaneLayout(380, 5.2, subPanesOf(QStringLiteral("a:1,b:1,c:1,d:1")), {{QStringLiteral("a")}, {}, false});
        // Both kinds of strip count here: a, collapsed by the user, and d, collapsed to keep price
        // at 45 % of 380.
        QCOMPARE(strippedPanes(layout), (QSet<QString>{QStringLiteral("a"), QStringLiteral("d")}));
    }

    void boxesStackWithSeparators()
    {
        const PaneLayout layout = fitPaneLayout(400, 5.2, subPanesOf(QStringLiteral("a:1,b:1")), {});
        // A measured list longer than the layout (the canvas not yet rebuilt) names the extra pane "price".
        const std::vector<PaneBox> boxes = paneBoxes({200, 90, 22, 40}, layout);
        QCOMPARE(boxes.size(), std::size_t(4));
        QCOMPARE(boxes[0], (PaneBox{QStringLiteral("price"), 0, 200, PaneState::Open}));
        QCOMPARE(boxes[1], (PaneBox{QStringLiteral("a"), 201, 90, layout.subPanes[0].state}));
        QCOMPARE(boxes[2].top, 292);
        QCOMPARE(boxes[3].id, QStringLiteral("price"));
    }

    void appliesToTheCanvas()
    {
        talvo::canvas::ChartCanvas canvas;
        auto& model = canvas.model();
        model.addPane(1);
        model.addPane(1);
        const PaneFit fit =
            fitPanes(400, 5.2, subPanesOf(QStringLiteral("a:1,b:1")), {{QStringLiteral("b")}, {}, false});
        // Applying the layout sets the model's height weights and hides price labels on the pane
        // shown as a strip (b, model pane 2).
        applyPaneLayout(model, fit.layout);
        QCOMPARE(model.heightWeights(), paneHeightWeights(fit.layout));
        QVERIFY(model.pane(1).priceScale.labelsVisible());
        QVERIFY(!model.pane(2).priceScale.labelsVisible());
        // The canvas lays the panes out at the fitted heights, and the boxes follow its layout.
        canvas.resize(600, int(fit.layout.priceHeightPx + 64 + 22 + 2 + 28));
        const std::vector<PaneBox> boxes = paneBoxes(canvas.canvasLayout(), fit.layout);
        QCOMPARE(boxes.size(), std::size_t(3));
        QCOMPARE(boxes[0].height, fit.layout.priceHeightPx);
        QCOMPARE(boxes[2], (PaneBox{QStringLiteral("b"), boxes[1].top + boxes[1].height + 1, 22, PaneState::Strip}));
    }

    void fitterReportsTwoFramesLater()
    {
        talvo::core::ManualTimers timers;
        int fits = 0;
        int reports = 0;
        PaneFitter fitter(
            timers, [&] { ++fits; }, [&] { ++reports; });
        // A build fits at once, fits again one frame later, and reports one frame after that.
        fitter.onBuilt();
        QCOMPARE(fits, 1);
        timers.advance(kDisplayFrameMs);
        QCOMPARE(fits, 2); // the first frame fits again, after the canvas has resized
        QCOMPARE(reports, 0);
        timers.advance(kDisplayFrameMs);
        QCOMPARE(reports, 1);
        QVERIFY(!fitter.reportPending());

        // A fit while waiting starts the wait over: one report, after the last fit.
        fitter.onResized();
        timers.advance(kDisplayFrameMs);
        fitter.onPointerReleased();
        timers.advance(kDisplayFrameMs);
        QCOMPARE(reports, 1);
        timers.advance(kDisplayFrameMs);
        QCOMPARE(reports, 2);
        // No frame timer is left once the report has gone out.
        QCOMPARE(timers.pending(), 0);
    }

    void fitterFitsOnlyOnANewPaneAsk()
    {
        talvo::core::ManualTimers timers;
        int fits = 0;
        PaneFitter fitter(
            timers, [&] { ++fits; }, [] {});
        const PaneAsk ask{{QStringLiteral("osc")}, {}, false};
        fitter.onPaneAskChanged(ask);
        // Asks are compared by value, so an equal ask does not fit again, while a change in force
        // alone does.
        fitter.onPaneAskChanged(ask);
        QCOMPARE(fits, 1);
        fitter.onPaneAskChanged({{QStringLiteral("osc")}, {}, true});
        QCOMPARE(fits, 2);
    }

    void fitterCancelsItsFramesWhenGone()
    {
        talvo::core::ManualTimers timers;
        int reports = 0;
        {
            PaneFitter fitter(
                timers, [] {}, [&] { ++reports; });
            fitter.onBuilt();
        }
        timers.advance(100);
        QCOMPARE(reports, 0);
        QCOMPARE(timers.pending(), 0);
    }
};

// Returns qExec's result, which is 0 when every slot passed.
int runPaneFittingTest(int argc, char** argv)
{
    PaneFittingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pane_fitting.moc"
