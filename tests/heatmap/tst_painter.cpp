// The painter on a small pane: threshold and opacity on the pixels, shared pixel columns, the
// depth bars of the newest column and the report of the scale.

#include "HeatScene.h"

#include <QSignalSpy>
#include <QTest>

using namespace talvo::heatmap;
using talvo::market::HeatColumn;

namespace {

const std::array<QString, 5> kStops{"#0000ff", "#00ffff", "#00ff00", "#ffff00", "#ff0000"};

HeatTheme testTheme(bool dark = true)
{
    return {dark, kStops, QColor(0, 200, 0), QColor(200, 0, 0)};
}

// Rows 0 … 9 with quantities 1 … 10: the scale is 9 (the 98th percentile of 1 … 10).
std::vector<double> risingRows()
{
    return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
}

std::unique_ptr<HeatmapPainter> painterFor(const talvo::market::HeatLayer& layer, HeatSettings settings = {0, 1},
                                           bool dark = true)
{
    auto painter = std::make_unique<HeatmapPainter>();
    painter->setTheme(testTheme(dark));
    painter->setSettings(settings);
    painter->setLayer(layer);
    return painter;
}

QRgb rampPixel(const HeatmapPainter& painter, int level)
{
    return heatPixelsOf(painter.ramp())[std::size_t(level)];
}

} // namespace

class PainterTest final : public QObject {
    Q_OBJECT

private slots:
    void paintsEachRowInItsLevelColour()
    {
        // Two columns 10 px wide; the newest one, right of the first, is kept away from the bars.
        HeatScene scene(2, 10, 2);
        auto painter = painterFor(heatLayer({heatColumn(0, 1, 0, risingRows()), heatColumn(1, 1, 30, {1})}));
        const QImage image = scene.render(*painter);
        QCOMPARE(painter->scale(), std::optional<double>(9));
        // Column 0 spans x 0 … 9 (its centre is 40 − (1 + 2 + 0.5) × 10).
        const int x = 5;
        QCOMPARE(image.pixel(x, scene.rowY(9)), (rampPixel(*painter, 64)));
        QCOMPARE(image.pixel(x, scene.rowY(8)), (rampPixel(*painter, 64)));
        // 5 / 9 of the scale: round(35) + 1.
        QCOMPARE(image.pixel(x, scene.rowY(4)), (rampPixel(*painter, 36)));
        QCOMPARE(qAlpha(image.pixel(x, scene.rowY(10))), 0);
        QCOMPARE(qAlpha(image.pixel(25, scene.rowY(4))), 0);
    }

    void rowsAThirdOfAPixelMergeByFour()
    {
        // Prices 0 … 120 on 40 pixels: a row of step 1 is a third of a pixel, so rows merge by 4.
        HeatScene scene(1, 10, 2);
        scene.price.setFixedRange({0, 120});
        auto painter = painterFor(heatLayer({heatColumn(0, 1, 0, {1, 1, 1, 1, 10, 10, 10, 10})}));
        const QImage image = scene.render(*painter);
        // The cells are the sums of four rows, 4 and 40; the 98th percentile of two is the first.
        QCOMPARE(painter->scale(), std::optional<double>(4));
        // Merged row 0 (prices 0 … 4) lands on pixel row 39, merged row 1 (4 … 8) on rows 37 and 38.
        for (int y = 35; y < 40; ++y)
            QCOMPARE(qAlpha(image.pixel(15, y)) > 0, y >= 37);
    }

    void thresholdHidesWeakCells_data()
    {
        QTest::addColumn<double>("threshold");
        QTest::addColumn<int>("firstShownRow");
        QTest::newRow("none") << 0.0 << 0;
        QTest::newRow("10 %") << 0.1 << 0;    // 1 / 9 = 0.11
        QTest::newRow("30 %") << 0.3 << 2;    // 3 / 9 = 0.33
        QTest::newRow("90 %") << 0.9 << 8;    // 9 / 9
        QTest::newRow("clamped") << 5.0 << 8; // taken as 0.9
    }

    void thresholdHidesWeakCells()
    {
        QFETCH(double, threshold);
        QFETCH(int, firstShownRow);
        HeatScene scene(2, 10, 2);
        auto painter =
            painterFor(heatLayer({heatColumn(0, 1, 0, risingRows()), heatColumn(1, 1, 30, {1})}), {threshold, 1});
        const QImage image = scene.render(*painter);
        for (int row = 0; row < 10; ++row)
            QCOMPARE(qAlpha(image.pixel(5, scene.rowY(row))) > 0, row >= firstShownRow);
    }

