// Pixel rules of the chart's own drawings on small scenes: the now line's column and colour (live
// and replay, ratio 1 and 2), the future shade right of it, and the direction of the hatching.

#include "DrawingTests.h"
#include "ui/drawing/ScenePrimitives.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace talvo;
using namespace talvo::drawing;

namespace {

// Rounded down to a whole hour so the pane's twenty candles fall on hour boundaries.
constexpr qint64 kStart = 1'700'000'000 / 3600 * 3600;

struct SmallPane final {
    // A 200 × 60 pane of twenty hourly candles 10 px apart. The image is in device pixels, so
    // ratio 2 gives 400 × 120, while the scales and rect stay in logical pixels.
    explicit SmallPane(double ratio)
        : image(QSize(200, 60) * ratio, QImage::Format_ARGB32_Premultiplied)
    {
        std::vector<canvas::TimeSec> times;
        for (int i = 0; i < 20; ++i)
            times.push_back(kStart + i * 3600);
        timeScale.setTimes(times);
        timeScale.setWidth(200);
        timeScale.setBarSpacing(10);
        priceScale.setHeight(60);
        geometry.rect = QRect(0, 0, 200, 60);
        geometry.horizontalPixelRatio = ratio;
        geometry.verticalPixelRatio = ratio;
        geometry.timeScale = &timeScale;
        geometry.priceScale = &priceScale;
        scene.times = times;
        scene.tfSec = 3600;
        // Each theme colour differs plainly from the others and from the black surface, so a
        // pixel's colour says which drawing covered it.
        scene.theme.surface = Qt::black;
        scene.theme.accentText = QColor(0, 0, 255);
        scene.theme.replay = QColor(255, 0, 255);
        scene.theme.future = QColor(0, 64, 0);
        scene.theme.hatch = QColor(255, 255, 255);
        scene.theme.borderStrong = QColor(255, 0, 0);
        image.fill(Qt::black);
    }
    void paint(BackdropPrimitive::Role role = BackdropPrimitive::Role::SubPane)
    {
        // Paints the backdrop over the image as it stands; each test sets up the scene first and
        // then calls this once.
        BackdropPrimitive primitive(scene, role);
        QPainter painter(&image);
        primitive.paint(painter, geometry);
    }
    canvas::TimeScale timeScale;
    canvas::PriceScale priceScale;
    canvas::PaneGeometry geometry;
    ChartScene scene;
    QImage image;
};

// How often a lit pixel is lit again one step along (dx, dy): high along the hatch lines.
double continuation(const QImage& image, int dx, int dy)
{
    // A lit pixel has red at least 128. The 2-pixel margin keeps (x + dx, y + dy) inside the image
    // for steps of one.
    int lit = 0;
    int continued = 0;
    for (int y = 2; y < image.height() - 2; ++y) {
        for (int x = 2; x < image.width() - 2; ++x) {
            if (qRed(image.pixel(x, y)) < 128)
                continue;
            ++lit;
            if (qRed(image.pixel(x + dx, y + dy)) >= 128)
                ++continued;
        }
    }
    // An image with no lit pixel gives 0, which fails the > 0.8 checks instead of dividing by
    // zero.
    return lit == 0 ? 0 : double(continued) / lit;
}

} // namespace

class ScenePixelsTest final : public QObject {
    Q_OBJECT

private slots:
    void nowLine_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<bool>("replay");
        QTest::newRow("live x1") << 1.0 << false;
        QTest::newRow("replay x1") << 1.0 << true;
        QTest::newRow("live x2") << 2.0 << false;
    }
    void nowLine()
    {
        QFETCH(double, ratio);
        QFETCH(bool, replay);
        SmallPane pane(ratio);
        pane.scene.nowSec = kStart + 12 * 3600;
        pane.scene.replay = replay;
        pane.scene.showFuture = true;
        pane.paint();
        // The now time in device pixels: its logical x times the ratio, rounded.
        const int x = int(std::lround(*pane.geometry.xOfTime(*pane.scene.nowSec) * ratio));
        // Replay draws the now line in the replay colour, live drawing in the accent colour.
        const QColor line = replay ? pane.scene.theme.replay : pane.scene.theme.accentText;
        // The line's width is max(1, floor(ratio)); its dash starts at the top.
        for (int column = x; column < x + int(std::max(1.0, std::floor(ratio))); ++column)
            QCOMPARE(pane.image.pixelColor(column, 1), line);
        // Row int(5 × ratio) falls in the first dash gap, where the future shade shows through.
        // The column left of the line stays black because the shade starts at the line.
        QCOMPARE(pane.image.pixelColor(x, int(5 * ratio)), pane.scene.theme.future); // in the gap
        QCOMPARE(pane.image.pixelColor(x - 1, 10), QColor(Qt::black));
        // The right-most column is shaded too.
        QCOMPARE(pane.image.pixelColor(pane.image.width() - 1, 10), pane.scene.theme.future);
    }

    void noShadeWithoutFuture()
    {
        SmallPane pane(1);
        pane.scene.nowSec = kStart + 12 * 3600;
        pane.scene.showFuture = false;
        pane.paint();
        // With showFuture off nothing right of the line is shaded, yet the line itself is still
        // drawn.
        QCOMPARE(pane.image.pixelColor(pane.image.width() - 1, 10), QColor(Qt::black));
        const int x = int(std::lround(*pane.geometry.xOfTime(*pane.scene.nowSec)));
        QCOMPARE(pane.image.pixelColor(x, 1), pane.scene.theme.accentText);
    }

    void hatchDirections()
    {
        QImage rising(60, 60, QImage::Format_ARGB32_Premultiplied);
        rising.fill(Qt::black);
        QImage falling = rising;
        {
            QPainter painter(&rising);
            paintHatch(painter, 0, 60, 60, 1, Qt::white, true);
        }
        {
            QPainter painter(&falling);
            paintHatch(painter, 0, 60, 60, 1, Qt::white, false);
        }
        // Rising lines run up and to the right: (x + 1, y − 1) continues them.
        QVERIFY(continuation(rising, 1, -1) > 0.8);
        // Across the lines the continuation must stay below 0.5, so one image cannot pass both
        // directions.
        QVERIFY(continuation(rising, 1, 1) < 0.5);
        QVERIFY(continuation(falling, 1, 1) > 0.8);
        QVERIFY(continuation(falling, 1, -1) < 0.5);
    }

    void historyEdgeBar()
    {
        SmallPane pane(1);
        pane.scene.edgeSec = kStart + 8 * 3600;
        pane.paint();
        // The bar is half a candle (5 px) left of the edge candle's x, rounded to a column.
        const int s = int(std::lround(*pane.geometry.xOfTime(*pane.scene.edgeSec) - 5));
        QCOMPARE(pane.image.pixelColor(s, 30), pane.scene.theme.borderStrong);
        // Hatched left of the bar, untouched right of it.
        int litLeft = 0;
        for (int x = 0; x < s; ++x)
            litLeft += qRed(pane.image.pixel(x, 30)) > 128 ? 1 : 0;
        // Some hatch pixel must be lit left of the bar, and every column right of it up to 199
        // must stay black.
        QVERIFY(litLeft > 0);
        for (int x = s + 1; x < 200; ++x)
            QCOMPARE(pane.image.pixelColor(x, 30), QColor(Qt::black));
    }
};

int runScenePixelsTest(int argc, char** argv)
{
    ScenePixelsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scene_pixels.moc"
