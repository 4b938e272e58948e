#include "ui/drawing/SignalMarkers.h"

#include "ui/indicators/CodeRules.h"

#include <algorithm>
#include <map>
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
    // Keyed so that the map's order is the drawing order: time, then up before down.
    std::map<std::tuple<qint64, bool>, SignalArrow> arrows;
    for (const CodeMarks& code : codes) {
        if (!code.marks)
            continue;
        const bool big = codeSuffixNumber(code.code) >= kBigArrowSuffix;
        for (const market::SignalMark& mark : *code.marks) {
            const auto candle = candleOf(mark, inputs);
            if (!candle || mark.dir == 0)
                continue;
            const bool up = mark.dir > 0;
            const auto key = std::make_tuple(*candle, !up);
            auto found = arrows.find(key);
            if (found == arrows.end()) {
                arrows.emplace(key, SignalArrow{*candle, up, mark.kept, big});
                continue;
            }
            SignalArrow& arrow = found->second;
            if (mark.kept && !arrow.kept) {
                arrow.kept = true;
                arrow.big = big;
            } else if (mark.kept == arrow.kept && big) {
                arrow.big = true;
            }
        }
    }
    std::vector<SignalArrow> ordered;
    ordered.reserve(arrows.size());
    for (auto& [key, arrow] : arrows)
        ordered.push_back(arrow);
    return ordered;
}

std::vector<SignalTriangle> mergeTriangles(const std::vector<CodeMarks>& codes, const MarkerInputs& inputs,
                                           const std::vector<SignalArrow>& arrows)
{
    std::map<std::tuple<qint64, bool, bool>, SignalTriangle> triangles;
    for (const CodeMarks& code : codes) {
        if (!code.marks)
            continue;
        const double size = codeSuffixNumber(code.code) >= kBigTriangleSuffix ? kBigTriangleSize : 1.0;
        for (const market::SignalMark& mark : *code.marks) {
            const auto candle = candleOf(mark, inputs);
            if (!candle || mark.dir == 0)
                continue;
            const bool up = mark.dir > 0;
            const auto key = std::make_tuple(*candle, !up, !mark.confirmed);
            auto found = triangles.find(key);
            if (found == triangles.end()) {
                triangles.emplace(key, SignalTriangle{*candle, up, mark.confirmed, mark.kept, size, {}});
                continue;
            }
            SignalTriangle& triangle = found->second;
            if (mark.kept && !triangle.kept) {
                triangle.kept = true;
                triangle.size = size;
            } else if (mark.kept == triangle.kept) {
                triangle.size = std::max(triangle.size, size);
            }
        }
    }
    std::vector<SignalTriangle> ordered;
    ordered.reserve(triangles.size());
    std::map<std::tuple<qint64, bool>, std::vector<double>> stacks;
    for (const SignalArrow& arrow : arrows)
        stacks[{arrow.candle, arrow.up}].push_back(arrow.sizeFactor());
    for (auto& [key, triangle] : triangles) {
        std::vector<double>& stack = stacks[{triangle.candle, triangle.up}];
        triangle.innerFactors = stack;
        stack.push_back(triangle.size);
        ordered.push_back(std::move(triangle));
    }
    return ordered;
}

} // namespace talvo::drawing
