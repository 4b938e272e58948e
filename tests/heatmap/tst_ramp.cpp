// The heat ramp through the scheme's stops with each theme's alpha rule, and the conversion of
// colour texts into pixels.

#include "HeatScene.h"
#include "ui/drawing/heatmap/HeatRamp.h"

#include <QTest>

using namespace talvo::heatmap;

using Stops = std::array<QString, 5>;
// Registers the five-stop array as a metatype so it can serve as a QTest data type.
Q_DECLARE_METATYPE(Stops)

namespace {
// The five stops sit evenly at 0, 0.25, 0.5, 0.75 and 1. Only red changes until the last stop.
const Stops kStops{"#000000", "#400000", "#800000", "#c00000", "#ffffff"};
}

class RampTest final : public QObject {
    Q_OBJECT

private slots:
    void rampRunsThroughTheStops_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("k");
        QTest::addColumn<QString>("colour");
        // Over the 64 levels, the dark alpha is 0.55 + 0.4 × k / 63 and the light alpha is 0.45 +
        // 0.5 × k / 63.
        QTest::newRow("dark first") << true << 0 << "rgba(0,0,0,0.550)";
        QTest::newRow("dark last") << true << 63 << "rgba(255,255,255,0.950)";
        // p = 21 / 63 = 1/3: between stops 2 and 3 (at 0.25 and 0.5), a third of the way.
        QTest::newRow("dark third") << true << 21 << "rgba(85,0,0,0.683)";
        QTest::newRow("light first") << false << 0 << "rgba(0,0,0,0.450)";
        QTest::newRow("light last") << false << 63 << "rgba(255,255,255,0.950)";
        // Red is 64 + 64 × (1/3 − 0.25) / 0.25 ≈ 85, and the light alpha is 0.45 + 0.5 / 3 ≈
        // 0.617.
        QTest::newRow("light third") << false << 21 << "rgba(85,0,0,0.617)";
    }

    void rampRunsThroughTheStops()
    {
        QFETCH(bool, dark);
        QFETCH(int, k);
        const QList<QString> ramp = heatRamp(kStops, dark);
        QCOMPARE(ramp.size(), kHeatLevels);
        QTEST(ramp[k], "colour");
    }

    void invalidStopsAreLeftOut()
    {
        // The empty, named and five-digit stops are dropped, leaving red and blue as the ramp's
        // two ends.
        const Stops stops{"#ff0000", "", "red", "#12345", "#0000ff"};
        const QList<QString> ramp = heatRamp(stops, true);
        QCOMPARE(ramp.front(), QStringLiteral("rgba(255,0,0,0.550)"));
        QCOMPARE(ramp.back(), QStringLiteral("rgba(0,0,255,0.950)"));
        const Stops one{"#00ff00", "", "", "", ""};
        // A single valid stop gives one colour, and level 40 only changes the alpha: 0.45 + 0.5 ×
        // 40 / 63 ≈ 0.767.
        QCOMPARE(heatRamp(one, false)[40], QStringLiteral("rgba(0,255,0,0.767)"));
        const QList<QString> none = heatRamp(Stops{}, true);
        // With no usable stop, the ramp's entries convert to all-zero bytes.
        QCOMPARE(colourBytes(none[63]), Rgba{});
    }

    void coloursBecomeBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("green");
        QTest::addColumn<int>("blue");
        QTest::addColumn<int>("alpha");
        QTest::newRow("hex") << "#10a0Ff" << 16 << 160 << 255 << 255;
        QTest::newRow("rgb") << "rgb(1, 2, 3)" << 1 << 2 << 3 << 255;
        // Alpha fractions are scaled by 255 and rounded: 0.55 becomes 140 and 0.95 becomes 242.
        QTest::newRow("rgba") << "rgba(4,5,6,0.550)" << 4 << 5 << 6 << 140;
        QTest::newRow("rgba full") << "rgba(4,5,6,0.950)" << 4 << 5 << 6 << 242;
        QTest::newRow("named") << "white" << 255 << 255 << 255 << 255;
        // A channel over 255 or an unreadable text yields all-zero bytes.
        QTest::newRow("out of range") << "rgb(300,0,0)" << 0 << 0 << 0 << 0;
        QTest::newRow("nonsense") << "heat" << 0 << 0 << 0 << 0;
        QTest::newRow("empty") << "" << 0 << 0 << 0 << 0;
    }

    void coloursBecomeBytes()
    {
        QFETCH(QString, text);
        QFETCH(int, red);
        QFETCH(int, green);
        QFETCH(int, blue);
        QFETCH(int, alpha);
        QCOMPARE(colourBytes(text), (Rgba{quint8(red), quint8(green), quint8(blue), quint8(alpha)}));
    }

    void levelsMapToPremultipliedPixels()
    {
        const HeatPixels dark = heatPixelsOf(heatRamp(kStops, true));
        const HeatPixels light = heatPixelsOf(heatRamp(kStops, false));
        // Pixel index 0 is the empty level and stays fully transparent; index k + 1 holds ramp
        // colour k.
        QCOMPARE(dark[0], quint32(0));
        QCOMPARE(qAlpha(dark[1]), 140);  // 0.55
        QCOMPARE(qAlpha(light[1]), 115); // 0.45
        QCOMPARE(dark[64], qPremultiply(qRgba(255, 255, 255, 242)));
        // Both themes end at alpha 0.95, so their strongest premultiplied pixels match.
        QCOMPARE(light[64], qPremultiply(qRgba(255, 255, 255, 242)));
    }
};

int runRampTest(int argc, char** argv)
{
    RampTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ramp.moc"
