/*
 * Builds the `/indicators` JSON answer. indicatorsAnswer fetches the view's candles with warm-up
 * bars in front, decides which of them are real, and lays out a shared time axis of real bars
 * followed by future periods. codeAnswer computes each known code over all bars and cuts its
 * values, fans, signals, marks and forward lines onto that axis, so every array is indexed like
 * `t`. parseForwardParameter reads the per-code leads that forward lines use, and pointsAsked
 * counts the answer's points from the parameters alone.
 */
#include "devservice/IndicatorAnswer.h"

#include "devservice/MarketIndicators.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace talvo::devservice {

namespace {

// Extra bars fetched in front of the asked count so that averages have settled by the first real
// bar; they are computed on but never sent.
constexpr int kWarmupBars = 400;

QJsonValue number(double value)
{
    return std::isfinite(value) ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

// The axis shared by every code: bars before `first` are warm-up, and `t` holds nReal real times
// and then the future periods, so t.size() − nReal is the future length.
struct Window {
    std::vector<Candle> bars; // warm-up and real bars
    size_t first = 0;         // index of the first real bar
    int nReal = 0;
    std::vector<qint64> t; // real and future period starts, ms
};

// Entry i is values[first + i] for a real bar and null for a future position, so the result has
// exactly t.size() entries.
QJsonArray slice(const std::vector<double>& values, const Window& w)
{
    QJsonArray out;
    for (size_t i = 0; i < w.t.size(); ++i)
        out.append(int(i) < w.nReal && w.first + i < values.size() ? number(values[w.first + i]) : QJsonValue());
    return out;
}

// Keeps the wanted leads from firstLead to the last offered lead, in their given order; the last
// is forwardLength − 1 when firstLead is 0 and forwardLength otherwise, so length 20 offers 0…19,
// or 1…20 from 1.
std::vector<int> offeredLeads(const IndicatorSpec& indicator, const std::vector<int>& wanted)
{
    const int last = indicator.firstLead == 0 ? indicator.forwardLength - 1 : indicator.forwardLength;
    std::vector<int> leads;
    for (int lead : wanted) {
        if (lead >= indicator.firstLead && lead <= last)
            leads.push_back(lead);
    }
    return leads;
}

// Fan `age` starts at real bar nReal − 1 + age and predicts s = 0…future steps from there, so
// older fans overlap real bars. With nReal 100, future 5 and depth 2, fans start at bars 99, 98
// and 97 with six points each; a start before the first real bar ends the list.
QJsonArray fans(const IndicatorSpec& indicator, const IndicatorValues& values, const Window& w, int future, int depth)
{
    QJsonArray list;
    for (int age = 0; age >= -depth; --age) {
        const int i0 = w.nReal - 1 + age;
        if (i0 < 0)
            break;
        QJsonArray v, u, l;
        for (int s = 0; s <= future && size_t(i0 + s) < w.t.size(); ++s) {
            // predictValue indexes the whole series, warm-up included, hence the offset by first.
            const int from = int(w.first) + i0;
            const double mid = predictValue(indicator, values.v, from, s);
            v.append(number(mid));
            if (indicator.channel()) {
                const double half = predictHalfWidth(values, from, s);
                u.append(number(mid + half));
                l.append(number(mid - half));
            }
        }
        QJsonObject fan{{"age", age}, {"i0", i0}, {"v", v}};
        if (indicator.channel()) {
            fan.insert("u", u);
            fan.insert("l", l);
        }
        list.append(fan);
    }
    return list;
}

// View bars that `minutes` reach, rounded up (a span shorter than a bar still reaches the bar before).
int barsSpanning(int minutes, int viewMinutes)
{
    // A view below one minute counts as one. E.g. 5 minutes on a 3-minute view: (5 + 2) / 3 = 2
    // bars; 0 minutes still gives 1.
    const int view = std::max(1, viewMinutes);
    return std::max(1, (minutes + view - 1) / view);
}

// Lead k's forecast of a target candle is made from the indicator's value k + 1 − first own
// periods before the target (FREQ and HULL publish their value one own period late, so their lead
// 0 starts one own period back) and reaches over that span; a deterministic function of the walk,
// so every error and direction the client measures can be worked out again. At the forecast time
// the point lies k own periods before its target.
QJsonObject forwardLines(const IndicatorSpec& indicator, const IndicatorValues& values, const Window& w,
                         const std::vector<int>& leads, bool atForecast, int viewMinutes)
{
    QJsonArray k, lines;
    for (int lead : leads) {
        // With firstLead 0, forwardMinutes 5 and a 5-minute view, lead 2 spans 3 bars;
        // forecast-time drawing then shifts it by 2 bars.
        const int span = barsSpanning((lead + 1 - indicator.firstLead) * indicator.forwardMinutes, viewMinutes);
        const int drawnBefore = atForecast && lead > 0 ? barsSpanning(lead * indicator.forwardMinutes, viewMinutes) : 0;
        QJsonArray line;
        for (int j = 0; j < int(w.t.size()); ++j) {
            // (Warm-up bars before the window count as places where predictions were made.)
            const int origin = j + drawnBefore - span;
            // In that example a point at j comes from origin j − 3 when drawn on its target and
            // from j − 1 when drawn at forecast time; origins at or past the newest real bar stay
            // null.
            const bool known = int(w.first) + origin >= 0 && origin < w.nReal;
            line.append(known ? number(predictValue(indicator, values.v, int(w.first) + origin, span)) : QJsonValue());
        }
        k.append(lead);
        lines.append(line);
    }
    return QJsonObject{
        {"k", k}, {"v", lines}, {"final_to", w.nReal > 0 ? QJsonValue(w.nReal - 1) : QJsonValue(QJsonValue::Null)}};
}

// FREQ and HULL values appear one of their own periods late: the newest own period of a live
// or replayed view has none yet (its turn shows first in the prediction).
bool publishedOnePeriodBack(const IndicatorSpec& indicator)
{
    return indicator.type == QLatin1String("FREQ") || indicator.type == QLatin1String("HULL");
}

// Nulls each real value in the same own period as the newest real bar, periods counted from the
// epoch by integer division; with a 15-minute own period on a 5-minute view, bars at :00, :05 and
// :10 of one quarter hour are all nulled.
QJsonArray withoutNewestOwnPeriod(QJsonArray values, const Window& w, int ownMinutes)
{
    if (w.nReal == 0)
        return values;
    const qint64 ownPeriodMs = qint64(std::max(1, ownMinutes)) * kMinuteMs;
    const qint64 newest = w.t[size_t(w.nReal - 1)] / ownPeriodMs;
    for (int j = w.nReal - 1; j >= 0 && w.t[size_t(j)] / ownPeriodMs == newest; --j)
        values[j] = QJsonValue::Null;
    return values;
}

QJsonObject codeAnswer(const IndicatorSpec& indicator, const Window& w, const IndicatorsParams& params)
{
    const IndicatorValues values = computeIndicator(indicator, w.bars, params.viewMinutes);
    QJsonObject out{{"v", slice(values.v, w)}};
    // Only live and replayed answers hide that period; a window answer (endMs set) keeps it.
    if (publishedOnePeriodBack(indicator) && !params.endMs)
        out.insert("v", withoutNewestOwnPeriod(out.value("v").toArray(), w, indicator.ownMinutes));
    if (indicator.channel()) {
        out.insert("u", slice(values.u, w));
        out.insert("l", slice(values.l, w));
    }
    const int future = int(w.t.size()) - w.nReal;
    if (indicator.predicts && future > 0)
        out.insert("fan", fans(indicator, values, w, future, params.fan));
    QJsonArray sig;
    // Signal indices are moved onto the axis; signals on warm-up bars are dropped.
    for (const SignalAt& signal : values.turns) {
        if (size_t(signal.index) >= w.first)
            sig.append(QJsonArray{qint64(size_t(signal.index) - w.first), signal.dir});
    }
    out.insert("sig", sig);
    if (indicator.hasMarks()) {
        QJsonArray marks;
        // Marks from the first real time up to, not including, as-of; with no real bars the lower
        // bound is 0.
        const qint64 from = w.nReal > 0 ? w.t.front() : 0;
        for (const MarkAt& mark : values.marks) {
            if (mark.ms >= from && mark.ms < params.asOfMs)
                marks.append(QJsonArray{mark.ms, mark.code, mark.kept});
        }
        out.insert("marks", marks);
    }
    const auto wanted = params.forward.find(indicator.code);
    if (wanted != params.forward.end() && indicator.forwardLength > 0) {
        const std::vector<int> leads = offeredLeads(indicator, wanted->second);
        if (!leads.empty())
            out.insert("fwd", forwardLines(indicator, values, w, leads, params.forwardAtForecast, params.viewMinutes));
    }
    return out;
}

} // namespace

// Parts are `code:runs` split by commas; the code is everything before the last colon and must be
// non-empty, and runs are `N` or `N-M` of one to four digits joined by dots. Any unreadable part
// rejects the whole text, while empty text gives an empty map. A repeated code adds to its leads,
// leads end sorted without duplicates, a run with M below N adds nothing, and a run adds at most
// 1001 leads.
std::optional<std::map<QString, std::vector<int>>> parseForwardParameter(const QString& text)
{
    static const QRegularExpression run(QStringLiteral("^(\\d{1,4})(?:-(\\d{1,4}))?$"));
    std::map<QString, std::vector<int>> wants;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        const qsizetype colon = part.lastIndexOf(u':');
        if (colon <= 0)
            return std::nullopt;
        std::vector<int>& leads = wants[part.left(colon)];
        for (const QString& runText : part.mid(colon + 1).split(u'.')) {
            const auto match = run.match(runText);
            if (!match.hasMatch())
                return std::nullopt;
            const int from = match.captured(1).toInt();
            const int to = match.captured(2).isEmpty() ? from : match.captured(2).toInt();
            for (int lead = from; lead <= std::min(to, from + 1000); ++lead)
                leads.push_back(lead);
        }
        std::sort(leads.begin(), leads.end());
        leads.erase(std::unique(leads.begin(), leads.end()), leads.end());
    }
    return wants;
}

