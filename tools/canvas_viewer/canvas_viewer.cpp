// A development viewer for the chart canvas over synthetic data, or with --chart for the TALVO chart
// (the chart controller over a scene with every indicator type). With --shots DIR it writes
// screenshots (dark and light, pixel ratio 1 and 2) and exits; otherwise it opens a window.

#include "bench/canvas/SyntheticScene.h"
#include "bench/chart/ChartFixture.h"
#include "ui/core/QtTimers.h"
#include "ui/drawing/ChartController.h"
#include "ui/drawing/view/ChartView.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>

using namespace talvo::canvas;
using namespace talvo::canvas::bench;

namespace {

// Paints one frame off screen: the image is the canvas's logical size times the ratio (1440×900 at
// ratio 2 gives 2880×1800), and its device pixel ratio lets paintFrame draw in logical
// coordinates. The override stays set on the canvas after the shot.
QImage shoot(ChartCanvas& canvas, double ratio)
{
    canvas.setPixelRatioOverride(ratio);
    QImage image(canvas.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    canvas.paintFrame(painter);
    return image;
}

// False when QImage::save fails, for example when the directory does not exist.
bool saveShot(ChartCanvas& canvas, double ratio, const QDir& dir, const QString& name)
{
    return shoot(canvas, ratio).save(dir.filePath(name));
}

// The chart controller in both themes; a window shows the dark one.
int runChart(QApplication& app, const QCommandLineParser& parser, const QString& shotsDir, int bars)
{
    using namespace talvo;
    // One timer source serves the controllers of both themes.
    core::QtTimers timers;
    // Without --shots the first pass, dark, hands over to app.exec() and returns, so the light
    // pass runs only when writing shots.
    for (const auto theme : {widgets::ThemeName::Dark, widgets::ThemeName::Light}) {
        // Host, fixture and controller are rebuilt for each theme and destroyed at the end of its
        // pass.
        QWidget host;
        host.resize(1440, 900);
        const auto fixture = drawing::fixture::makeChartFixture(bars, theme);
        drawing::ChartController controller(&host, timers, {});
        // The chart's colours come from the design tokens of the same theme the fixture was made
        // for.
        controller.setTheme(drawing::chartThemeOf(widgets::designTokens(theme), theme), widgets::themeNameText(theme));
        controller.setTimeFrame(fixture.tfSec);
        controller.setComposition(fixture.composition);
        controller.setVisibility(fixture.visibility);
        controller.setSceneMarks(fixture.marks);
        controller.setForward(fixture.wants, QStringLiteral("fwd"));
        controller.setHeat({fixture.heat, 0.1, 1});
        const view::ChartView hourView = view::defaultView(market::TimeFrame::H1);
        controller.setView({hourView, hourView, QStringLiteral("H1"), std::nullopt});
        controller.setTimeZone(parser.value(QStringLiteral("tz")));
        if (parser.isSet(QStringLiteral("exchange")))
            controller.setExchangeZone(parser.value(QStringLiteral("exchange")));
        controller.setStore(&fixture.store, fixture.future);
        // An empty or absent --focus gives no focused indicator.
        controller.setFocus(parser.value(QStringLiteral("focus")).isEmpty()
                                ? std::nullopt
                                : std::optional<QString>(parser.value(QStringLiteral("focus"))));
        host.show();
        ChartCanvas& canvas = *controller.canvas();
        // Only an explicit --spacing applies here; the default of 8 given to the option is used by
        // the synthetic path alone.
        if (parser.isSet(QStringLiteral("spacing")))
            canvas.setBarSpacing(parser.value(QStringLiteral("spacing")).toDouble());
        if (shotsDir.isEmpty())
            return app.exec();
        // Lets the shown host lay out and settle before anything is grabbed.
        QCoreApplication::processEvents();
        // A fixed crosshair so every shot shows it at the same spot.
        canvas.setCrosshairPosition(QPointF(900, 300));
        const QDir dir(shotsDir);
        for (const double ratio : {1.0, 2.0}) {
            // QString::arg on a double drops a zero fraction, so names read like chart-dark-x1.png
            // and chart-light-x2.png.
            const QString name = QStringLiteral("chart-%1-x%2.png").arg(widgets::themeNameText(theme)).arg(ratio);
            // The whole host (with the exchange row) at ratio 1; the canvas alone at 2.
            const bool saved = ratio == 1.0 ? host.grab().save(dir.filePath(name)) : saveShot(canvas, ratio, dir, name);
            // The first failed save ends the tool with 1, skipping any remaining shots.
            if (!saved)
                return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The font is loaded from the application resources; a failed load is not checked.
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
    const QCommandLineOption chart(QStringLiteral("chart"), QStringLiteral("Show the TALVO chart."));
    const QCommandLineOption focus(QStringLiteral("focus"), QStringLiteral("Focus an indicator code (with --chart)."),
                                   QStringLiteral("code"));
    const QCommandLineOption zone(QStringLiteral("tz"), QStringLiteral("The user's time zone (with --chart)."),
                                  QStringLiteral("zone"), QStringLiteral("Europe/Budapest"));
    const QCommandLineOption exchange(QStringLiteral("exchange"),
                                      QStringLiteral("Show the exchange-time row for a zone (with --chart)."),
                                      QStringLiteral("zone"));
    parser.addOptions({shots, bars, spacing, lines, chart, focus, zone, exchange});
    parser.process(app);
    // The chart path reads --bars but not --lines; a non-numeric value turns into 0 through toInt.
    if (parser.isSet(chart))
        return runChart(app, parser, parser.value(shots), parser.value(bars).toInt());

    // The synthetic scene: options come from the command line, then the time scale's spacing and
    // right offset are set after the scene is built.
    ChartCanvas canvas;
    canvas.resize(1440, 900);
    SceneOptions options;
    options.bars = parser.value(bars).toInt();
    options.lines = parser.value(lines).toInt();
    buildScene(canvas, options);
    canvas.model().timeScale().setBarSpacing(parser.value(spacing).toDouble());
    canvas.model().timeScale().setRightOffset(5);
    // Without --shots the canvas is its own window.
    if (!parser.isSet(shots)) {
        canvas.show();
        return app.exec();
    }
    // The directory is not created; if it is missing every save fails and the tool exits with 1.
    const QDir dir(parser.value(shots));
    canvas.setCrosshairPosition(QPointF(900, 300));
    // Dark uses the default CanvasStyle and light uses CanvasStyle::light(); each style is shot at
    // both ratios, e.g. canvas-light-x2.png.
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