    void opacityFadesHeatAndBarsAlike()
    {
        HeatScene scene(2, 10, 2);
        const auto layer = heatLayer({heatColumn(0, 1, 0, risingRows()), heatColumn(1, 1, 30, {4})});
        auto opaque = painterFor(layer, {0, 1});
        auto faded = painterFor(layer, {0, 0.2});
        const QImage full = scene.render(*opaque);
        const QImage light = scene.render(*faded);
        const QPoint heat(5, scene.rowY(9));
        const QPoint bar(39, scene.rowY(30));
        for (const QPoint& at : {heat, bar}) {
            QVERIFY(qAlpha(full.pixel(at)) > 100);
            QVERIFY(qAbs(qAlpha(light.pixel(at)) - qRound(0.2 * qAlpha(full.pixel(at)))) <= 2);
        }
    }

    void themesDifferInAlpha()
    {
        HeatScene scene(2, 10, 2);
        const auto layer = heatLayer({heatColumn(0, 1, 0, risingRows()), heatColumn(1, 1, 30, {1})});
        const QImage dark = scene.render(*painterFor(layer, {0, 1}, true));
        const QImage light = scene.render(*painterFor(layer, {0, 1}, false));
        // The weakest cell, 1 / 9 of the scale, is ramp colour 7: 0.55 + 0.4 × 7 / 63 = 0.594 dark,
        // 0.45 + 0.5 × 7 / 63 = 0.506 light; the strongest is 0.95 in both.
        QCOMPARE(qAlpha(dark.pixel(5, scene.rowY(0))), 151);
        QCOMPARE(qAlpha(light.pixel(5, scene.rowY(0))), 129);
        QCOMPARE(qAlpha(dark.pixel(5, scene.rowY(9))), 242);
        QCOMPARE(qAlpha(light.pixel(5, scene.rowY(9))), 242);
        // Painters made one after the other each follow their own theme and stops.
        QCOMPARE(scene.render(*painterFor(layer, {0, 1}, true)), dark);
        HeatmapPainter otherStops;
        HeatTheme theme = testTheme(true);
        theme.heatStops[4] = QStringLiteral("#00ff00");
        otherStops.setTheme(theme);
        QVERIFY(otherStops.ramp() != painterFor(layer)->ramp());
        QCOMPARE(otherStops.ramp(), heatRamp(theme.heatStops, true));
    }

    void sharedPixelsShowTheHighestLevel()
    {
        // 80 columns on 40 pixels: two columns per pixel, one weak, one strong.
        std::vector<HeatColumn> columns;
        for (int c = 0; c < 80; ++c)
            columns.push_back(heatColumn(c, 1, 5, {c % 2 ? 10.0 : 1.0}));
        HeatScene scene(80, 0.5);
        auto painter = painterFor(heatLayer(columns));
        const QImage image = scene.render(*painter);
        // Left of the depth bars (the last 10 pixels) every pixel shows the strong colour.
        for (int x = 0; x < 30; ++x)
            QCOMPARE(image.pixel(x, scene.rowY(5)), (rampPixel(*painter, 64)));
    }

    void mixedStepsShareASlotPerPixelRow()
    {
        // Step 0.5 rows 10 … 13 (prices 5 … 7) and step 1 row 6 in the same pixel column; at one
        // price unit per pixel the 0.5 rows merge by 2 into rows 5 and 6 holding 1 each.
        std::vector<HeatColumn> columns{heatColumn(0, 0.5, 10, {1, 0, 1, 0}), heatColumn(1, 1, 6, {40}),
                                        heatColumn(2, 1, 30, {10, 10, 10, 10})};
        HeatScene scene(3, 0.4, 50);
        auto painter = painterFor(heatLayer(columns));
        const QImage image = scene.render(*painter);
        QCOMPARE(painter->scale(), std::optional<double>(10));
        const int x = int(std::floor(scene.time.indexToX(0)));
        QCOMPARE(int(std::floor(scene.time.indexToX(2))), x);
        QCOMPARE(image.pixel(x, scene.rowY(6)), (rampPixel(*painter, 64)));
        QCOMPARE(image.pixel(x, scene.rowY(5)), (rampPixel(*painter, 7)));
        QCOMPARE(qAlpha(image.pixel(x, scene.rowY(7))), 0);
    }

