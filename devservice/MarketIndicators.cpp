/*
 * Holds a fixed catalog of indicator descriptions and produces synthetic values for them over a
 * run of candles. buildCatalog fills the catalog once through spec, and indicatorCatalog keeps it
 * in a function-local static that indicatorSpec searches, so the returned pointers last for the
 * whole program. computeIndicator picks the math by type and fits its lengths to the view with
 * scaled. crossings adds signals and marks for ZIVIZ and MFRACTAL, and predictValue and
 * predictHalfWidth extrapolate from values already computed.
 */
#include "devservice/MarketIndicators.h"

#include "devservice/IndicatorMath.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace talvo::devservice {

namespace {

IndicatorSpec spec(const char* code, const char* type, QJsonValue tf, int ownMinutes, bool predicts, const char* dark,
                   const char* light, int forwardLength, int forwardMinutes)
{
    IndicatorSpec s;
    s.code = QString::fromLatin1(code);
    s.type = QString::fromLatin1(type);
    s.tf = tf;
    s.ownMinutes = ownMinutes;
    s.predicts = predicts;
    s.dark = QString::fromLatin1(dark);
    s.light = QString::fromLatin1(light);
    s.forwardLength = forwardLength;
    s.forwardMinutes = forwardMinutes;
    // Codes starting with FREQ- or HULL- get a firstLead of 0; every other code gets 1.
    s.firstLead = s.code.startsWith(QLatin1String("FREQ-")) || s.code.startsWith(QLatin1String("HULL-")) ? 0 : 1;
    return s;
}

std::vector<IndicatorSpec> buildCatalog()
{
    std::vector<IndicatorSpec> list{
        spec("DEMA-1a", "DEMA", 15, 15, true, "#4FC3F7", "#0277BD", 14, 15),
        spec("DEMA-1b", "DEMA", 15, 15, true, "#81D4FA", "#0288D1", 14, 15),
        spec("DEMA-2a", "DEMA", "15", 15, true, "#AED581", "#558B2F", 28, 15),
        spec("DEMA-2b", "DEMA", "15", 15, true, "#C5E1A5", "#689F38", 28, 15),
        spec("DEMA-3a", "DEMA", "15m", 15, true, "#FFB74D", "#EF6C00", 64, 15),
        spec("DEMA-3b", "DEMA", "15m", 15, true, "#FFCC80", "#F57C00", 64, 15),
        spec("DEMA-4a", "DEMA", "4h", 240, true, "#E57373", "#C62828", 5, 240),
        spec("DEMA-4b", "DEMA", "4h", 240, true, "#EF9A9A", "#D32F2F", 5, 240),
        spec("NWE-15min", "NWE", "15min", 15, true, "#BA68C8", "#6A1B9A", 16, 15),
        spec("NWE-60min", "NWE", "60min", 60, true, "#9575CD", "#4527A0", 8, 60),
        spec("ZIVIZ-60min", "ZIVIZ", "1h", 60, false, "#FFD54F", "#F9A825", 0, 60),
        spec("FREQ-5min", "FREQ", 5, 5, true, "#4DB6AC", "#00695C", 20, 5),
        spec("FREQ-15min", "FREQ", 15, 15, true, "#4DD0E1", "#00838F", 15, 15),
        spec("FREQ-60min", "FREQ", 60, 60, true, "#7986CB", "#283593", 8, 60),
        spec("HULL-15min", "HULL", "15min", 15, true, "#4DD0E1", "#00838F", 14, 15),
        spec("ATR14-5min", "ATR", "5min", 5, false, "#A1887F", "#4E342E", 0, 5),
        spec("FDEMA-1a", "FDEMA", 5, 5, true, "#90CAF9", "#1565C0", 14, 5),
        spec("FCHAN-15min", "FCHAN", "15min", 15, true, "#CE93D8", "#7B1FA2", 16, 5),
        spec("MFRACTAL-1", "MFRACTAL", "5m", 5, true, "#FFF176", "#F9A825", 14, 5),
        spec("MFRACTAL-2", "MFRACTAL", "5m", 5, true, "#FFAB91", "#D84315", 28, 5),
        spec("FRACTAL-15min", "FRACTAL", "15min", 15, true, "#80DEEA", "#006064", 14, 5),
        spec("HFRACTAL-60min", "HFRACTAL", "60min", 60, true, "#9FA8DA", "#1A237E", 8, 5),
    };
    // Only FREQ and HULL (precision 1) and MFRACTAL (precision 2) publish a precision. The rest
    // keep -1, which toJson leaves out.
    for (IndicatorSpec& s : list) {
        if (s.type == QLatin1String("FREQ") || s.type == QLatin1String("HULL"))
            s.precision = 1;
        else if (s.type == QLatin1String("MFRACTAL"))
            s.precision = 2;
    }
    return list;
}

// The view bars one own period spans, at least 1.
int barsPerOwnPeriod(int ownMinutes, int viewMinutes)
{
    // For example, a 60-minute indicator on a 15-minute view spans 4 bars. On a 240-minute view
    // the division gives 0, which is raised to 1.
    return std::max(1, ownMinutes / std::max(1, viewMinutes));
}

// A base length scaled to the view, kept within reach of the history.
int scaled(int base, int ownMinutes, int viewMinutes)
{
    // For example, base 14 with a 60-minute own period on a 5-minute view gives 14 × 12 = 168. On
    // a 1-minute view the 840 is capped at 200, and a view coarser than the own period keeps the
    // base.
    return std::clamp(base * barsPerOwnPeriod(ownMinutes, viewMinutes), base, 200);
}

int demaLength(const QString& code)
{
    static const int lengths[4][2] = {{9, 14}, {21, 34}, {55, 89}, {144, 233}};
    // The digit after the first hyphen picks the pair, and a trailing b picks its longer length,
    // so DEMA-3b gives pair index 2 and length 89. A missing or non-digit character reads as 0 and
    // is clamped to pair 1.
    const int pair = std::clamp(code.section(u'-', 1).left(1).toInt(), 1, 4) - 1;
    return lengths[pair][code.endsWith(u'b') ? 1 : 0];
}

// Signals where `values` crosses `level` (up: +1); marks at a minute inside the bar.
void crossings(const IndicatorSpec& spec, const std::vector<Candle>& bars, const std::vector<double>& values,
               double level, int viewMinutes, IndicatorValues& out)
{
    // Seeding by the hash of the code makes every mark and confirmation repeat for the same code
    // and bar times.
    const quint64 seed = qHash(spec.code);
    for (size_t i = 1; i < values.size(); ++i) {
        if (std::isnan(values[i - 1]) || std::isnan(values[i]))
            continue;
        // Up needs a move from at or below level to above it, and down needs a move from at or
        // above -level to below it. With level 60, a move from 70 to 50 is neither.
        const bool up = values[i - 1] <= level && values[i] > level;
        const bool down = values[i - 1] >= -level && values[i] < -level;
        if (!up && !down)
            continue;
        const int dir = up ? 1 : -1;
        out.turns.push_back(SignalAt{int(i), dir});
        // hashUnit stays below 1, so the offset is a whole number of minutes from 0 to viewMinutes
        // − 1 and the mark stays inside the bar.
        const qint64 minute = qint64(hashUnit(seed, quint64(bars[i].tMs)) * viewMinutes) * kMinuteMs;
        // Only signed types can confirm a signal, which doubles the mark code to ±2.
        const bool confirmed = spec.isSigned() && hashUnit(seed ^ 7, quint64(bars[i].tMs)) < 0.5;
        out.marks.push_back(MarkAt{bars[i].tMs + minute, confirmed ? 2 * dir : dir, 1});
        // The extra mark two bars back points the opposite way and has kept 0. The i >= 2 test
        // keeps bars[i - 2] in range.
        if (hashUnit(seed ^ 11, quint64(bars[i].tMs)) < 0.2 && i >= 2) // a signal that came and went
            out.marks.push_back(MarkAt{bars[i - 2].tMs, -dir, 0});
    }
}

} // namespace

