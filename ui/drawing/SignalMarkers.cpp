#include "ui/drawing/SignalMarkers.h"

#include "ui/indicators/CodeRules.h"

#include <algorithm>
#include <tuple>

namespace talvo::drawing {

namespace {

constexpr int kBigArrowSuffix = 60;
constexpr int kBigTriangleSuffix = 2;
constexpr double kBigTriangleSize = 1.3;

std::optional<qint64> candleOf(const market::SignalMark& mark, const MarkerInputs& inputs)
{
    if (!mark.kept && !inputs.withdrawn)
        return std::nullopt;
    const qint64 tf = std::max<qint64>(1, inputs.tfSec);
    const qint64 candle = (mark.time >= 0 ? mark.time / tf : (mark.time - tf + 1) / tf) * tf;
    if (!inputs.lastBarSec || candle > *inputs.lastBarSec)
        return std::nullopt;
    return candle;
}

// The marks of every code on candles shown, one per key in key order: `maker(code)` gives, for each
// mark of that code, its key (the candle's time with its flags in the low bits) and first value,
// and `merge` folds another value of the same key in (the rules do not depend on the order the
// marks come in, so ordering by key is enough).
template <typename Value, typename Maker, typename Merge>
std::vector<Value> mergeMarks(const std::vector<CodeMarks>& codes, const MarkerInputs& inputs, Maker maker, Merge merge)
{
    // Each code's marks come in time order, so each code adds a sorted run merged into the rest.
    std::vector<std::pair<qint64, Value>> seen;
    const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    for (const CodeMarks& code : codes) {
        if (!code.marks)
            continue;
        const auto make = maker(code);
        const std::size_t runStart = seen.size();
        for (const market::SignalMark& mark : *code.marks) {
            const auto candle = candleOf(mark, inputs);
            if (!candle || mark.dir == 0)
                continue;
            seen.push_back(make(mark, *candle, mark.dir > 0));
        }
        const auto run = seen.begin() + std::ptrdiff_t(runStart);
        if (!std::is_sorted(run, seen.end(), byKey))
            std::sort(run, seen.end(), byKey);
        std::inplace_merge(seen.begin(), run, seen.end(), byKey);
    }
    std::vector<Value> merged;
    for (std::size_t first = 0; first < seen.size();) {
        Value value = std::move(seen[first].second);
        std::size_t next = first + 1;
        for (; next < seen.size() && seen[next].first == seen[first].first; ++next)
            merge(value, seen[next].second);
        merged.push_back(std::move(value));
        first = next;
    }
    return merged;
}

} // namespace

int codeSuffixNumber(const QString& code)
{
    QString digits;
    for (const QChar c : indicators::codeSuffix(code)) {
        if (!c.isDigit())
            break;
        digits.append(c);
    }
    return digits.toInt();
}

std::vector<SignalArrow> mergeArrows(const std::vector<CodeMarks>& codes, const MarkerInputs& inputs)
{
    // Keyed so that the key's order is the drawing order: time, then up before down.
    return mergeMarks<SignalArrow>(
        codes, inputs,
        [](const CodeMarks& code) {
            const bool big = codeSuffixNumber(code.code) >= kBigArrowSuffix;
            return [big](const market::SignalMark& mark, qint64 candle, bool up) {
                return std::pair(candle * 2 + (up ? 0 : 1), SignalArrow{candle, up, mark.kept, big});
            };
        },
        [](SignalArrow& arrow, const SignalArrow& other) {
            if (other.kept && !arrow.kept) {
                arrow.kept = true;
                arrow.big = other.big;
            } else if (other.kept == arrow.kept && other.big) {
                arrow.big = true;
            }
        });
}

std::vector<SignalTriangle> mergeTriangles(const std::vector<CodeMarks>& codes, const MarkerInputs& inputs,
                                           const std::vector<SignalArrow>& arrows)
{
    // Time, then up before down, then confirmed before a turn.
    std::vector<SignalTriangle> ordered = mergeMarks<SignalTriangle>(
        codes, inputs,
        [](const CodeMarks& code) {
            const double size = codeSuffixNumber(code.code) >= kBigTriangleSuffix ? kBigTriangleSize : 1.0;
            return [size](const market::SignalMark& mark, qint64 candle, bool up) {
                return std::pair(candle * 4 + (up ? 0 : 2) + (mark.confirmed ? 0 : 1),
                                 SignalTriangle{candle, up, mark.confirmed, mark.kept, size, {}});
            };
        },
        [](SignalTriangle& triangle, const SignalTriangle& other) {
            if (other.kept && !triangle.kept) {
                triangle.kept = true;
                triangle.size = other.size;
            } else if (other.kept == triangle.kept) {
                triangle.size = std::max(triangle.size, other.size);
            }
        });
    // Each candle side stacks its arrow first, then its triangles in order; both lists ascend by
    // candle, up before down.
    const auto sideOf = [](qint64 candle, bool up) { return std::tuple(candle, !up); };
    auto arrow = arrows.begin();
    for (std::size_t first = 0; first < ordered.size();) {
        const auto side = sideOf(ordered[first].candle, ordered[first].up);
        while (arrow != arrows.end() && sideOf(arrow->candle, arrow->up) < side)
            ++arrow;
        std::vector<double> stack;
        for (; arrow != arrows.end() && sideOf(arrow->candle, arrow->up) == side; ++arrow)
            stack.push_back(arrow->sizeFactor());
        std::size_t next = first;
        for (; next < ordered.size() && sideOf(ordered[next].candle, ordered[next].up) == side; ++next) {
            ordered[next].innerFactors = stack;
            stack.push_back(ordered[next].size);
        }
        first = next;
    }
    return ordered;
}

} // namespace talvo::drawing
