// Times the heatmap painter on a 1440 × 900 price pane with 600 visible columns of 400 rows, at
// device pixel ratios 1 and 2: the first frame (merging and scale), steady frames (everything
// cached), a frame after a new layer and one after a zoom that changes the merge factor.
// With an output folder as argument it also writes screenshots of the pane in both themes.

#include "ui/drawing/heatmap/HeatmapPainter.h"
#include "ui/widgets/DesignTokens.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace talvo;

namespace {

constexpr int kWidth = 1440;
constexpr int kHeight = 900;
constexpr int kColumns = 600;
constexpr int kRows = 400;
constexpr double kStep = 0.25;

market::HeatLayer syntheticLayer(quint32 seed, int columns = kColumns)
{
    QRandomGenerator random(seed);
    auto layer = std::make_shared<std::vector<market::HeatColumn>>();
    // A few walls that persist over time, on top of noise that thins out away from the price.
    const int walls[] = {60, 140, 230, 310, 370};
    double mid = 200;
    for (int c = 0; c < columns; ++c) {
        mid = std::clamp(mid + random.bounded(7) - 3, 80.0, 320.0);
        market::HeatColumn column;
        column.t = qint64(c) * 60000;
        column.upTo = column.t + 60000;
        column.step = kStep;
        column.row = 0;
        column.bid.assign(kRows, 0);
        column.ask.assign(kRows, 0);
        for (int r = 0; r < kRows; ++r) {
            const double near = std::exp(-std::abs(r - mid) / 60.0);
            double quantity = random.generateDouble() < 0.15 + 0.8 * near ? random.generateDouble() * 120 * near : 0;
            for (const int wall : walls) {
                if (r == wall && (c / 40) % 3 != 2)
                    quantity += 60 + random.bounded(200);
            }
            (r < mid ? column.bid : column.ask)[std::size_t(r)] = quantity;
        }
        layer->push_back(std::move(column));
    }
    return layer;
}

struct Pane {
    canvas::TimeScale time;
    canvas::PriceScale price;
    double ratio = 1;

    explicit Pane(double pixelRatio, int columns = kColumns)
        : time(canvas::TimeScaleOptions{double(kWidth) / columns, 0, 0.1, 60, 2000, 2})
        , ratio(pixelRatio)
    {
        std::vector<canvas::TimeSec> times;
        for (int c = 0; c < columns; ++c)
            times.push_back(qint64(c) * 60);
        time.setTimes(times);
        time.setWidth(kWidth);
        time.setBarSpacing(double(kWidth) / columns);
        time.setRightOffset(0);
        price.setMargins(0, 0);
        price.setFixedRange({0, kRows * kStep});
        price.setHeight(kHeight);
    }

