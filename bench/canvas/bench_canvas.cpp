// Rendering speed of the chart canvas on a 1440 x 900 chart: full redraws at pixel ratio 1 and 2,
// crosshair moves, a live update of the newest bar, a zoomed-out chart of 100,000 bars and the
// prepending of an older page. Each case prints the median wall time and the median processor time
// of the whole process (the raster engine may use helper threads); on a busy machine the processor
// time is the steadier figure. Prints the resident memory of the 100,000-bar chart too.

#include "SyntheticScene.h"
#include "ui/drawing/canvas/RasterFill.h"
#include "ui/drawing/canvas/RasterTarget.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <random>

using namespace talvo::canvas;
using namespace talvo::canvas::bench;

namespace {

class Frame final {
public:
    // The image is the canvas size times the ratio, for example 2880 × 1800 at ratio 2. The device
    // pixel ratio lets the painter keep working in 1440 × 900 logical units. The override makes
    // the canvas render at this ratio whatever the screen's ratio is.
    Frame(ChartCanvas& canvas, double ratio)
        : m_canvas(canvas)
        , m_image(canvas.size() * ratio, QImage::Format_ARGB32_Premultiplied)
    {
        canvas.setPixelRatioOverride(ratio);
        m_image.setDevicePixelRatio(ratio);
    }

    void paint()
    {
        QPainter painter(&m_image);
        m_canvas.paintFrame(painter);
    }

private:
    ChartCanvas& m_canvas;
    QImage m_image;
};

// Reads the Linux process status file and returns the text after "VmRSS:", such as a number of kB.
// It returns "unknown" where that file cannot be opened or has no such line.
QString residentMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return QString::fromLatin1(line.mid(6).trimmed());
    }
    return QStringLiteral("unknown");
}

// Counts processor time of every thread in the process, in milliseconds, so work done on helper
// threads is included.
double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Takes the vector by value so sorting leaves the caller's samples untouched. The input must not
// be empty. For an odd count such as 41 this is the exact middle; for an even count it is the
// upper of the two middles.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs `step` repeatedly and reports the medians per run.
void measure(const char* name, int runs, const std::function<void()>& step)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = processCpuMs();
        step();
        cpu.push_back(processCpuMs() - cpuStart);
        // Both clocks bracket the same call, so wall and processor time of one run cover identical
        // work.
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    qInfo("%-44s median wall %8.3f ms   median cpu %8.3f ms   (%d runs)", name, median(wall), median(cpu), runs);
}

// 1,000 candles across the plot.
void showThousandBars(ChartCanvas& canvas)
{
    // The bar spacing is the plot width divided by 1,000. For a 1,300-pixel plot that is 1.3
    // pixels per bar. A right offset of 0 puts the newest bar at the right edge.
    const double plotWidth = canvas.canvasLayout().plotWidth;
    canvas.model().timeScale().setBarSpacing(plotWidth / 1000.0);
    canvas.model().timeScale().setRightOffset(0);
}

} // namespace

