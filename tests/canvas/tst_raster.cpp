// Direct drawing into the layer images draws what the raster engine draws: rectangles exactly,
// wide antialiased line pieces and filled bands within antialiasing of the engine's edges, and a whole frame of
// candles, columns and lines that differs from the engine's only in a few antialiased pixels.

#include "CanvasScene.h"
#include "TestScenes.h"
#include "ui/drawing/canvas/LineStroker.h"
#include "ui/drawing/canvas/PaneLayers.h"
#include "ui/drawing/canvas/RasterFill.h"
#include "ui/drawing/canvas/RasterTarget.h"

#include <QPainter>
#include <QTest>

#include <functional>

using namespace talvo::canvas;

namespace {

// Antialiased edges of a wide line may differ from the engine's by this much a channel: both
// compute the covered area of a pixel, but where two pieces overlap at a join their areas add up
// here (as in a path fill) while the engine blends one piece over the other; the two differ by
// at most a quarter of the contrast, at two half-covered pixels.
constexpr int kEdgeTolerance = 64;
// A difference this small is rounding; a frame has only a few pixels beyond it.
constexpr int kRounding = 2;

struct Difference {
    int largest = 0;
    qint64 pixels = 0;         // pixels that differ at all
    qint64 beyondRounding = 0; // pixels that differ by more than rounding
};

Difference differenceOf(const QImage& a, const QImage& b)
{
    Difference difference;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int largest =
                std::max({std::abs(qRed(rowA[x]) - qRed(rowB[x])), std::abs(qGreen(rowA[x]) - qGreen(rowB[x])),
                          std::abs(qBlue(rowA[x]) - qBlue(rowB[x])), std::abs(qAlpha(rowA[x]) - qAlpha(rowB[x]))});
            difference.largest = std::max(difference.largest, largest);
            difference.pixels += largest > 0 ? 1 : 0;
            difference.beyondRounding += largest > kRounding ? 1 : 0;
        }
    }
    return difference;
}

// Paints on a fresh image twice, directly and through the engine.
std::pair<QImage, QImage> paintBothWays(QSize size, QImage::Format format, const QRegion& clip,
                                        const std::function<void(QPainter&)>& paint)
{
    const auto once = [&](bool direct) {
        RasterTarget::setEnabled(direct);
        QImage image(size, format);
        image.fill(QColor(30, 34, 45));
        QPainter painter(&image);
        if (!clip.isEmpty())
            painter.setClipRegion(clip);
        painter.setRenderHint(QPainter::Antialiasing, true);
        paint(painter);
        return image;
    };
    const QImage direct = once(true);
    const QImage engine = once(false);
    RasterTarget::setEnabled(true);
    return {direct, engine};
}

} // namespace

