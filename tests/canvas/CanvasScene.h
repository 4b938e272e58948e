/*
 * Builds one fixed chart scene and renders it, so that tests can compare two canvases pixel by
 * pixel. sceneData generates the records. Scene feeds them into a ChartCanvas's model in a fixed
 * order: the overlay histogram, then candles with a price line and markers, five styled lines and
 * an all-NaN line. It then fixes the price range and sets the time scale. render paints one frame,
 * and largestChannelDifference measures how far two frames disagree; compared scenes must share
 * the same SceneData and arguments.
 */
#pragma once
// A scene for the canvas's pixel tests: candles, an overlay histogram, solid, dashed, wide and
// translucent lines, markers, a price line, value lines and labels with titles, at any ratio.

#include "ui/drawing/canvas/ChartCanvas.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace scene {

using namespace talvo::canvas;

constexpr int kBars = 240;
constexpr TimeSec kFirst = 1'000'020;
constexpr TimeSec kStep = 60;

struct SceneData {
    std::vector<CandleRecord> candles;
    std::vector<HistogramRecord> volume;
    std::vector<std::vector<LineRecord>> lines;
    std::vector<LineRecord> future; // whitespace after the last bar, as the chart's forward times
};

inline SceneData sceneData()
{
    SceneData data;
    double price = 100;
    // Each open is the previous close, so the bars join; the close then drifts by sin(i/7)*0.8 +
    // cos(i/3)*0.3, and high and low reach 0.4 beyond the body.
    for (int i = 0; i < kBars; ++i) {
        const TimeSec time = kFirst + i * kStep;
        const double open = price;
        price += std::sin(i / 7.0) * 0.8 + std::cos(i / 3.0) * 0.3;
        data.candles.push_back({time, open, std::max(open, price) + 0.4, std::min(open, price) - 0.4, price});
        // The column's colour follows the bar's direction (up when the close is not below the
        // open), always at alpha 72.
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
    // Point at series the model hands back by reference, so edits reach the canvas's own series.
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
        // One marker every ninth bar from bar 5, alternating: bar 5 gets a down arrow above, bar
        // 14 an up arrow below.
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
            // Hues 0, 60, 120, 180 and 240; even-indexed lines are 2 wide and the fifth is half
            // transparent.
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
        // Sized in device pixels, e.g. 640x360 at ratio 2 gives 1280x720; the device pixel ratio
        // lets the painter work in the canvas's logical units.
        QImage image(canvas.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        QPainter painter(&image);
        canvas.paintFrame(painter);
        return image;
    }
};

inline int largestChannelDifference(const QImage& a, const QImage& b)
{
    // 255 is the largest possible channel difference, so mismatched sizes fail any tolerance.
    if (a.size() != b.size())
        return 255;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        // Reads each row as 32-bit pixels, matching the ARGB32 format render produces; channels
        // are compared as stored, premultiplied.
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

} // namespace scene