    void rasterClearsOnlyWhatTheLastFrameLeft()
    {
        HeatRaster raster;
        QVERIFY(raster.prepare(8, 8));
        raster.beginSlot(1, 4);
        raster.addSegment(0, 6, 0xff112233);
        raster.beginSlot(6, 9); // clipped to the pane
        raster.addSegment(5, 8, 0xff445566);
        raster.paint();
        QCOMPARE(raster.dirty(), QRect(1, 0, 7, 8));
        QCOMPARE(raster.image().pixel(3, 5), 0xff112233u);
        QCOMPARE(raster.image().pixel(7, 7), 0xff445566u);
        QCOMPARE(raster.image().pixel(5, 7), 0u);
        // The next, smaller frame leaves nothing of the last one behind.
        QVERIFY(raster.prepare(8, 8));
        raster.beginSlot(2, 3);
        raster.addSegment(2, 3, 0xff778899);
        raster.paint();
        QCOMPARE(raster.dirty(), QRect(2, 2, 1, 1));
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x)
                QCOMPARE(raster.image().pixel(x, y), x == 2 && y == 2 ? 0xff778899u : 0u);
        }
        QVERIFY(!raster.prepare(0, 8));
    }

    void depthBarsShowOnlyTheNewestColumn()
    {
        // The older column has a wall at row 20; the newest has bids at 10 … 13 and an ask at 15,
        // one bid ten times the others.
        HeatScene scene(2, 8, 2);
        const auto layer =
            heatLayer({heatColumn(0, 1, 20, {500}), heatColumn(1, 1, 10, {1, 2, 2, 20}, {0, 0, 0, 0, 0, 2})});
        auto painter = painterFor(layer);
        const QImage image = scene.render(*painter);
        const auto barLength = [&](int row) {
            int length = 0;
            while (length < scene.widthPx && qAlpha(image.pixel(scene.widthPx - 1 - length, scene.rowY(row))) > 0)
                ++length;
            return length;
        };
        // Longest bar: min(120, 40 / 4) = 10 px. The 98th percentile of 1, 2, 2, 20 and 2 is 2.
        QCOMPARE(barLength(13), 10); // ten times the percentile runs the full length, no longer
        QCOMPARE(barLength(10), 5);
        QCOMPARE(barLength(11), 10);
        QCOMPARE(barLength(20), 0);
        QCOMPARE(barLength(14), 0);
        const QColor bid = image.pixelColor(scene.widthPx - 1, scene.rowY(13));
        const QColor ask = image.pixelColor(scene.widthPx - 1, scene.rowY(15));
        QVERIFY(qAbs(bid.green() - 200) <= 1 && bid.red() == 0 && bid.alpha() == 140);
        QVERIFY(qAbs(ask.red() - 200) <= 1 && ask.green() == 0 && ask.alpha() == 140);
    }

    void reportsTheScaleAfterDrawing()
    {
        HeatScene scene(2, 10, 2);
        auto painter = painterFor(heatLayer({heatColumn(0, 1, 0, risingRows()), heatColumn(1, 1, 30, {1})}));
        std::vector<std::optional<double>> reports;
        painter->setOnHeatScale([&](std::optional<double> scale) { reports.push_back(scale); });
        scene.render(*painter);
        QVERIFY(reports.empty());
        QCoreApplication::processEvents();
        QCOMPARE(reports, (std::vector<std::optional<double>>{9.0}));
        scene.render(*painter);
        QCoreApplication::processEvents();
        QCOMPARE(reports.size(), std::size_t(1));
        painter->setLayer(nullptr);
        QCoreApplication::processEvents();
        QCOMPARE(reports.back(), std::optional<double>());
        QCOMPARE(qAlpha(scene.render(*painter).pixel(5, scene.rowY(9))), 0);
    }

    void noReportReachesADestroyedPainter()
    {
        HeatScene scene(2, 10, 2);
        auto painter = painterFor(heatLayer({heatColumn(0, 1, 0, risingRows()), heatColumn(1, 1, 30, {1})}));
        int reports = 0;
        painter->setOnHeatScale([&](std::optional<double>) { ++reports; });
        scene.render(*painter);
        painter.reset();
        QCoreApplication::processEvents();
        QCOMPARE(reports, 0);
    }

    void columnsOffTheTimeAxisAreLeftOut()
    {
        // Minute 1 has no candle on the axis (times 0, 2 and 3 only); its column is not drawn.
        HeatScene scene(4, 10, 0);
        scene.time.setTimes({0, 120, 180, 240});
        scene.time.setRightOffset(0);
        auto painter = painterFor(heatLayer(
            {heatColumn(0, 1, 0, {5}), heatColumn(1, 1, 1, {5}), heatColumn(2, 1, 2, {5}), heatColumn(4, 1, 30, {1})}));
        const QImage image = scene.render(*painter);
        QVERIFY(qAlpha(image.pixel(5, scene.rowY(0))) > 0);  // minute 0 at index 0
        QVERIFY(qAlpha(image.pixel(15, scene.rowY(2))) > 0); // minute 2 at index 1
        for (int x = 0; x < 30; ++x)
            QCOMPARE(qAlpha(image.pixel(x, scene.rowY(1))), 0);
    }
};

int runPainterTest(int argc, char** argv)
{
    PainterTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_painter.moc"