bool IndicatorSpec::bounded() const
{
    // These are the oscillators with a fixed range, and predictValue pulls and clamps only these
    // types.
    return type == QLatin1String("FREQ") || type == QLatin1String("HULL") || type == QLatin1String("FRACTAL") ||
           type == QLatin1String("HFRACTAL") || type == QLatin1String("MFRACTAL");
}

QJsonObject IndicatorSpec::toJson() const
{
    QJsonObject object{
        {"code", code},
        {"type", type},
        {"tf", tf},
        {"has_prediction", predicts},
        {"colors", QJsonObject{{"dark", dark}, {"light", light}}},
    };
    if (precision >= 0)
        object.insert("display", QJsonObject{{"precision", precision}});
    // The ATR entry is the only one given a name.
    if (type == QLatin1String("ATR"))
        object.insert("name", QStringLiteral("ATR 14"));
    return object;
}

const std::vector<IndicatorSpec>& indicatorCatalog()
{
    // The catalog is built on the first call only; later calls return the same vector.
    static const std::vector<IndicatorSpec> catalog = buildCatalog();
    return catalog;
}

const IndicatorSpec* indicatorSpec(const QString& code)
{
    for (const IndicatorSpec& spec : indicatorCatalog()) {
        if (spec.code == code)
            return &spec;
    }
    return nullptr;
}

