/*
 * Builds a repeatable synthetic order-book heatmap with one column per candle, holding bid and ask
 * quantities on a single price grid padded around the whole price range of the candles.
 * orderBookHeatmap picks a rounded step with niceStep and lays rows up from the lowest padded
 * price. It fills each row from its distance to the column's close and from hashed noise, and
 * coarsened then sums rows into a larger step when minStep asks for one.
 */
#include "devservice/MarketBook.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace talvo::devservice {

namespace {

// A step of 1, 2 or 5 times a power of ten near `raw`.
double niceStep(double raw)
{
    // Needs raw > 0 for the logarithm. For example, raw 37 gives power 10 and scaled 3.7, so the
    // step is 5 × 10 = 50, and raw 0.0023 gives 0.002.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double scaled = raw / power;
    return (scaled < 1.5 ? 1 : scaled < 3.5 ? 2 : 5) * power;
}

struct Grid {
    double price0 = 0;
    double step = 0;
    int rows = 0;
};

// Sums runs of `factor` rows into one, starting `offset` rows below row 0.
QJsonArray coarsened(const std::vector<double>& quantities, int factor, int offset)
{
    // The output has ceil((rows + offset) / factor) rows, and input row r lands in out[(r +
    // offset) / factor]. For example, 10 rows with offset 2 and factor 4 give 3 rows, and row 9
    // falls in out[2]. Each sum is rounded to three decimals.
    std::vector<double> out(size_t((int(quantities.size()) + offset + factor - 1) / factor), 0.0);
    for (size_t r = 0; r < quantities.size(); ++r)
        out[(r + size_t(offset)) / size_t(factor)] += quantities[r];
    QJsonArray list;
    for (double quantity : out)
        list.append(std::round(quantity * 1000) / 1000);
    return list;
}

} // namespace

QJsonObject orderBookHeatmap(const InstrumentSpec& spec, const std::vector<Candle>& candles, double minStep)
{
    // With no candles the grid fields are null and every array is empty.
    if (candles.empty())
        return QJsonObject{{"t", QJsonArray()},
                           {"price0", QJsonValue()},
                           {"step", QJsonValue()},
                           {"bid", QJsonArray()},
                           {"ask", QJsonArray()}};
    double low = candles.front().low;
    double high = candles.front().high;
    for (const Candle& candle : candles) {
        low = std::min(low, candle.low);
        high = std::max(high, candle.high);
    }
    // The pad is 10% of the range plus 0.2% of the high, so a flat range still gets a margin.
    const double pad = (high - low) * 0.1 + high * 0.002;
    Grid book;
    // The step aims at about 80 rows across the padded range and is never below a millionth of the
    // high, which keeps niceStep's logarithm finite when the range is zero.
    book.step = niceStep(std::max((high - low + 2 * pad) / 80, high * 1e-6));
    const qint64 firstRow = qint64(std::floor((low - pad) / book.step));
    // price0 is a whole multiple of the step, so row boundaries fall on round prices.
    book.price0 = double(firstRow) * book.step;
    book.rows = int(std::ceil((high + pad - book.price0) / book.step)) + 1;

    // A coarser grid keeps its rows aligned to multiples of its own step.
    const int factor = minStep > book.step ? int(std::ceil(minStep / book.step - 1e-9)) : 1;
    // factor is the smallest whole number with factor × step ≥ minStep, and the 1e-9 keeps a ratio
    // such as 3.0000000001 from becoming 4. Flooring to a multiple of factor aligns the coarse
    // rows: firstRow 13 with factor 4 gives coarseFirstRow 12 and offset 1.
    const qint64 coarseFirstRow = qint64(std::floor(double(firstRow) / factor)) * factor;
    const int offset = int(firstRow - coarseFirstRow);

    QJsonArray t, bids, asks;
    for (const Candle& candle : candles) {
        std::vector<double> bid(size_t(book.rows), 0.0);
        std::vector<double> ask(size_t(book.rows), 0.0);
        for (int r = 0; r < book.rows; ++r) {
            const double price = book.price0 + (r + 0.5) * book.step;
            const double distance = std::abs(price - candle.close) / book.step;
            // The noise lies in [0.4, 1.4) and is keyed by the candle's minute and the row, so a
            // column always redraws the same way. Walls are keyed by row only, so the same rows
            // carry 4× quantity in every column.
            const double noise = 0.4 + hashUnit(spec.seed ^ 0xB00C, quint64(candle.tMs / kMinuteMs) * 997 + quint64(r));
            const double wall = hashUnit(spec.seed ^ 0x3A11, quint64(r)) < 0.06 ? 4 : 1; // a few resting walls
            // The quantity decays with the distance from the close, counted in steps. Rows priced
            // below the close go to bid and the rest go to ask, while the other side of each row
            // stays 0.
            const double quantity =
                std::round(spec.baseVolume * 8 * std::exp(-distance / 6) * noise * wall * 1000) / 1000;
            (price < candle.close ? bid : ask)[size_t(r)] = quantity > 0 ? quantity : 0;
        }
        t.append(candle.tMs);
        bids.append(coarsened(bid, factor, offset));
        asks.append(coarsened(ask, factor, offset));
    }
    // When factor > 1, price0 and step describe the coarse grid rather than the fine one.
    return QJsonObject{{"t", t},
                       {"price0", double(coarseFirstRow) * book.step},
                       {"step", book.step * factor},
                       {"bid", bids},
                       {"ask", asks}};
}

} // namespace talvo::devservice
