// Screenshots of the heatmap behind the candles of a chart canvas, dark and light, at pixel ratios
// 1 and 2 (and one at opacity 0.4), written to the folder given as argument.

#include "ui/drawing/canvas/ChartCanvas.h"
#include "ui/drawing/heatmap/HeatmapPainter.h"
#include "ui/widgets/DesignTokens.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <cmath>
#include <cstdio>

using namespace talvo;

namespace {

// 240 one-minute bars, each with one order-book column.
constexpr int kBars = 240;
constexpr double kStep = 0.05;

struct Scene {
    std::vector<canvas::CandleRecord> candles;
    market::HeatLayer layer;
};

// A random walk of one-minute candles with an order book around each close: thinning away from
// the price, with two walls that the price later runs into.
Scene syntheticScene()
{
    // A fixed seed gives the same scene, and so the same screenshots, on every run.
    QRandomGenerator random(11);
    Scene scene;
    auto columns = std::make_shared<std::vector<market::HeatColumn>>();
    double close = 100;
    for (int i = 0; i < kBars; ++i) {
        const double open = close;
        // Each bar adds noise of ±0.3 plus a drift: −0.01 up to bar 140 and +0.02 after it, so the
        // price falls first and then climbs.
        close = open + (random.generateDouble() - 0.5) * 0.6 + (i > 140 ? 0.02 : -0.01);
        const double high = std::max(open, close) + random.generateDouble() * 0.2;
        const double low = std::min(open, close) - random.generateDouble() * 0.2;
        const canvas::TimeSec time = 1'700'000'000 + i * 60;
        scene.candles.push_back({time, open, high, low, close});
        market::HeatColumn column;
        column.t = time * 1000;
        column.upTo = column.t + 60000;
        column.step = kStep;
        // The column's first row sits 4 below the close. For a close of 100, that is (100 − 4) /
        // 0.05 = row 1920. There are 160 rows, covering 8 in price.
        column.row = std::lround((close - 4) / kStep);
        const int rows = int(8 / kStep);
        column.bid.assign(std::size_t(rows), 0);
        column.ask.assign(std::size_t(rows), 0);
        for (int r = 0; r < rows; ++r) {
            const double price = double(column.row + r) * kStep;
            const double distance = std::abs(price - close);
            // Mostly small orders, a few large ones.
            double quantity =
                random.generateDouble() < std::exp(-distance / 1.5) ? -8 * std::log(1 - random.generateDouble()) : 0;
            // The half-step test picks exactly one row. The wall at 99.5 appears from bar 61 on,
            // and the one at 97.5 lasts until bar 179.
            if (std::abs(price - 99.5) < kStep / 2 && i > 60)
                quantity += 250;
            if (std::abs(price - 97.5) < kStep / 2 && i < 180)
                quantity += 180;
            (price < close ? column.bid : column.ask)[std::size_t(r)] = quantity;
        }
        columns->push_back(std::move(column));
    }
    scene.layer = columns;
    return scene;
}

QImage shoot(canvas::ChartCanvas& chart, double ratio)
{
    // The image is sized in device pixels, and its pixel ratio is set, so paintFrame draws in the
    // canvas's logical coordinates.
    chart.setPixelRatioOverride(ratio);
    QImage image(chart.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    chart.paintFrame(painter);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("heatmap-shots");
    QDir().mkpath(folder);
    const Scene scene = syntheticScene();
    for (const bool dark : {true, false}) {
        const widgets::DesignTokens& tokens =
            widgets::designTokens(dark ? widgets::ThemeName::Dark : widgets::ThemeName::Light);
        canvas::ChartCanvas chart;
        chart.resize(1200, 700);
        chart.setCanvasStyle(dark ? canvas::CanvasStyle{} : canvas::CanvasStyle::light());
        auto& candles = chart.model().addCandleSeries(0);
        candles.setStyle({tokens.up, tokens.down, tokens.up, tokens.down, tokens.up, tokens.down});
        candles.setData(scene.candles);
        auto heat = std::make_shared<heatmap::HeatmapPainter>();
        std::array<QString, 5> stops;
        for (std::size_t i = 0; i < stops.size(); ++i)
            stops[i] = tokens.heat[i].name();
        heat->setTheme(heatmap::heatThemeOf(tokens, dark, stops));
        heat->setSettings({0.1, 1});
        heat->setLayer(scene.layer);
        // Attached below the series, so the heatmap is drawn behind the candles.
        chart.model().attachPrimitive(0, heat, canvas::PrimitiveLayer::Below);
        chart.fitContent();
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (const double ratio : {1.0, 2.0}) {
            const QString name = QStringLiteral("%1/chart-%2-x%3.png").arg(folder, theme).arg(int(ratio));
            shoot(chart, ratio).save(name);
            std::printf("wrote %s\n", qPrintable(name));
        }
        heat->setSettings({0.1, 0.4});
        // The opacity change alone is not relied on to repaint; the model is invalidated in full
        // so the faded shot reflects the new setting.
        chart.model().invalidate(canvas::RedrawLevel::Full);
        const QString faded = QStringLiteral("%1/chart-%2-opacity40.png").arg(folder, theme);
        shoot(chart, 1).save(faded);
        // value_or(0) prints 0.00 when the painter reports no scale.
        std::printf("wrote %s (scale %.2f)\n", qPrintable(faded), heat->scale().value_or(0));
    }
    return 0;
}
