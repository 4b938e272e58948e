#pragma once
// A small price pane for the heatmap tests: columns one minute apart, one logical pixel per price
// unit (prices 0 … height from the bottom), and the builders of heat columns.

#include "ui/drawing/canvas/PaneGeometry.h"
#include "ui/drawing/heatmap/HeatmapPainter.h"
#include "ui/market/HeatLayer.h"

#include <QImage>
#include <QPainter>

#include <vector>

int runMergingTest(int argc, char** argv);
int runRampTest(int argc, char** argv);
int runPainterTest(int argc, char** argv);

inline talvo::market::HeatColumn heatColumn(qint64 minute, double step, qint64 row, std::vector<double> bid,
                                            std::vector<double> ask = {})
{
    talvo::market::HeatColumn column;
    column.t = minute * 60000;
    column.upTo = column.t + 60000;
    column.step = step;
    column.row = row;
    column.bid = std::move(bid);
    column.ask = std::move(ask);
    return column;
}

inline talvo::market::HeatLayer heatLayer(std::vector<talvo::market::HeatColumn> columns)
{
    return std::make_shared<const std::vector<talvo::market::HeatColumn>>(std::move(columns));
}

struct HeatScene {
    talvo::canvas::TimeScale time;
    talvo::canvas::PriceScale price;
    int widthPx = 40;
    int heightPx = 40;
    double pixelRatio = 1;

    // `columns` minutes from 0, `spacing` logical pixels apart, `rightOffset` empty bars at the right.
    HeatScene(int columns, double spacing, double rightOffset = 0, int width = 40, int height = 40)
        : time(talvo::canvas::TimeScaleOptions{spacing, rightOffset, 0.01, 100, 2000, 1})
        , widthPx(width)
        , heightPx(height)
    {
        std::vector<talvo::canvas::TimeSec> times;
        for (int i = 0; i < columns; ++i)
            times.push_back(i * 60);
        time.setTimes(times);
        time.setWidth(width);
        time.setBarSpacing(spacing);
        time.setRightOffset(rightOffset);
        price.setMargins(0, 0);
        price.setFixedRange({0, double(height)});
        price.setHeight(height);
    }

    talvo::canvas::PaneGeometry geometry() const
    {
        talvo::canvas::PaneGeometry g;
        g.rect = QRect(0, 0, widthPx, heightPx);
        g.horizontalPixelRatio = pixelRatio;
        g.verticalPixelRatio = pixelRatio;
        g.timeScale = &time;
        g.priceScale = &price;
        return g;
    }

    QImage render(talvo::heatmap::HeatmapPainter& painter) const
    {
        const talvo::canvas::PaneGeometry g = geometry();
        QImage image(g.bitmapSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter target(&image);
        painter.paint(target, g);
        return image;
    }

    // The device row of the price row k of step 1 (one pixel per row at ratio 1).
    int rowY(qint64 k) const { return heightPx - 1 - int(k); }
};
