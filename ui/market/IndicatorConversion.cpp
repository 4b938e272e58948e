#include "ui/market/IndicatorConversion.h"

#include "ui/market/JsonRead.h"
#include "ui/market/TimeFrame.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace talvo::market {

namespace {

// The answer's time points by index, in seconds; a missing or non-numeric one is empty.
using TimeIndex = std::vector<std::optional<qint64>>;

std::optional<qint64> timeAt(const TimeIndex& times, qint64 index)
{
    return index >= 0 && index < qint64(times.size()) ? times[size_t(index)] : std::nullopt;
}

Series seriesFrom(const QJsonValue& values, const TimeIndex& times, qint64 offset = 0)
{
    const QJsonArray list = values.toArray();
    Series series;
    qint64 index = offset;
    // The hot loop of a conversion: elements are read in place, not copied out as values.
    for (const auto element : list) {
        const auto time = timeAt(times, index++);
        if (!time || !element.isDouble())
            continue;
        const double value = element.toDouble();
        if (std::isfinite(value))
            series.push_back(SeriesPoint{*time, value});
    }
    return series;
}

void readFans(const QJsonArray& fans, const TimeIndex& times, IndicatorSeries& series)
{
    for (const QJsonValue& element : fans) {
        const QJsonObject fan = element.toObject();
        const auto age = json::integer(fan.value(QLatin1String("age")));
        const auto i0 = json::integer(fan.value(QLatin1String("i0")));
        if (!age || *age > 0 || (i0 && *i0 < 0))
            continue;
        const qint64 offset = i0.value_or(0);
        FanLine line{int(*age), seriesFrom(fan.value(QLatin1String("v")), times, offset),
                     seriesFrom(fan.value(QLatin1String("u")), times, offset),
                     seriesFrom(fan.value(QLatin1String("l")), times, offset)};
        if (line.age == 0) {
            if (!series.current)
                series.current = std::move(line);
        } else {
            series.older.push_back(std::move(line));
        }
    }
    std::stable_sort(series.older.begin(), series.older.end(),
                     [](const FanLine& a, const FanLine& b) { return a.age > b.age; });
}

std::vector<SignalPoint> readSignals(const QJsonArray& pairs, const TimeIndex& times)
{
    std::vector<SignalPoint> points;
    for (const QJsonValue& element : pairs) {
        const QJsonArray pair = element.toArray();
        const auto time = timeAt(times, json::integer(pair.at(0)).value_or(-1));
        const auto dir = json::integer(pair.at(1));
        if (time && dir && (*dir == 1 || *dir == -1))
            points.push_back(SignalPoint{*time, int(*dir)});
    }
    std::stable_sort(points.begin(), points.end(),
                     [](const SignalPoint& a, const SignalPoint& b) { return a.time < b.time; });
    return points;
}

std::vector<SignalMark> readMarks(const QJsonArray& triples)
{
    std::vector<SignalMark> marks;
    for (const QJsonValue& element : triples) {
        const QJsonArray triple = element.toArray();
        const auto ms = json::epochMs(triple.at(0));
        const auto code = json::integer(triple.at(1));
        if (!ms || !code || (std::abs(*code) != 1 && std::abs(*code) != 2))
            continue;
        const QJsonValue kept = triple.at(2);
        const bool isKept = json::number(kept) == 1.0 || (kept.isBool() && kept.toBool());
        marks.push_back(SignalMark{secondsFromMs(*ms), *code > 0 ? 1 : -1, isKept, std::abs(*code) == 2});
    }
    sortMarks(marks);
    return marks;
}

std::optional<ForwardLines> readForward(const QJsonValue& value, const TimeIndex& times)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonArray leads = object.value(QLatin1String("k")).toArray();
    const QJsonArray lines = object.value(QLatin1String("v")).toArray();
    ForwardLines forward;
    for (qsizetype i = 0; i < leads.size(); ++i) {
        const auto lead = json::integer(leads.at(i));
        if (!lead)
            continue;
        forward.k.push_back(int(*lead));
        forward.lines.push_back(seriesFrom(i < lines.size() ? lines.at(i) : QJsonValue(), times));
    }
    const auto finalTo = json::integer(object.value(QLatin1String("final_to")));
    if (finalTo)
        forward.finalTo = timeAt(times, *finalTo);
    return forward;
}

IndicatorSeries seriesOfCode(const QString& code, const QJsonObject& values, const TimeIndex& times)
{
    IndicatorSeries series;
    series.code = code;
    series.line = seriesFrom(values.value(QLatin1String("v")), times);
    series.upper = seriesFrom(values.value(QLatin1String("u")), times);
    series.lower = seriesFrom(values.value(QLatin1String("l")), times);
    readFans(values.value(QLatin1String("fan")).toArray(), times, series);
    series.signalPoints = readSignals(values.value(QLatin1String("sig")).toArray(), times);
    series.marks = readMarks(values.value(QLatin1String("marks")).toArray());
    if (!series.line.empty()) {
        series.last = series.line.back().value;
        series.lastTime = series.line.back().time;
    }
    series.fwd = readForward(values.value(QLatin1String("fwd")), times);
    return series;
}

} // namespace

void sortMarks(std::vector<SignalMark>& marks)
{
    std::stable_sort(marks.begin(), marks.end(), [](const SignalMark& a, const SignalMark& b) {
        if (a.time != b.time)
            return a.time < b.time;
        if (a.dir != b.dir)
            return a.dir < b.dir;
        return !a.confirmed && b.confirmed;
    });
}

std::optional<IndicatorBatch> indicatorBatchFromJson(const QJsonValue& answer)
{
    if (!answer.isObject())
        return std::nullopt;
    const QJsonObject object = answer.toObject();
    const QJsonArray t = object.value(QLatin1String("t")).toArray();

    IndicatorBatch batch;
    TimeIndex times;
    times.reserve(size_t(t.size()));
    batch.times.reserve(size_t(t.size()));
    for (const QJsonValue& value : t) {
        const auto ms = json::epochMs(value);
        times.push_back(ms ? std::optional<qint64>(secondsFromMs(*ms)) : std::nullopt);
        if (ms)
            batch.times.push_back(secondsFromMs(*ms));
    }
    const qint64 nReal = json::integer(object.value(QLatin1String("n_real"))).value_or(0);
    batch.nReal = int(std::clamp<qint64>(nReal, 0, t.size()));
    if (batch.nReal > 0)
        batch.nowTime = times[size_t(batch.nReal - 1)];
    batch.asOf = json::epochMs(object.value(QLatin1String("as_of"))).value_or(0);
    batch.mode = json::text(object.value(QLatin1String("mode"))).value_or(QString());

    const QJsonObject ind = object.value(QLatin1String("ind")).toObject();
    for (auto it = ind.constBegin(); it != ind.constEnd(); ++it) {
        if (it.value().isObject())
            batch.codes.emplace(it.key(), seriesOfCode(it.key(), it.value().toObject(), times));
    }
    return batch;
}

} // namespace talvo::market