class RasterTest final : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { RasterTarget::setEnabled(true); }

    void rectanglesAreTheEnginesExactly_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QRegion>("clip");
        QTest::addColumn<int>("format");
        const QRegion none;
        const QRegion twoBoxes = QRegion(5, 5, 20, 30) + QRegion(40, 10, 15, 15);
        QTest::newRow("opaque") << QColor(38, 166, 154) << QRect(3, 4, 20, 30) << none
                                << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("translucent") << QColor(239, 83, 80, 72) << QRect(3, 4, 20, 30) << none
                                     << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("translucent on RGB32")
            << QColor(239, 83, 80, 130) << QRect(0, 0, 64, 48) << none << int(QImage::Format_RGB32);
        QTest::newRow("past the image's edges")
            << QColor(200, 200, 0, 200) << QRect(-10, 40, 100, 30) << none << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("clipped to a region")
            << QColor(10, 120, 250, 90) << QRect(0, 0, 64, 48) << twoBoxes << int(QImage::Format_ARGB32_Premultiplied);
        QTest::newRow("transparent") << QColor(0, 0, 0, 0) << QRect(0, 0, 64, 48) << none
                                     << int(QImage::Format_ARGB32_Premultiplied);
    }

    void rectanglesAreTheEnginesExactly()
    {
        QFETCH(QColor, colour);
        QFETCH(QRect, rect);
        QFETCH(QRegion, clip);
        QFETCH(int, format);
        const auto [direct, engine] =
            paintBothWays(QSize(64, 48), QImage::Format(format), clip, [&](QPainter& painter) {
                const std::optional<RasterTarget> target = RasterTarget::of(painter);
                QCOMPARE(target.has_value(), RasterTarget::enabled());
                if (target)
                    target->fillRect(rect, colour);
                else
                    painter.fillRect(rect, colour);
            });
        QCOMPARE(differenceOf(direct, engine).largest, 0);
    }

    void widePiecesMatchTheEnginesWithinAntialiasing_data()
    {
        QTest::addColumn<std::vector<QPointF>>("points");
        QTest::addColumn<double>("width");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("dash");
        QTest::addColumn<QRegion>("clip");
        const QColor teal(38, 166, 154);
        const QColor halfRed(239, 83, 80, 128);
        const int solid = int(LineDash::Solid);
        const QRegion none;
        QTest::newRow("horizontal") << std::vector<QPointF>{{4, 20.5}, {90, 20.5}} << 2.0 << teal << solid << none;
        QTest::newRow("horizontal between rows")
            << std::vector<QPointF>{{4.3, 20.25}, {90.6, 20.25}} << 2.0 << teal << solid << none;
        QTest::newRow("vertical") << std::vector<QPointF>{{30.5, 2}, {30.5, 60}} << 2.0 << teal << solid << none;
        QTest::newRow("diagonal") << std::vector<QPointF>{{3, 3}, {80, 58}} << 2.0 << teal << solid << none;
        QTest::newRow("steep") << std::vector<QPointF>{{40.2, 1.7}, {44.9, 62.1}} << 3.0 << teal << solid << none;
        QTest::newRow("price-like zigzag")
            << std::vector<QPointF>{{2, 30}, {3.4, 28.2}, {4.8, 31.9}, {6.2, 29.5}, {7.6, 35}, {9, 12}, {10.4, 40}}
            << 2.0 << teal << solid << none;
        QTest::newRow("translucent zigzag")
            << std::vector<QPointF>{{2, 30}, {12, 18}, {22, 44}, {32, 20}, {42, 50}} << 2.0 << halfRed << solid << none;
        QTest::newRow("dashed") << std::vector<QPointF>{{2, 10}, {60, 50}, {95, 15}} << 2.0 << teal
                                << int(LineDash::Dashed) << none;
        QTest::newRow("dotted, wide") << std::vector<QPointF>{{2, 10}, {95, 50}} << 4.0 << teal << int(LineDash::Dotted)
                                      << none;
        QTest::newRow("out of the image")
            << std::vector<QPointF>{{-30, -20}, {50, 30}, {140, 90}} << 2.0 << teal << solid << none;
        QTest::newRow("clipped") << std::vector<QPointF>{{2, 30}, {30, 5}, {60, 55}, {95, 10}} << 2.0 << teal << solid
                                 << QRegion(20, 0, 50, 64);
    }

    void widePiecesMatchTheEnginesWithinAntialiasing()
    {
        QFETCH(std::vector<QPointF>, points);
        QFETCH(double, width);
        QFETCH(QColor, colour);
        QFETCH(int, dash);
        QFETCH(QRegion, clip);
        const auto [direct, engine] =
            paintBothWays(QSize(100, 64), QImage::Format_ARGB32_Premultiplied, clip, [&](QPainter& painter) {
                strokePolyline(painter, points, colour, width, LineDash(dash), clip);
            });
        const Difference difference = differenceOf(direct, engine);
        QVERIFY2(difference.largest <= kEdgeTolerance, qPrintable(QString::number(difference.largest)));
        // The line itself is there: the frame differs from the background where it runs.
        QImage background(direct.size(), direct.format());
        background.fill(QColor(30, 34, 45));
        QVERIFY(differenceOf(direct, background).pixels > 0);
    }

    // A piece too long for the scratch mask is left to the engine, together with the mask's pieces.
    void aPieceTooLongForTheMaskIsTheEngines()
    {
        const std::vector<QPointF> points{{2, 2}, {1400, 990}, {1410, 995}};
        const auto [direct, engine] =
            paintBothWays(QSize(1440, 1000), QImage::Format_RGB32, {}, [&](QPainter& painter) {
                strokePolyline(painter, points, QColor(38, 166, 154), 2.0, LineDash::Solid);
            });
        const Difference difference = differenceOf(direct, engine);
        QVERIFY2(difference.largest <= kEdgeTolerance, qPrintable(QString::number(difference.largest)));
        // The long piece itself is the engine's, pixel for pixel, away from the short one.
        QCOMPARE(direct.copy(0, 0, 1000, 700), engine.copy(0, 0, 1000, 700));
    }

    void bandsMatchTheEnginesWithinAntialiasing_data()
    {
        QTest::addColumn<QPolygonF>("polygon");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QRegion>("clip");
        QTest::addColumn<QSize>("size");
        const QColor opaque(33, 150, 243);
        const QColor faint(33, 150, 243, 40);
        const QSize small(100, 64);
        // An upper line forwards and a lower line backwards, as a channel's fill is made.
        const QPolygonF channel{{2, 20.3},  {20, 12.7}, {41.5, 18}, {60, 8.2},  {97, 15.5},
                                {97, 40.1}, {60, 30.8}, {41.5, 44}, {20, 36.6}, {2, 47.2}};
        const QPolygonF crossing{{2, 10}, {50, 30}, {97, 50}, {97, 12}, {50, 30.5}, {2, 55}};
        const QPolygonF offImage{{-300, 20}, {40, -200}, {400, 30}, {60, 900}};
        QTest::newRow("channel") << channel << opaque << QRegion() << small;
        QTest::newRow("faint channel") << channel << faint << QRegion() << small;
        QTest::newRow("lines crossing") << crossing << opaque << QRegion() << small;
        QTest::newRow("running off the image") << offImage << opaque << QRegion() << small;
        QTest::newRow("clipped to two boxes")
            << channel << opaque << (QRegion(5, 5, 30, 50) + QRegion(60, 0, 20, 64)) << small;
        // Taller than the scratch mask: filled in bands of rows that must meet without a seam.
        QTest::newRow("taller than the mask") << QPolygonF{{3, 2.5}, {2870, 40.2}, {2860, 1590.7}, {10, 1500.3}}
                                              << opaque << QRegion() << QSize(2880, 1600);
    }

    void bandsMatchTheEnginesWithinAntialiasing()
    {
        QFETCH(QPolygonF, polygon);
        QFETCH(QColor, colour);
        QFETCH(QRegion, clip);
        QFETCH(QSize, size);
        const auto [direct, engine] = paintBothWays(size, QImage::Format_RGB32, clip, [&](QPainter& painter) {
            fillPolygonFast(painter, RasterTarget::of(painter), polygon, colour);
        });
        const Difference difference = differenceOf(direct, engine);
        qInfo("largest difference %d; %lld pixels differ, %lld by more than rounding", difference.largest,
              difference.pixels, difference.beyondRounding);
        QVERIFY2(difference.largest <= kEdgeTolerance, qPrintable(QString::number(difference.largest)));
        // Only edge pixels may differ beyond rounding: a missing or shifted fill would change rows.
        const qint64 edgePixels = qint64(polygon.size()) * (size.width() + size.height()) / 4;
        QVERIFY2(difference.beyondRounding <= edgePixels, qPrintable(QString::number(difference.beyondRounding)));
        QImage background(direct.size(), direct.format());
        background.fill(QColor(30, 34, 45));
        QVERIFY(differenceOf(direct, background).pixels > 0);
    }

    // The frame a user sees, painted directly and by the engine alone.
    void aFullFrameIsTheEnginesUpToAntialiasing_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("barSpacing");
        QTest::newRow("ratio 1") << 1.0 << 2.5;
        QTest::newRow("ratio 2") << 2.0 << 2.5;
        QTest::newRow("wide bars, ratio 2") << 2.0 << 9.0;
        QTest::newRow("bars narrower than a pixel") << 1.0 << 0.6;
    }

    void aFullFrameIsTheEnginesUpToAntialiasing()
    {
        QFETCH(double, ratio);
        QFETCH(double, barSpacing);
        const scene::SceneData data = scene::sceneData();
        RasterTarget::setEnabled(true);
        const QImage direct = scene::Scene(data, ratio, barSpacing).render();
        RasterTarget::setEnabled(false);
        const QImage engine = scene::Scene(data, ratio, barSpacing).render();
        RasterTarget::setEnabled(true);
        const Difference difference = differenceOf(direct, engine);
        const qint64 pixels = qint64(direct.width()) * direct.height();
        qInfo("largest difference %d; %lld of %lld pixels differ, %lld by more than rounding", difference.largest,
              difference.pixels, pixels, difference.beyondRounding);
        QVERIFY2(difference.largest <= kEdgeTolerance, qPrintable(QString::number(difference.largest)));
        // Only antialiased edges: a shifted or missing shape would change far more.
        QVERIFY(difference.beyondRounding * 50 < pixels);
    }

    // The pane layers are bands of one buffer: each keeps its own pixels, through layouts at other
    // heights too, and the buffer of a canvas that closed serves the next one. Larger than any
    // frame the other cases paint, so that no buffer they left behind is taken instead.
    void paneLayersKeepApartAndAreRecycled()
    {
        const std::vector<std::vector<QSize>> layouts{
            {{3000, 1200}, {3000, 500}, {3000, 300}},
            {{3000, 300}, {3000, 1}, {3000, 1699}},
            {{3100, 1900}, {3100, 0}, {3100, 90}}, // grows
        };
        const std::vector<QRgb> colours{qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200)};
        const uchar* closedStorage = nullptr;
        {
            PaneLayers layers;
            for (const std::vector<QSize>& sizes : layouts) {
                layers.layOut(sizes, QImage::Format_RGB32);
                QCOMPARE(layers.size(), sizes.size());
                for (std::size_t i = 0; i < sizes.size(); ++i) {
                    QCOMPARE(layers[i].size(), sizes[i].expandedTo(QSize(1, 1)));
                    QPainter(&layers[i]).fillRect(layers[i].rect(), QColor(colours[i]));
                }
                for (std::size_t i = 0; i < sizes.size(); ++i) {
                    const QImage& layer = layers[i];
                    for (const QPoint corner : {QPoint(0, 0), QPoint(layer.width() - 1, layer.height() - 1)})
                        QCOMPARE(layer.pixel(corner), colours[i]);
                }
            }
            closedStorage = layers[0].constBits();
        }
        PaneLayers next;
        next.layOut({{3000, 900}, {3000, 900}}, QImage::Format_RGB32);
        QCOMPARE(next[0].constBits(), closedStorage);
    }
};

int runRasterTest(int argc, char** argv)
{
    RasterTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_raster.moc"
