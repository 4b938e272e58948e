#include "ui/market/CandleConversion.h"

#include "ui/market/JsonRead.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>

namespace talvo::market {

namespace {

QJsonArray arrayOf(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toArray();
}

std::optional<double> numberAt(const QJsonArray& values, qsizetype index)
{
    return index < values.size() ? json::number(values.at(index)) : std::nullopt;
}

std::vector<double> quantities(const QJsonValue& column)
{
    const QJsonArray values = column.toArray();
    std::vector<double> result;
    result.reserve(size_t(values.size()));
    for (const QJsonValue& value : values)
        result.push_back(json::number(value).value_or(0));
    return result;
}

} // namespace

std::optional<CandleBatch> candleBatchFromJson(const QJsonValue& answer)
{
    if (!answer.isObject())
        return std::nullopt;
    const QJsonObject object = answer.toObject();
    const QJsonArray t = arrayOf(object, "t");
    const QJsonArray o = arrayOf(object, "o");
    const QJsonArray h = arrayOf(object, "h");
    const QJsonArray l = arrayOf(object, "l");
    const QJsonArray c = arrayOf(object, "c");
    const QJsonArray v = arrayOf(object, "v");
    const QJsonArray hasData = arrayOf(object, "has_data");

    CandleBatch batch;
    batch.bars.reserve(size_t(t.size()));
    batch.volume.reserve(size_t(t.size()));
    for (qsizetype r = 0; r < t.size(); ++r) {
        const auto time = json::epochMs(t.at(r));
        const auto open = numberAt(o, r);
        const auto high = numberAt(h, r);
        const auto low = numberAt(l, r);
        const auto close = numberAt(c, r);
        if (!time || !open || !high || !low || !close)
            continue;
        const bool synthetic = r < hasData.size() && hasData.at(r).isBool() && !hasData.at(r).toBool();
        const qint64 seconds = secondsFromMs(*time);
        batch.bars.push_back(Bar{seconds, *open, *high, *low, *close, synthetic});
        batch.volume.push_back(VolumePoint{seconds, numberAt(v, r).value_or(0), *close >= *open});
    }
    batch.asOf = json::epochMs(object.value(QLatin1String("as_of"))).value_or(0);
    batch.lastOpen = object.value(QLatin1String("last_open")).toBool(false);
    return batch;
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
    const qint64 start = secondsFromMs(periodStartMs(tf, live.tMs));
    const double liveVolume = live.volume.value_or(0);
    if (last && start < last->time)
        return std::nullopt;
    if (last && start == last->time) {
        const Bar bar{start,      last->open, std::max(last->high, live.high), std::min(last->low, live.low),
                      live.close, false};
        return FormingBar{bar, lastVolume + liveVolume};
    }
    return FormingBar{Bar{start, live.open, live.high, live.low, live.close, false}, liveVolume};
}

std::optional<std::vector<Closure>> closuresFromJson(const QJsonValue& answer)
{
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

std::optional<HeatmapAnswer> heatmapFromJson(const QJsonValue& answer)
{
    if (!answer.isObject())
        return std::nullopt;
    const QJsonObject object = answer.toObject();
    HeatmapAnswer heatmap;
    const auto price0 = json::number(object.value(QLatin1String("price0")));
    const auto step = json::number(object.value(QLatin1String("step")));
    if (!price0 || !step || *step <= 0)
        return heatmap; // no data for any column asked
    heatmap.price0 = *price0;
    heatmap.step = *step;
    const QJsonArray t = arrayOf(object, "t");
    const QJsonArray bid = arrayOf(object, "bid");
    const QJsonArray ask = arrayOf(object, "ask");
    for (qsizetype i = 0; i < t.size(); ++i) {
        const auto time = json::epochMs(t.at(i));
        if (!time)
            continue;
        heatmap.t.push_back(*time);
        heatmap.bid.push_back(quantities(i < bid.size() ? bid.at(i) : QJsonValue()));
        heatmap.ask.push_back(quantities(i < ask.size() ? ask.at(i) : QJsonValue()));
    }
    return heatmap;
}

} // namespace talvo::market
