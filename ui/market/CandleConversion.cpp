/*
 * Turns the service's candle, live-minute, closure and heatmap answers into the chart's records.
 * The two body readers parse raw bytes in which every field is a parallel array indexed by row.
 * The QJsonValue readers work on values that are already parsed. formingBar joins a live minute
 * onto the newest stored bar for the chosen time frame, or starts a new bar from it.
 */
#include "ui/market/CandleConversion.h"

#include "ui/market/JsonBody.h"
#include "ui/market/JsonRead.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>

namespace talvo::market {

namespace {

// Each element that is not a number becomes 0, so the column keeps its length and every index
// keeps its position.
std::vector<double> quantities(json::Value column)
{
    std::vector<double> result;
    result.reserve(json::sizeOf(column));
    json::forEachElement(column, [&result](json::Element value) { result.push_back(json::number(value).value_or(0)); });
    return result;
}

} // namespace

std::optional<CandleBatch> candleBatchFromBody(const QByteArray& body)
{
    std::optional<CandleBatch> result;
    json::readBody(body, [&result](json::Element answer) {
        if (!answer.is_object())
            return;
        // Columns are parallel: row r is t[r], o[r], h[r], l[r], c[r] and v[r], and the length of
        // t sets the row count.
        const std::vector<json::Element> t = json::elementsOf(json::member(answer, "t"));
        const std::vector<json::Element> o = json::elementsOf(json::member(answer, "o"));
        const std::vector<json::Element> h = json::elementsOf(json::member(answer, "h"));
        const std::vector<json::Element> l = json::elementsOf(json::member(answer, "l"));
        const std::vector<json::Element> c = json::elementsOf(json::member(answer, "c"));
        const std::vector<json::Element> v = json::elementsOf(json::member(answer, "v"));
        const std::vector<json::Element> hasData = json::elementsOf(json::member(answer, "has_data"));

        CandleBatch batch;
        batch.bars.reserve(t.size());
        batch.volume.reserve(t.size());
        for (size_t r = 0; r < t.size(); ++r) {
            const auto time = json::epochMs(t[r]);
            const auto open = json::number(json::at(o, r));
            const auto high = json::number(json::at(h, r));
            const auto low = json::number(json::at(l, r));
            const auto close = json::number(json::at(c, r));
            // A row missing its time or any price is skipped, and bars and volume are appended
            // together, so they stay the same length and aligned.
            if (!time || !open || !high || !low || !close)
                continue;
            // Only an explicit false marks a bar synthetic. A missing entry gives an empty
            // optional, which does not equal false, so the bar reads as real.
            const bool synthetic = json::boolean(json::at(hasData, r)) == false;
            const qint64 seconds = secondsFromMs(*time);
            batch.bars.push_back(Bar{seconds, *open, *high, *low, *close, synthetic});
            // The up flag is close >= open, so a flat bar counts as up.
            batch.volume.push_back(VolumePoint{seconds, json::number(json::at(v, r)).value_or(0), *close >= *open});
        }
        // A missing as_of reads as 0, which formingBar then treats as earlier than any live
        // minute.
        batch.asOf = json::epochMs(json::member(answer, "as_of")).value_or(0);
        batch.lastOpen = json::boolean(json::member(answer, "last_open")).value_or(false);
        result = std::move(batch);
    });
    return result;
}

std::optional<LiveMinute> liveMinuteFromJson(const QJsonValue& answer)
{
    const QJsonObject object = answer.toObject();
    const auto t = json::epochMs(object.value(QLatin1String("t")));
    const auto open = json::number(object.value(QLatin1String("o")));
    const auto high = json::number(object.value(QLatin1String("h")));
    const auto low = json::number(object.value(QLatin1String("l")));
    const auto close = json::number(object.value(QLatin1String("c")));
    if (!t || !open || !high || !low || !close)
        return std::nullopt;
    return LiveMinute{*t, *open, *high, *low, *close, json::number(object.value(QLatin1String("v")))};
}

std::optional<FormingBar> formingBar(const std::optional<Bar>& last, double lastVolume, const LiveMinute& live,
                                     TimeFrame tf, qint64 asOfMs)
{
    if (live.tMs < asOfMs)
        return std::nullopt; // the service has already processed that minute
    // The live minute is moved to the start of the period that holds it, in seconds; with a
    // 15-minute frame, a minute at 10:37 gives 10:30.
    const qint64 start = secondsFromMs(periodStartMs(tf, live.tMs));
    const double liveVolume = live.volume.value_or(0);
    // A live minute whose period is older than the newest stored bar has nothing to form.
    if (last && start < last->time)
        return std::nullopt;
    // In the same period the stored bar is extended: it keeps its open, widens its high and low,
    // takes the live close and adds the live volume to the stored one.
    if (last && start == last->time) {
        const Bar bar{start,      last->open, std::max(last->high, live.high), std::min(last->low, live.low),
                      live.close, false};
        return FormingBar{bar, lastVolume + liveVolume};
    }
    // A newer period starts a fresh bar from the live minute alone.
    return FormingBar{Bar{start, live.open, live.high, live.low, live.close, false}, liveVolume};
}

std::optional<std::vector<Closure>> closuresFromJson(const QJsonValue& answer)
{
    // A non-object yields nothing, while an object without closures yields an empty list, because
    // toArray of a missing member is empty.
    if (!answer.isObject())
        return std::nullopt;
    std::vector<Closure> closures;
    for (const QJsonValue& element : answer.toObject().value(QLatin1String("closures")).toArray()) {
        const QJsonObject closure = element.toObject();
        const auto from = json::epochMs(closure.value(QLatin1String("from_ms")));
        const auto to = json::epochMs(closure.value(QLatin1String("to_ms")));
        if (from && to)
            closures.push_back(Closure{secondsFromMs(*from), secondsFromMs(*to)});
    }
    return closures;
}

std::optional<HeatmapAnswer> heatmapFromBody(const QByteArray& body)
{
    std::optional<HeatmapAnswer> result;
    json::readBody(body, [&result](json::Element answer) {
        if (!answer.is_object())
            return;
        // The answer is emplaced before price0 and step are checked, so an object without a usable
        // grid still yields an empty HeatmapAnswer rather than nothing.
        HeatmapAnswer& heatmap = result.emplace();
        const auto price0 = json::number(json::member(answer, "price0"));
        const auto step = json::number(json::member(answer, "step"));
        if (!price0 || !step || *step <= 0)
            return; // no data for any column asked
        heatmap.price0 = *price0;
        heatmap.step = *step;
        const std::vector<json::Element> t = json::elementsOf(json::member(answer, "t"));
        const std::vector<json::Element> bid = json::elementsOf(json::member(answer, "bid"));
        const std::vector<json::Element> ask = json::elementsOf(json::member(answer, "ask"));
        for (size_t i = 0; i < t.size(); ++i) {
            const auto time = json::epochMs(t[i]);
            // A row without a time is skipped together with its bid and ask columns, which keeps
            // t, bid and ask aligned.
            if (!time)
                continue;
            heatmap.t.push_back(*time);
            heatmap.bid.push_back(quantities(json::at(bid, i)));
            heatmap.ask.push_back(quantities(json::at(ask, i)));
        }
    });
    return result;
}

} // namespace talvo::market
