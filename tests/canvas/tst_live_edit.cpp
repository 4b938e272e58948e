// A live edit of the newest records repaints only the pane's tail, and the frame it leaves is the
// one a full repaint draws, pixel for pixel: candles, an overlay histogram, solid, dashed, wide and
// translucent lines, markers, a price line, value lines and labels with titles, at ratios 1 and 2.

#include "TestScenes.h"
#include "ui/drawing/canvas/ChartCanvas.h"

#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace talvo::canvas;

namespace {

constexpr int kBars = 240;
constexpr TimeSec kFirst = 1'000'020;
constexpr TimeSec kStep = 60;

struct SceneData {
    std::vector<CandleRecord> candles;
    std::vector<HistogramRecord> volume;
    std::vector<std::vector<LineRecord>> lines;
    std::vector<LineRecord> future; // whitespace after the last bar, as the chart's forward times
};

SceneData sceneData()
{
    SceneData data;
    double price = 100;
    for (int i = 0; i < kBars; ++i) {
        const TimeSec time = kFirst + i * kStep;
        const double open = price;
        price += std::sin(i / 7.0) * 0.8 + std::cos(i / 3.0) * 0.3;
        data.candles.push_back({time, open, std::max(open, price) + 0.4, std::min(open, price) - 0.4, price});
        data.volume.push_back({time, 50 + 40 * std::abs(std::sin(i / 5.0)),
                               price >= open ? qRgba(38, 166, 154, 72) : qRgba(239, 83, 80, 72)});
    }
    for (int line = 0; line < 5; ++line) {
        std::vector<LineRecord> points;
        for (int i = 0; i < kBars; ++i)
            points.push_back({kFirst + i * kStep, data.candles[std::size_t(i)].close + (line - 2) * 1.5});
        data.lines.push_back(std::move(points));
    }
    for (int i = 0; i < 10; ++i)
        data.future.push_back({kFirst + (kBars + i) * kStep, std::nan("")});
    return data;
}

struct Scene {
    ChartCanvas canvas;
    CandleSeries* candles = nullptr;
    HistogramSeries* volume = nullptr;
    std::vector<LineSeries*> lines;

    Scene(const SceneData& data, double ratio, double barSpacing)
    {
        canvas.resize(640, 360);
        canvas.setPixelRatioOverride(ratio);
        ChartModel& model = canvas.model();
        volume = &model.addHistogramSeries(0);
        SeriesOptions overlay;
        overlay.overlay = true;
        overlay.lastValueVisible = false;
        volume->setOptions(overlay);
        volume->setData(data.volume);
        candles = &model.addCandleSeries(0);
        SeriesOptions candleOptions;
        candleOptions.title = QStringLiteral("BTC");
        candleOptions.lastValueLineVisible = true;
        candles->setOptions(candleOptions);
        candles->setData(data.candles);
        candles->addPriceLine({104, QColor(0xff, 0xc1, 0x07), 1, LineDash::Dashed, true, {}});
        std::vector<SeriesMarker> markers;
        for (int i = 5; i < kBars; i += 9) {
            const bool up = i % 2 == 0;
            markers.push_back({data.candles[std::size_t(i)].time,
                               up ? MarkerPosition::BelowBar : MarkerPosition::AboveBar,
                               up ? MarkerShape::ArrowUp : MarkerShape::ArrowDown,
                               up ? QColor(0x26, 0xa6, 0x9a) : QColor(0xef, 0x53, 0x50),
                               1.5,
                               {}});
        }
        candles->setMarkers(markers);
        const LineDash dashes[] = {LineDash::Solid, LineDash::Dashed, LineDash::Dotted, LineDash::LongDashed,
                                   LineDash::Solid};
        for (std::size_t i = 0; i < data.lines.size(); ++i) {
            LineSeries& line = model.addLineSeries(0);
            QColor colour = QColor::fromHsv(int(i) * 60, 200, 230);
            if (i == 4)
                colour.setAlphaF(0.5);
            line.setStyle({colour, i % 2 == 0 ? 2.0 : 1.0, dashes[i]});
            SeriesOptions options;
            options.title = QStringLiteral("L%1").arg(i);
            line.setOptions(options);
            line.setData(data.lines[i]);
            lines.push_back(&line);
        }
        model.addLineSeries(0).setData(data.future);
        // A fixed price range, so that the edits keep the scale (what an edit that moves it does is
        // tested on its own).
        model.priceScale(0).setFixedRange({92, 118});
        model.timeScale().setBarSpacing(barSpacing);
        model.timeScale().setRightOffset(3);
    }

    QImage render()
    {
        const double ratio = canvas.pixelRatio();
        QImage image(canvas.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        QPainter painter(&image);
        canvas.paintFrame(painter);
        return image;
    }
};

// Where a line is cut by the repainted region the raster engine may round its antialiased edge
// one step differently; anything more is a fault.
constexpr int kRoundingTolerance = 2;

int largestChannelDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 255;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            largest =
                std::max({largest, std::abs(qRed(rowA[x]) - qRed(rowB[x])), std::abs(qGreen(rowA[x]) - qGreen(rowB[x])),
                          std::abs(qBlue(rowA[x]) - qBlue(rowB[x])), std::abs(qAlpha(rowA[x]) - qAlpha(rowB[x]))});
        }
    }
    return largest;
}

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