IndicatorValues computeIndicator(const IndicatorSpec& spec, const std::vector<Candle>& bars, int viewMinutes)
{
    using namespace math;
    const std::vector<double> close = closes(bars);
    const int own = spec.ownMinutes;
    IndicatorValues out;
    // An unknown type leaves every vector empty. Only NWE and FCHAN fill u and l, which matches
    // channel().
    if (spec.type == QLatin1String("DEMA")) {
        out.v = dema(close, demaLength(spec.code));
    } else if (spec.type == QLatin1String("FDEMA")) {
        // FDEMA runs on bar medians with a third more than its code's DEMA length, so FDEMA-1a
        // gives 9 × 4 / 3 = 12.
        out.v = dema(medians(bars), demaLength(spec.code) * 4 / 3);
    } else if (spec.type == QLatin1String("NWE")) {
        // The line and the range share one length, which is 8 when the view equals the own period.
        const int length = scaled(8, own, viewMinutes);
        out.v = ema(close, length);
        const std::vector<double> range = atr(bars, length);
        out.u = offset(out.v, range, 2.5);
        out.l = offset(out.v, range, -2.5);
    } else if (spec.type == QLatin1String("FCHAN")) {
        const int length = scaled(10, own, viewMinutes);
        out.u = highest(bars, length);
        out.l = lowest(bars, length);
        out.v = middle(out.u, out.l);
    } else if (spec.type == QLatin1String("ZIVIZ")) {
        out.v = momentum(close, scaled(6, own, viewMinutes));
        crossings(spec, bars, out.v, 0, viewMinutes, out);
    } else if (spec.type == QLatin1String("FREQ")) {
        // For example, an own period and a view of 5 minutes each give a length of 14 / 2 + 2 = 9.
        out.v = rsi(close, scaled(14, own, viewMinutes) / 2 + 2);
    } else if (spec.type == QLatin1String("HULL")) {
        out.v = stochastic(hma(close, scaled(9, own, viewMinutes)), scaled(14, own, viewMinutes));
    } else if (spec.type == QLatin1String("ATR")) {
        out.v = atr(bars, scaled(14, own, viewMinutes));
    } else if (spec.type == QLatin1String("MFRACTAL")) {
        const int length = spec.code.endsWith(u'2') ? 34 : 14;
        out.v = signedDeviation(bars, length);
        // MFRACTAL signals fire only past ±60, whereas ZIVIZ signals fire at zero.
        crossings(spec, bars, out.v, 60, viewMinutes, out);
    } else if (spec.type == QLatin1String("FRACTAL")) {
        out.v = ema(stochastic(close, scaled(14, own, viewMinutes)), 3);
    } else if (spec.type == QLatin1String("HFRACTAL")) {
        out.v = rsi(hma(close, scaled(9, own, viewMinutes)), scaled(7, own, viewMinutes));
    }
    return out;
}

double predictValue(const IndicatorSpec& spec, const std::vector<double>& values, int from, int steps)
{
    // A from outside the values, or a NaN value at from, gives kNoValue.
    if (from < 0 || from >= int(values.size()) || std::isnan(values[size_t(from)]))
        return kNoValue;
    const double now = values[size_t(from)];
    // Looks back at most 4 bars, fewer near the start. At from 0 the slope is 0, so an unbounded
    // type predicts its current value.
    const int back = std::min(from, 4);
    const double before = back > 0 ? values[size_t(from - back)] : now;
    const double slope = back > 0 && !std::isnan(before) ? (now - before) / back : 0;
    const double damping = 0.92;
    // The slope is summed over a geometric series with ratio 0.92, so one step adds one slope and
    // long horizons approach 12.5 slopes. For example, now 50 and 42 four bars back give a slope
    // of 2, and three steps give 50 + 2 × 2.7664 ≈ 55.53.
    double value = now + slope * (1 - std::pow(damping, steps)) / (1 - damping);
    if (spec.bounded()) {
        const double centre = spec.isSigned() ? 0 : 50;
        // Bounded types also decay toward 50, or toward 0 when signed, so the 55.53 above becomes
        // about 55.05 after three steps. The result is then clamped to 0..100 or -100..100.
        value = centre + (value - centre) * std::pow(0.97, steps);
        value = std::clamp(value, spec.isSigned() ? -100.0 : 0.0, 100.0);
    }
    return value;
}

double predictHalfWidth(const IndicatorValues& values, int from, int steps)
{
    // Types without a channel leave u empty, so they get kNoValue.
    if (from < 0 || from >= int(values.u.size()))
        return kNoValue;
    const double half = (values.u[size_t(from)] - values.l[size_t(from)]) / 2;
    // The width grows with the square root of the horizon, so four steps widen it by 16%.
    return half * (1 + 0.08 * std::sqrt(double(steps)));
}

} // namespace talvo::devservice