// For predicting codes each fan adds min(count, q + 1 + i) + future points; unknown codes count
// one line. E.g. count 400, future 10, fan 2, one line, own 15 and view 5 minutes: q = 3, so 410 +
// 14 + 15 + 16 = 455, plus count per wanted forward lead.
qint64 pointsAsked(const IndicatorsParams& params)
{
    const bool window = params.endMs.has_value();
    const qint64 future = window ? 0 : params.future;
    const qint64 depth = window || future == 0 ? 0 : params.fan;
    const qint64 count = params.count;
    qint64 total = 0;
    for (const QString& code : params.codes) {
        const IndicatorSpec* indicator = indicatorSpec(code);
        const qint64 lines = indicator ? indicator->lines() : 1;
        total += lines * (count + future);
        if (indicator && indicator->predicts && future > 0) {
            // q is the view bars per own period; without an own period a fan counts as count long.
            const qint64 q =
                indicator->ownMinutes > 0 ? indicator->ownMinutes / std::max(1, params.viewMinutes) : count;
            for (qint64 i = 0; i <= depth; ++i)
                total += lines * (std::min(count, q + 1 + i) + future);
        }
        const auto wanted = params.forward.find(code);
        if (wanted != params.forward.end())
            total += qint64(wanted->second.size()) * count;
    }
    return total;
}

