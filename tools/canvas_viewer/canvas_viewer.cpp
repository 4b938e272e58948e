// A development viewer for the chart canvas over synthetic data. With --shots DIR it writes
// screenshots (dark and light, pixel ratio 1 and 2) and exits; otherwise it opens a window.

#include "bench/canvas/SyntheticScene.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>

using namespace talvo::canvas;
using namespace talvo::canvas::bench;

namespace {

QImage shoot(ChartCanvas& canvas, double ratio)
{
    canvas.setPixelRatioOverride(ratio);
    QImage image(canvas.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    canvas.paintFrame(painter);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/GeistMono-Variable.ttf"));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption shots(QStringLiteral("shots"), QStringLiteral("Write screenshots to <dir> and exit."),
                                   QStringLiteral("dir"));
    const QCommandLineOption bars(QStringLiteral("bars"), QStringLiteral("Number of bars."), QStringLiteral("n"),
                                  QStringLiteral("600"));
    const QCommandLineOption spacing(QStringLiteral("spacing"), QStringLiteral("Bar spacing in pixels."),
                                     QStringLiteral("px"), QStringLiteral("8"));
    const QCommandLineOption lines(QStringLiteral("lines"), QStringLiteral("Number of indicator lines."),
                                   QStringLiteral("n"), QStringLiteral("8"));
    parser.addOptions({shots, bars, spacing, lines});
    parser.process(app);

    ChartCanvas canvas;
    canvas.resize(1440, 900);
    SceneOptions options;
    options.bars = parser.value(bars).toInt();
    options.lines = parser.value(lines).toInt();
    buildScene(canvas, options);
    canvas.model().timeScale().setBarSpacing(parser.value(spacing).toDouble());
    canvas.model().timeScale().setRightOffset(5);
    if (!parser.isSet(shots)) {
        canvas.show();
        return app.exec();
    }
    const QDir dir(parser.value(shots));
    canvas.setCrosshairPosition(QPointF(900, 300));
    for (const bool dark : {true, false}) {
        canvas.setCanvasStyle(dark ? CanvasStyle() : CanvasStyle::light());
        for (const double ratio : {1.0, 2.0}) {
            const QString name = QStringLiteral("canvas-%1-x%2.png").arg(dark ? "dark" : "light").arg(ratio);
            if (!shoot(canvas, ratio).save(dir.filePath(name)))
                return 1;
        }
    }
    return 0;
}