class CanvasBench final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/GeistMono-Variable.ttf")); }

    void fullRedraw_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::newRow("ratio 1") << 1.0;
        QTest::newRow("ratio 2") << 2.0;
    }

    void fullRedraw()
    {
        QFETCH(double, ratio);
        ChartCanvas canvas;
        canvas.resize(1440, 900);
        buildScene(canvas, {});
        showThousandBars(canvas);
        Frame frame(canvas, ratio);
        // One paint before measuring keeps first-frame setup out of the samples.
        frame.paint();
        measure(qPrintable(QStringLiteral("full redraw, 1,000 bars, 20 lines, x%1").arg(ratio)), 41, [&] {
            // Each run invalidates everything before painting, so the frame repaints in full
            // rather than only what changed since the last run.
            canvas.model().invalidate(RedrawLevel::Full);
            frame.paint();
        });
    }

    void crosshairMove()
    {
        ChartCanvas canvas;
        canvas.resize(1440, 900);
        buildScene(canvas, {});
        showThousandBars(canvas);
        Frame frame(canvas, 1);
        frame.paint();
        int step = 0;
        measure("crosshair move (notify and paint)", 401, [&] {
            // The x position cycles through 100 to 1,099 at y = 300, so every run moves the
            // crosshair to a new position.
            canvas.setCrosshairPosition(QPointF(100 + (step++ % 1000), 300));
            frame.paint();
        });
    }

    void newestBarUpdate()
    {
        ChartCanvas canvas;
        canvas.resize(1440, 900);
        const Scene scene = buildScene(canvas, {});
        showThousandBars(canvas);
        Frame frame(canvas, 1);
        frame.paint();
        CandleRecord last = scene.candles->data().back();
        measure("newest bar update (price pane repaint)", 101, [&] {
            // Raises the copied newest close by 0.01% a run and lets the high follow. The update
            // keeps the bar's time, so the series updates that bar instead of appending a new one.
            last.close *= 1.0001;
            last.high = std::max(last.high, last.close);
            scene.candles->update(last);
            frame.paint();
        });
    }

    void zoomedOutHundredThousandBars()
    {
        ChartCanvas canvas;
        canvas.resize(1440, 900);
        SceneOptions options;
        options.bars = 100000;
        buildScene(canvas, options);
        // At 0.5 pixels per bar, a plot about 1,400 pixels wide holds about 2,800 bars.
        canvas.model().timeScale().setBarSpacing(0.5);
        Frame frame(canvas, 1);
        frame.paint();
        // Memory is read after the first paint, so it includes what painting the 100,000-bar scene
        // allocated.
        qInfo("resident memory with 100,000 bars and 20 lines: %s", qPrintable(residentMemory()));
        measure("full redraw, 100,000 bars at spacing 0.5", 21, [&] {
            canvas.model().invalidate(RedrawLevel::Full);
            frame.paint();
        });
    }

    // A channel's translucent fill between two lines of 1,000 points across a price pane,
    // antialiased as the chart draws it: directly into the image and by the raster engine.
    void channelBandFill_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::newRow("ratio 1") << 1.0;
        QTest::newRow("ratio 2") << 2.0;
    }

    void channelBandFill()
    {
        QFETCH(double, ratio);
        const QSize pane(int(1440 * ratio), int(560 * ratio));
        QPolygonF band;
        std::mt19937 random(7);
        std::normal_distribution<double> step(0, 3 * ratio);
        // The midline walks randomly but is clamped to 30%–70% of the pane height. The half-width
        // swings between 20 and 60 pixels, times the ratio, so the outline stays inside the pane.
        double mid = pane.height() / 2.0;
        std::vector<QPointF> upper;
        std::vector<QPointF> lower;
        for (int i = 0; i < 1000; ++i) {
            mid = std::clamp(mid + step(random), pane.height() * 0.3, pane.height() * 0.7);
            const double x = i * pane.width() / 1000.0;
            const double half = (40 + 20 * std::sin(i / 40.0)) * ratio;
            upper.emplace_back(x, mid - half);
            lower.emplace_back(x, mid + half);
        }
        // Upper points forward, then lower points reversed, build the same closed outline that
        // BandPrimitive draws.
        band << QPolygonF(QList<QPointF>(upper.begin(), upper.end()));
        for (auto it = lower.rbegin(); it != lower.rend(); ++it)
            band << *it;
        QImage image(pane, QImage::Format_RGB32);
        const QColor colour(33, 150, 243, 30);
        for (const bool direct : {true, false}) {
            // The same polygon is timed twice: first with RasterTarget enabled, then with it
            // disabled.
            RasterTarget::setEnabled(direct);
            measure(direct ? "channel band fill, direct" : "channel band fill, raster engine", 101, [&] {
                // The image is cleared every run; otherwise the translucent fill would stack on
                // the previous run's pixels.
                image.fill(QColor(30, 34, 45));
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing, true);
                fillPolygonFast(painter, RasterTarget::of(painter), band, colour);
            });
        }
        // Leaves RasterTarget enabled after the two runs.
        RasterTarget::setEnabled(true);
    }

    void prependPageOf400()
    {
        ChartCanvas canvas;
        canvas.resize(1440, 900);
        SceneOptions options;
        options.bars = 100000;
        // With no lines, only the candle and volume series are present.
        options.lines = 0;
        const Scene scene = buildScene(canvas, options);
        canvas.canvasLayout();
        measure("prepend 400 bars to 100,000", 201, [&] {
            const TimeSec oldest = scene.candles->data().at(0).time;
            // Each run puts 400 candles before the current oldest one. Seed 3 gives every page the
            // same prices.
            scene.candles->prepend(olderCandles(oldest, 400, options.barSeconds, 3));
            canvas.model().timeScale();
        });
        // After 201 runs the series holds 100,000 + 201 × 400 = 180,400 candles. The check only
        // confirms that prepending grew it.
        QVERIFY(scene.candles->size() > 100000);
    }
};

QTEST_MAIN(CanvasBench)
#include "bench_canvas.moc"