QJsonObject indicatorsAnswer(MarketData& data, const IndicatorsParams& params)
{
    Window w;
    const qint64 end = params.endMs.value_or(std::numeric_limits<qint64>::max());
    // The newest bars are taken as real: when fewer than count + kWarmupBars come back the warm-up
    // shrinks first, and nReal only once fewer than count remain.
    w.bars = data.candles(*params.instrument, params.viewMinutes, params.asOfMs, end, params.count + kWarmupBars);
    w.nReal = int(std::min<size_t>(size_t(std::max(0, params.count)), w.bars.size()));
    w.first = w.bars.size() - size_t(w.nReal);
    // Real bars older than servedFromMs move into the warm-up: they still feed the indicators but
    // leave the axis.
    while (w.nReal > 0 && w.bars[w.first].tMs < params.servedFromMs) { // not held, or older than the plan shows
        ++w.first;
        --w.nReal;
    }
    for (size_t i = w.first; i < w.bars.size(); ++i)
        w.t.push_back(w.bars[i].tMs);
    const qint64 period = qint64(params.viewMinutes) * kMinuteMs;
    // Future periods come only without endMs and with a real bar; a non-empty axis here has nReal
    // ≥ 1, so the index below is valid.
    const int future = params.endMs || w.t.empty() ? 0 : std::max(0, params.future);
    for (int i = 1; i <= future; ++i)
        w.t.push_back(w.t[size_t(w.nReal - 1)] + i * period);

    QJsonObject ind;
    for (const QString& code : params.codes) {
        // Codes without a spec are skipped, so `ind` may hold fewer keys than asked.
        if (const IndicatorSpec* indicator = indicatorSpec(code))
            ind.insert(code, codeAnswer(*indicator, w, params));
    }
    QJsonArray t;
    for (qint64 time : w.t)
        t.append(time);
    return QJsonObject{{"t", t}, {"n_real", w.nReal}, {"as_of", params.asOfMs}, {"mode", params.mode}, {"ind", ind}};
}

} // namespace talvo::devservice
