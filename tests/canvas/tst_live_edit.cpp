// A live edit of the newest records repaints only the pane's tail, and the frame it leaves is the
// one a full repaint draws, pixel for pixel: candles, an overlay histogram, solid, dashed, wide and
// translucent lines, markers, a price line, value lines and labels with titles, at ratios 1 and 2.

#include "CanvasScene.h"
#include "TestScenes.h"

#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace talvo::canvas;

using namespace scene;

namespace {

// Where a line is cut by the repainted region the raster engine may round its antialiased edge
// one step differently; anything more is a fault.
constexpr int kRoundingTolerance = 2;

// Changes the newest candle (and the lines' newest points) within the price range shown.
void nudgeNewest(SceneData& data, Scene* scene)
{
    CandleRecord& last = data.candles.back();
    last.close += 0.35;
    last.high = std::max(last.high, last.close);
    // Between the visible columns' least and greatest, so that the overlay keeps its scale.
    HistogramRecord& column = data.volume.back();
    column.value = 70;
    if (scene) {
        scene->candles->update(last);
        scene->volume->update(column);
    }
    for (std::size_t i = 0; i < data.lines.size(); ++i) {
        data.lines[i].back().value += 0.2 * double(i + 1);
        if (scene)
            scene->lines[i]->update(data.lines[i].back());
    }
}

// A new bar where the future's first placeholder stood: the axis keeps its times.
void appendBar(SceneData& data, Scene* scene)
{
    const CandleRecord& last = data.candles.back();
    const CandleRecord bar{last.time + kStep, last.close, last.close + 0.3, last.close - 0.2, last.close + 0.1};
    data.candles.push_back(bar);
    data.volume.push_back({bar.time, 60, qRgba(38, 166, 154, 72)});
    if (scene) {
        scene->candles->update(bar);
        scene->volume->update(data.volume.back());
    }
}

} // namespace

class LiveEditTest final : public QObject {
    Q_OBJECT

private slots:
    void aLiveEditPaintsTheSameFrameAsAFullRepaint_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("barSpacing");
        QTest::addColumn<bool>("appendsBar");
        QTest::newRow("newest bar, ratio 1") << 1.0 << 2.5 << false;
        QTest::newRow("newest bar, ratio 2") << 2.0 << 2.5 << false;
        QTest::newRow("newest bar, wide bars, ratio 2") << 2.0 << 9.0 << false;
        QTest::newRow("bars narrower than a pixel") << 1.0 << 0.6 << false;
        QTest::newRow("new bar over a placeholder, ratio 1") << 1.0 << 2.5 << true;
        QTest::newRow("new bar over a placeholder, ratio 2") << 2.0 << 4.0 << true;
    }

    void aLiveEditPaintsTheSameFrameAsAFullRepaint()
    {
        QFETCH(double, ratio);
        QFETCH(double, barSpacing);
        QFETCH(bool, appendsBar);
        SceneData data = sceneData();
        Scene live(data, ratio, barSpacing);
        live.render();
        // The first edit's labels and value line move; the second shows what stays after them.
        for (int edit = 0; edit < 2; ++edit) {
            live.canvas.resetRenderStats();
            if (appendsBar && edit == 0)
                appendBar(data, &live);
            else
                nudgeNewest(data, &live);
            const QImage edited = live.render();
            QCOMPARE(live.canvas.renderStats().paneLayerRenders, 0);
            QCOMPARE(live.canvas.renderStats().paneTailRenders, 1);
            QCOMPARE(live.canvas.renderStats().timeAxisRenders, 0);

            Scene fresh(data, ratio, barSpacing);
            const QImage whole = fresh.render();
            QCOMPARE(edited.size(), whole.size());
            QVERIFY2(largestChannelDifference(edited, whole) <= kRoundingTolerance,
                     qPrintable(QStringLiteral("edit %1 differs from a full repaint").arg(edit)));
        }
    }

    void anEditThatMovesThePriceScaleRepaintsThePane()
    {
        SceneData data = sceneData();
        Scene live(data, 1, 2.5);
        live.canvas.model().priceScale(0).setAutoScale(true);
        live.render();
        QVERIFY(live.canvas.model().priceScale(0).range().max < 150);
        live.canvas.resetRenderStats();
        CandleRecord last = data.candles.back();
        last.high += 50;
        live.candles->update(last);
        live.render();
        QCOMPARE(live.canvas.renderStats().paneLayerRenders, 1);
        QCOMPARE(live.canvas.renderStats().paneTailRenders, 0);
    }

    void anEditOutOfSightRepaintsOnlyTheAxisSide()
    {
        SceneData data = sceneData();
        Scene live(data, 1, 2.5);
        // Scrolled back: the newest bars are off the plot to the right.
        live.canvas.model().timeScale().setRightOffset(-150);
        live.render();
        live.canvas.resetRenderStats();
        nudgeNewest(data, &live);
        const QImage edited = live.render();
        QCOMPARE(live.canvas.renderStats().paneTailRenders, 1);
        Scene fresh(data, 1, 2.5);
        fresh.canvas.model().timeScale().setRightOffset(-150);
        const QImage whole = fresh.render();
        QVERIFY(largestChannelDifference(edited, whole) <= kRoundingTolerance);
    }
};

int runLiveEditTest(int argc, char** argv)
{
    LiveEditTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_live_edit.moc"
