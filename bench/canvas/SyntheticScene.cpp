/*
 * Builds a repeatable benchmark chart on a ChartCanvas model and can generate older candles to
 * prepend. Both entry points draw candles from the same random walk: each candle's close becomes
 * the next candle's open. buildScene adds the panes, then volume and candle series in pane 0, then
 * indicator lines. Moving-average lines go in pane 0 and oscillator lines in the other panes. It
 * then adds a translucent band between the first two price-pane lines, arrow markers and one price
 * line, and returns pointers to the series it created. olderCandles restarts the walk at 100, so a
 * prepended page does not join the scene's prices.
 */
#include "SyntheticScene.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <random>

namespace talvo::canvas::bench {

namespace {

// Fills between two line series, as a channel indicator would.
class BandPrimitive final : public CanvasPrimitive {
public:
    // Holds references, not copies, so both line series must outlive the primitive attached to the
    // model.
    BandPrimitive(const LineSeries& upper, const LineSeries& lower, QColor colour)
        : m_upper(upper)
        , m_lower(lower)
        , m_colour(colour)
    {
    }

    void paint(QPainter& painter, const PaneGeometry& g) override
    {
        // Only the bar indexes being painted are filled; with none, nothing is drawn.
        const IndexSpan span = g.paintIndexes();
        if (span.isEmpty())
            return;
        // The upper series is added left to right and the lower one right to left, so the points
        // trace one closed outline around the band.
        QPolygonF polygon;
        const auto addPoints = [&](const LineSeries& series, bool forward) {
            const auto& records = series.data().records();
            const int from = series.lowerBound(g.timeScale->times()[std::size_t(span.first)]);
            // Looks up the first record after the last painted time and steps back one, giving the
            // last record at or before that time; if from > to the loop adds nothing.
            const int to = series.lowerBound(g.timeScale->times()[std::size_t(span.last)] + 1) - 1;
            for (int i = forward ? from : to; forward ? i <= to : i >= from; i += forward ? 1 : -1) {
                const auto x = g.xOfTime(records[std::size_t(i)].time);
                // Points with no x position or a non-finite value are skipped, so the moving
                // averages' NaN warm-up leaves no holes in the polygon.
                if (x && std::isfinite(records[std::size_t(i)].value))
                    polygon << QPointF(*x * g.horizontalPixelRatio,
                                       g.yOfValue(records[std::size_t(i)].value) * g.verticalPixelRatio);
            }
        };
        addPoints(m_upper, true);
        addPoints(m_lower, false);
        // Antialiasing a long polygon costs the raster engine several times more than the fill;
        // a faint band does not show the difference.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawPolygon(polygon);
    }

private:
    const LineSeries& m_upper;
    const LineSeries& m_lower;
    QColor m_colour;
};

// The close moves from the open by a normal step with a standard deviation of 0.4%, and each wick
// reaches up to 0.3% beyond the body. Updating price to the close chains the candles together.
CandleRecord nextCandle(std::mt19937& random, TimeSec time, double& price)
{
    std::normal_distribution<double> step(0, 0.004);
    std::uniform_real_distribution<double> wick(0, 0.003);
    const double open = price;
    const double close = open * (1 + step(random));
    const double high = std::max(open, close) * (1 + wick(random));
    const double low = std::min(open, close) * (1 - wick(random));
    price = close;
    return {time, open, high, low, close};
}

// Keeps a running sum over the last length closes instead of re-adding the window. Until length
// closes have been seen the value is NaN. For length 10, index 9 is the first value, equal to the
// mean of closes 0 to 9 times (1 + shift).
std::vector<LineRecord> movingAverage(const std::vector<CandleRecord>& candles, int length, double shift)
{
    std::vector<LineRecord> line;
    line.reserve(candles.size());
    double sum = 0;
    for (std::size_t i = 0; i < candles.size(); ++i) {
        sum += candles[i].close;
        if (i >= std::size_t(length))
            sum -= candles[i - std::size_t(length)].close;
        const bool ready = i + 1 >= std::size_t(length);
        line.push_back({candles[i].time, ready ? sum / length * (1 + shift) : std::nan("")});
    }
    return line;
}

// Turns the relative change over length bars into a value around 50, plus a slow sine. Early bars
// compare with bar 0, so bar 0 gives exactly 50 + 10·sin(phase). A change of +1% adds 20.
std::vector<LineRecord> oscillator(const std::vector<CandleRecord>& candles, int length, double phase)
{
    std::vector<LineRecord> line;
    line.reserve(candles.size());
    for (std::size_t i = 0; i < candles.size(); ++i) {
        const std::size_t back = i >= std::size_t(length) ? i - std::size_t(length) : 0;
        const double change = candles[i].close / candles[back].close - 1;
        line.push_back({candles[i].time, 50 + 2000 * change + 10 * std::sin(double(i) / 40 + phase)});
    }
    return line;
}

} // namespace

// Times run from before − count·barSeconds up to before − barSeconds in ascending order, so the
// page ends one bar before the given time.
std::vector<CandleRecord> olderCandles(TimeSec before, int count, TimeSec barSeconds, unsigned seed)
{
    std::mt19937 random(seed);
    double price = 100;
    std::vector<CandleRecord> candles;
    for (int i = count; i > 0; --i)
        candles.push_back(nextCandle(random, before - i * barSeconds, price));
    return candles;
}

Scene buildScene(ChartCanvas& canvas, const SceneOptions& options)
{
    ChartModel& model = canvas.model();
    // Pane 0 already exists, so panes − 1 more are added at half weight. Pane 0 gets weight 2.
    for (int pane = 1; pane < options.panes; ++pane)
        model.addPane(0.5);
    model.setPaneHeightWeight(0, 2);
    Scene scene;
    std::mt19937 random(options.seed);
    double price = 100;
    std::vector<CandleRecord> candles;
    std::vector<HistogramRecord> volume;
    std::uniform_real_distribution<double> volumes(100, 1000);
    for (int i = 0; i < options.bars; ++i) {
        candles.push_back(nextCandle(random, options.firstTime + i * options.barSeconds, price));
        const bool up = candles.back().close >= candles.back().open;
        // Volume bars take a translucent up or down colour from their candle's direction; a flat
        // candle counts as up.
        volume.push_back({candles.back().time, volumes(random), up ? qRgba(38, 166, 154, 72) : qRgba(239, 83, 80, 72)});
    }
    scene.volume = &model.addHistogramSeries(0);
    SeriesOptions volumeOptions;
    volumeOptions.overlay = true;
    volumeOptions.lastValueVisible = false;
    scene.volume->setOptions(volumeOptions);
    scene.volume->setData(volume);
    scene.candles = &model.addCandleSeries(0);
    scene.candles->setData(candles);

    const QColor palette[] = {QColor(0x21, 0x96, 0xf3), QColor(0xff, 0x98, 0x00), QColor(0xab, 0x47, 0xbc),
                              QColor(0x66, 0xbb, 0x6a), QColor(0xec, 0x40, 0x7a)};
    const LineDash dashes[] = {LineDash::Solid, LineDash::Dashed, LineDash::Solid, LineDash::Dotted,
                               LineDash::LongDashed};
    for (int i = 0; i < options.lines; ++i) {
        const int pane = options.panes == 1 ? 0 : i < options.lines / 2 ? 0 : 1 + i % (options.panes - 1);
        LineSeries& line = model.addLineSeries(pane);
        LineStyle style;
        style.colour = palette[i % 5];
        // The fan: older predictions fade out.
        if (i >= 5 && i < 10)
            style.colour.setAlphaF(1.0 - (i - 5) * 0.15);
        style.dash = dashes[i % 5];
        style.widthPx = i % 3 == 0 ? 2 : 1;
        line.setStyle(style);
        // Price-pane lines are moving averages of length 10 + 7i, shifted by −0.6%, −0.2%, +0.2%
        // or +0.6% as i % 4 runs 0 to 3. Other panes get oscillators of length 5 + 3i.
        line.setData(pane == 0 ? movingAverage(candles, 10 + 7 * i, (i % 4 - 1.5) * 0.004)
                               : oscillator(candles, 5 + 3 * i, i));
        scene.lines.push_back(&line);
    }
    // The band needs two lines in the price pane. With the default options these are the averages
    // of length 10 and 17.
    if (scene.lines.size() >= 2 && scene.lines[0]->pane() == 0 && scene.lines[1]->pane() == 0) {
        model.attachPrimitive(
            0, std::make_shared<BandPrimitive>(*scene.lines[0], *scene.lines[1], QColor(33, 150, 243, 30)),
            PrimitiveLayer::Below);
    }
    std::vector<SeriesMarker> markers;
    // Markers go every 37 bars from bar 50: bar 50 gets an up arrow of size 1.1 and bar 87 a down
    // arrow of size 1.5. A scene of 50 bars or fewer has no markers.
    for (int i = 50; i < options.bars; i += 37) {
        const bool up = i % 2 == 0;
        markers.push_back({candles[std::size_t(i)].time,
                           up ? MarkerPosition::BelowBar : MarkerPosition::AboveBar,
                           up ? MarkerShape::ArrowUp : MarkerShape::ArrowDown,
                           up ? QColor(0x26, 0xa6, 0x9a) : QColor(0xef, 0x53, 0x50),
                           i % 3 == 0 ? 1.5 : 1.1,
                           {}});
    }
    scene.candles->setMarkers(markers);
    PriceLineOptions line;
    // Reads the last candle, so options.bars must be at least 1. The line sits 1% above the final
    // close.
    line.price = candles.back().close * 1.01;
    line.colour = QColor(0xff, 0xc1, 0x07);
    scene.candles->addPriceLine(line);
    return scene;
}

} // namespace talvo::canvas::bench