    canvas::PaneGeometry geometry() const
    {
        canvas::PaneGeometry g;
        g.rect = QRect(0, 0, kWidth, kHeight);
        g.horizontalPixelRatio = ratio;
        g.verticalPixelRatio = ratio;
        g.timeScale = &time;
        g.priceScale = &price;
        return g;
    }
};

heatmap::HeatTheme themeOf(bool dark)
{
    const widgets::DesignTokens& tokens =
        widgets::designTokens(dark ? widgets::ThemeName::Dark : widgets::ThemeName::Light);
    std::array<QString, 5> stops;
    for (int i = 0; i < 5; ++i)
        stops[std::size_t(i)] = tokens.heat[std::size_t(i)].name();
    return heatmap::heatThemeOf(tokens, dark, stops);
}

// The canvas caches each pane in a QPixmap, so that is what the painter draws into here too.
// On a busy machine the wall time includes waiting for a core, so the CPU time is kept as well.
struct Timing {
    double wallMs = 0;
    double cpuMs = 0;
    Timing& operator+=(const Timing& other)
    {
        wallMs += other.wallMs;
        cpuMs += other.cpuMs;
        return *this;
    }
};

Timing paintMs(heatmap::HeatmapPainter& painter, QPixmap& target, const canvas::PaneGeometry& geometry)
{
    QElapsedTimer timer;
    const std::clock_t cpuStart = std::clock();
    timer.start();
    QPainter p(&target);
    painter.paint(p, geometry);
    p.end();
    return {double(timer.nsecsElapsed()) / 1e6, double(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC};
}

QString shown(const Timing& timing, int frames = 1)
{
    return QStringLiteral("%1 ms (cpu %2)")
        .arg(timing.wallMs / frames, 0, 'f', 2)
        .arg(timing.cpuMs / frames, 0, 'f', 2);
}

void benchRatio(double ratio)
{
    Pane pane(ratio);
    const canvas::PaneGeometry geometry = pane.geometry();
    QPixmap target(geometry.bitmapSize());
    target.fill(QColor(20, 22, 26));
    heatmap::HeatmapPainter painter;
    painter.setTheme(themeOf(true));
    painter.setSettings({0.1, 1});
    painter.setLayer(syntheticLayer(1));
    const Timing first = paintMs(painter, target, geometry);
    // A second painter on the same layer: the first frame without the drawing surface's start-up.
    heatmap::HeatmapPainter fresh;
    fresh.setTheme(themeOf(true));
    fresh.setSettings({0.1, 1});
    fresh.setLayer(syntheticLayer(1));
    const Timing freshFirst = paintMs(fresh, target, geometry);
    constexpr int kFrames = 60;
    Timing steady;
    std::vector<double> cpuFrames;
    for (int i = 0; i < kFrames; ++i) {
        const Timing frame = paintMs(painter, target, geometry);
        steady += frame;
        cpuFrames.push_back(frame.cpuMs);
    }
    std::sort(cpuFrames.begin(), cpuFrames.end());
    painter.setSettings({0.1, 0.6});
    Timing faded;
    for (int i = 0; i < kFrames; ++i)
        faded += paintMs(painter, target, geometry);
    painter.setSettings({0.1, 1});
    // The loader's usual change: a new layer in which only the newest column has grown.
    auto grown = std::make_shared<std::vector<market::HeatColumn>>(*syntheticLayer(1));
    grown->back().bid[std::size_t(kRows / 2)] += 10;
    painter.setLayer(grown);
    const Timing newestGrew = paintMs(painter, target, geometry);
    // Another instrument: every column is new.
    painter.setLayer(syntheticLayer(2));
    const Timing newLayer = paintMs(painter, target, geometry);
    pane.price.setFixedRange({0, kRows * kStep * 4}); // rows of a quarter pixel: factor 4 at ratio 1
    const Timing zoomed = paintMs(painter, target, geometry);
    std::printf("ratio %.0f (%dx%d device px):\n  first frame %s\n  first frame of a second painter %s\n  steady %s, "
                "median cpu %.2f ms\n"
                "  opacity 0.6 %s\n  new layer, newest column grown %s\n  new layer, all columns new %s\n"
                "  zoom with new merge factors %s\n",
                ratio, target.width(), target.height(), qPrintable(shown(first)), qPrintable(shown(freshFirst)),
                qPrintable(shown(steady, kFrames)), cpuFrames[cpuFrames.size() / 2], qPrintable(shown(faded, kFrames)),
                qPrintable(shown(newestGrew)), qPrintable(shown(newLayer)), qPrintable(shown(zoomed)));
}

void benchDense()
{
    // 2000 columns on the pane: several columns share each device pixel column.
    Pane pane(1, 2000);
    const canvas::PaneGeometry geometry = pane.geometry();
    QPixmap target(geometry.bitmapSize());
    target.fill(QColor(20, 22, 26));
    heatmap::HeatmapPainter painter;
    painter.setTheme(themeOf(true));
    painter.setLayer(syntheticLayer(3, 2000));
    const Timing first = paintMs(painter, target, geometry);
    Timing steady;
    for (int i = 0; i < 30; ++i)
        steady += paintMs(painter, target, geometry);
    std::printf("ratio 1, 2000 columns sharing pixels:\n  first frame %s\n  steady %s\n", qPrintable(shown(first)),
                qPrintable(shown(steady, 30)));
}

void writeShots(const QString& folder)
{
    QDir().mkpath(folder);
    for (const bool dark : {true, false}) {
        for (const double ratio : {1.0, 2.0}) {
            Pane pane(ratio, 200);
            const canvas::PaneGeometry geometry = pane.geometry();
            QImage image(geometry.bitmapSize(), QImage::Format_ARGB32_Premultiplied);
            const widgets::DesignTokens& tokens =
                widgets::designTokens(dark ? widgets::ThemeName::Dark : widgets::ThemeName::Light);
            image.fill(tokens.surface);
            heatmap::HeatmapPainter painter;
            painter.setTheme(themeOf(dark));
            painter.setSettings({0.1, 1});
            painter.setLayer(syntheticLayer(7, 200));
            QPainter p(&image);
            painter.paint(p, geometry);
            p.end();
            const QString name = QStringLiteral("%1/heatmap-%2-x%3.png")
                                     .arg(folder, dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                     .arg(int(ratio));
            image.save(name);
            std::printf("wrote %s\n", qPrintable(name));
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchRatio(1);
    benchRatio(2);
    benchDense();
    if (argc > 1)
        writeShots(QString::fromLocal8Bit(argv[1]));
    return 0;
}
