/*
 * Reads an `/indicators` answer into an IndicatorBatch. batchOf first builds a time index from
 * "t", converting epoch milliseconds to seconds and keeping an empty slot for each bad entry so
 * that positions still line up. For each object under "ind", seriesOfCode then reads lines, bands,
 * fans, signals, marks and forward lines. All of these except marks name their time by position in
 * that index, through timeAt. Values that are not finite, or that have no time, are dropped one at
 * a time, so a series may be shorter than the index.
 */
#include "ui/market/IndicatorConversion.h"

#include "ui/market/JsonBody.h"
#include "ui/market/TimeFrame.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace talvo::market {

namespace {

using json::Element;
using json::Value;

// The answer's time points by index, in seconds; a missing or non-numeric one is empty.
using TimeIndex = std::vector<std::optional<qint64>>;

// An index outside the array, negative ones included, gives no time instead of failing.
std::optional<qint64> timeAt(const TimeIndex& times, qint64 index)
{
    return index >= 0 && index < qint64(times.size()) ? times[size_t(index)] : std::nullopt;
}

// Element k is paired with time point offset + k. The index advances for dropped elements too, so
// one bad value does not shift the later ones: offset 3 and values [1, "x", 2] give points at
// times[3] and times[5].
Series seriesFrom(Value values, const TimeIndex& times, qint64 offset = 0)
{
    Series series;
    qint64 index = offset;
    json::forEachElement(values, [&](Element element) {
        const auto time = timeAt(times, index++);
        double value = 0;
        if (time && element.get_double().get(value) == simdjson::SUCCESS && std::isfinite(value))
            series.push_back(SeriesPoint{*time, value});
    });
    return series;
}

// A fan with a positive age, or with a negative "i0", is skipped; a missing "i0" means offset 0.
// Only the first fan of age 0 becomes `current`, and later ones of age 0 are ignored. Negative
// ages go to `older`.
void readFans(Value fans, const TimeIndex& times, IndicatorSeries& series)
{
    json::forEachElement(fans, [&](Element fan) {
        const auto age = json::integer(json::member(fan, "age"));
        const auto i0 = json::integer(json::member(fan, "i0"));
        if (!age || *age > 0 || (i0 && *i0 < 0))
            return;
        const qint64 offset = i0.value_or(0);
        FanLine line{int(*age), seriesFrom(json::member(fan, "v"), times, offset),
                     seriesFrom(json::member(fan, "u"), times, offset),
                     seriesFrom(json::member(fan, "l"), times, offset)};
        if (line.age == 0) {
            if (!series.current)
                series.current = std::move(line);
        } else {
            series.older.push_back(std::move(line));
        }
    });
    // Descending age puts -1 before -3. Because the sort is stable, equal ages keep the answer's
    // order.
    std::stable_sort(series.older.begin(), series.older.end(),
                     [](const FanLine& a, const FanLine& b) { return a.age > b.age; });
}

// The first `count` elements of an array, absent where the array is shorter (or not an array).
template <size_t Count> std::array<Value, Count> leading(Element array)
{
    std::array<Value, Count> elements;
    size_t index = 0;
    json::forEachElement(array, [&](Element element) {
        // Elements past Count are ignored. When the array is shorter, the remaining entries stay
        // absent.
        if (index < Count)
            elements[index++] = element;
    });
    return elements;
}

// Each pair is [index, direction]. A missing index becomes -1, which timeAt rejects. Only
// directions 1 and -1 are kept, and the points end sorted by time, ties kept in answer order.
std::vector<SignalPoint> readSignals(Value pairs, const TimeIndex& times)
{
    std::vector<SignalPoint> points;
    json::forEachElement(pairs, [&](Element element) {
        const auto [at, direction] = leading<2>(element);
        const auto time = timeAt(times, json::integer(at).value_or(-1));
        const auto dir = json::integer(direction);
        if (time && dir && (*dir == 1 || *dir == -1))
            points.push_back(SignalPoint{*time, int(*dir)});
    });
    std::stable_sort(points.begin(), points.end(),
                     [](const SignalPoint& a, const SignalPoint& b) { return a.time < b.time; });
    return points;
}

// Unlike the other parts, marks carry their own epoch time rather than an index. Only codes ±1 and
// ±2 are kept: the sign gives the direction, and a magnitude of 2 sets the last field. "kept"
// counts when it is the number 1 or the boolean true.
std::vector<SignalMark> readMarks(Value triples)
{
    std::vector<SignalMark> marks;
    json::forEachElement(triples, [&](Element element) {
        const auto [at, kind, kept] = leading<3>(element);
        const auto ms = json::epochMs(at);
        const auto code = json::integer(kind);
        if (!ms || !code || (std::abs(*code) != 1 && std::abs(*code) != 2))
            return;
        const bool isKept = json::number(kept) == 1.0 || json::boolean(kept) == true;
        marks.push_back(SignalMark{secondsFromMs(*ms), *code > 0 ? 1 : -1, isKept, std::abs(*code) == 2});
    });
    sortMarks(marks);
    return marks;
}

// "k" leads and "v" lines are paired by position. A lead that is not an integer skips its line,
// but the index still advances, so the pairing holds. A lead with no matching line gets an empty
// series. "final_to" is an index into the time index.
std::optional<ForwardLines> readForward(Value value, const TimeIndex& times)
{
    if (!value || !value->is_object())
        return std::nullopt;
    std::vector<Value> lines;
    json::forEachElement(json::member(*value, "v"), [&lines](Element line) { lines.push_back(line); });
    ForwardLines forward;
    size_t index = 0;
    json::forEachElement(json::member(*value, "k"), [&](Element element) {
        const auto lead = json::integer(element);
        const Value line = index < lines.size() ? lines[index] : std::nullopt;
        ++index;
        if (!lead)
            return;
        forward.k.push_back(int(*lead));
        forward.lines.push_back(seriesFrom(line, times));
    });
    const auto finalTo = json::integer(json::member(*value, "final_to"));
    if (finalTo)
        forward.finalTo = timeAt(times, *finalTo);
    return forward;
}

// last and lastTime come from the last kept point of the main line, and stay unset when that line
// is empty.
IndicatorSeries seriesOfCode(const QString& code, Element values, const TimeIndex& times)
{
    IndicatorSeries series;
    series.code = code;
    series.line = seriesFrom(json::member(values, "v"), times);
    series.upper = seriesFrom(json::member(values, "u"), times);
    series.lower = seriesFrom(json::member(values, "l"), times);
    readFans(json::member(values, "fan"), times, series);
    series.signalPoints = readSignals(json::member(values, "sig"), times);
    series.marks = readMarks(json::member(values, "marks"));
    if (!series.line.empty()) {
        series.last = series.line.back().value;
        series.lastTime = series.line.back().time;
    }
    series.fwd = readForward(json::member(values, "fwd"), times);
    return series;
}

// batch.times holds only the valid times, so it can be shorter than the index. nReal is clamped to
// the index size: with 300 times, an n_real of 500 gives 300 and nowTime = times[299], which is
// empty if that entry was bad. A missing or non-object "ind" returns the batch without codes.
std::optional<IndicatorBatch> batchOf(Element answer)
{
    if (!answer.is_object())
        return std::nullopt;
    IndicatorBatch batch;
    TimeIndex times;
    const Value t = json::member(answer, "t");
    times.reserve(json::sizeOf(t));
    batch.times.reserve(times.capacity());
    json::forEachElement(t, [&](Element value) {
        const auto ms = json::epochMs(value);
        times.push_back(ms ? std::optional<qint64>(secondsFromMs(*ms)) : std::nullopt);
        if (ms)
            batch.times.push_back(secondsFromMs(*ms));
    });
    const qint64 nReal = json::integer(json::member(answer, "n_real")).value_or(0);
    batch.nReal = int(std::clamp<qint64>(nReal, 0, qint64(times.size())));
    if (batch.nReal > 0)
        batch.nowTime = times[size_t(batch.nReal - 1)];
    batch.asOf = json::epochMs(json::member(answer, "as_of")).value_or(0);
    batch.mode = json::text(json::member(answer, "mode")).value_or(QString());

    simdjson::dom::object ind;
    const Value codes = json::member(answer, "ind");
    if (!codes || codes->get_object().get(ind) != simdjson::SUCCESS)
        return batch;
    for (const simdjson::dom::key_value_pair field : ind) {
        // A code whose value is not an object is skipped entirely.
        if (!field.value.is_object())
            continue;
        // Of repeated codes the last counts, as for any other member.
        const QString code = QString::fromUtf8(field.key.data(), qsizetype(field.key.size()));
        batch.codes.insert_or_assign(code, seriesOfCode(code, field.value, times));
    }
    return batch;
}

} // namespace

// Stable, so marks equal in time, direction and confirmation keep their input order. The direction
// test places -1 before 1.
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

std::optional<IndicatorBatch> indicatorBatchFromBody(const QByteArray& body)
{
    // The result stays empty unless readBody calls back and batchOf accepts the root.
    std::optional<IndicatorBatch> batch;
    json::readBody(body, [&batch](json::Element root) { batch = batchOf(root); });
    return batch;
}

} // namespace talvo::market
