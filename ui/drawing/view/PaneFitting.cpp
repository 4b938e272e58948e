/*
 * Splits a chart's height between the price pane and the sub-panes below it. fitPaneLayout turns
 * user-collapsed panes into strips and keeps a floor for price: 45% of the height, or 25% when
 * forced. It then collapses more panes, in collapseCandidates order, until the rest fit at their
 * minimum height. Next it shares the remaining height by stretch through distribute, and price
 * takes what the sub-panes leave. fitPanes runs that layout and, for a forced ask, runs it again
 * unforced to count the panes that force kept open.
 */
#include "ui/drawing/view/PaneFitting.h"

#include <algorithm>
#include <cmath>

namespace talvo::view {
namespace {

double usableStretch(double stretch)
{
    // Non-finite, zero and negative stretches all become 0, so a bad value never yields a NaN or
    // negative share.
    return std::isfinite(stretch) && stretch > 0 ? stretch : 0;
}

// The sub-panes the fit may collapse for room, in the order it collapses them: unpinned open panes
// from the bottom up, then pinned ones by age of their pin.
std::vector<int> collapseCandidates(const std::vector<SubPane>& subPanes, const std::vector<bool>& open,
                                    const QStringList& pinned)
{
    std::vector<int> order;
    // Walking from the last index down puts the bottom pane first; panes the user collapsed are
    // already strips and never enter.
    for (int i = int(subPanes.size()) - 1; i >= 0; --i) {
        if (open[std::size_t(i)] && !pinned.contains(subPanes[std::size_t(i)].id))
            order.push_back(i);
    }
    for (const QString& id : pinned) {
        for (int i = 0; i < int(subPanes.size()); ++i) {
            // Keeps an index from entering twice when the pinned list repeats an id; ids that
            // match no open pane add nothing.
            const bool listed = std::find(order.begin(), order.end(), i) != order.end();
            if (open[std::size_t(i)] && subPanes[std::size_t(i)].id == id && !listed)
                order.push_back(i);
        }
    }
    return order;
}

// Shares of `total` by stretch, none below the minimum while some are above it; floored, with what
// flooring lost going to the first pane.
std::vector<int> distribute(double total, const std::vector<double>& stretches)
{
    const std::size_t count = stretches.size();
    std::vector<double> heights(count, 0);
    std::vector<std::size_t> remaining(count);
    for (std::size_t i = 0; i < count; ++i)
        remaining[i] = i;
    double left = total;
    // Each round shares what is left by stretch. Panes whose share falls under the minimum are
    // fixed at it, and the others share again. Each round either ends the loop or removes at least
    // one pane. Example: total 300 with stretches 1, 1, 4 gives shares 50, 50, 200. The first two
    // become 64, left drops to 172, and the third pane takes all 172 in the next round.
    while (!remaining.empty()) {
        double stretchSum = 0;
        for (const std::size_t i : remaining)
            stretchSum += stretches[i];
        std::vector<double> shares;
        std::size_t below = 0;
        for (const std::size_t i : remaining) {
            // When every remaining stretch is 0, the share is even.
            const double share = stretchSum > 0 ? left * stretches[i] / stretchSum : left / double(remaining.size());
            shares.push_back(share);
            below += share < kMinSubPaneHeightPx ? 1 : 0;
        }
        // When all shares fall below the minimum, each pane takes the minimum and the heights add
        // up to more than total.
        if (below == 0 || below == remaining.size()) {
            for (std::size_t k = 0; k < remaining.size(); ++k)
                heights[remaining[k]] = std::max(shares[k], double(kMinSubPaneHeightPx));
            break;
        }
        std::vector<std::size_t> next;
        for (std::size_t k = 0; k < remaining.size(); ++k) {
            if (shares[k] < kMinSubPaneHeightPx) {
                heights[remaining[k]] = kMinSubPaneHeightPx;
                left -= kMinSubPaneHeightPx;
            } else {
                next.push_back(remaining[k]);
            }
        }
        remaining = std::move(next);
    }
    std::vector<int> rounded(count);
    int roundedSum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        rounded[i] = int(std::floor(heights[i]));
        roundedSum += rounded[i];
    }
    // Only floors are returned, and the pixels they dropped go to the first pane; when the heights
    // exceed total, lost is negative and nothing is taken back.
    const int lost = int(std::floor(std::max(total, 0.0))) - roundedSum;
    if (count > 0 && lost > 0)
        rounded.front() += lost;
    return rounded;
}

} // namespace

QString paneStateName(PaneState state)
{
    switch (state) {
    case PaneState::Open: return QStringLiteral("open");
    case PaneState::Strip: return QStringLiteral("strip");
    case PaneState::Auto: return QStringLiteral("auto");
    }
    // Reached only for a value outside the three enumerators.
    return QStringLiteral("open");
}

double paneHeightFor(int hostHeightPx, int timeAxisHeightPx, int paneCount)
{
    const int axis = timeAxisHeightPx > 0 ? timeAxisHeightPx : kDefaultTimeAxisHeightPx;
    // Example: host 600 with an unknown axis (0) and 3 panes gives 600 − 28 − 2 = 570. The result
    // is not clamped and may be negative.
    return double(hostHeightPx - axis - std::max(0, paneCount - 1));
}

PaneLayout fitPaneLayout(double totalHeightPx, double priceStretch, const std::vector<SubPane>& subPanes,
                         const PaneAsk& request)
{
    // NaN, infinite and negative heights fit as 0.
    const double total = std::isfinite(totalHeightPx) ? std::max(0.0, totalHeightPx) : 0.0;
    const double minPrice = total * (request.force ? 0.25 : 0.45);
    const double room = total - minPrice;
    const std::size_t count = subPanes.size();

    std::vector<bool> open(count);
    int collapsedCount = 0;
    for (std::size_t i = 0; i < count; ++i) {
        open[i] = !request.collapsed.contains(subPanes[i].id);
        collapsedCount += open[i] ? 0 : 1;
    }
    std::vector<bool> automatic(count, false);
    int openCount = int(count) - collapsedCount;
    // Height needed with openCount panes at the minimum and every other pane as a strip.
    const auto needed = [&] {
        return double(kStripHeightPx * (int(count) - openCount) + kMinSubPaneHeightPx * openCount);
    };
    // Each automatic collapse trades a 64 px minimum for a 22 px strip. Example: total 400,
    // unforced, leaves room 220. Four open panes need 256, so the bottom one collapses, and 3 × 64
    // + 22 = 214 fits. Forced, room is 300 and none collapses. If the candidates run out, the need
    // simply stays above room.
    for (const int candidate : collapseCandidates(subPanes, open, request.pinned)) {
        if (needed() <= room)
            break;
        automatic[std::size_t(candidate)] = true;
        --openCount;
    }

    std::vector<double> openStretches;
    double stretchSum = 0;
    // Stretches of the panes that stay open, in pane order; the shares from distribute are
    // consumed in this same order below.
    for (std::size_t i = 0; i < count; ++i) {
        if (open[i] && !automatic[i]) {
            openStretches.push_back(usableStretch(subPanes[i].stretch));
            stretchSum += openStretches.back();
        }
    }
    const double usable = std::max(0.0, total - kStripHeightPx * double(int(count) - openCount));
    const double price = usableStretch(priceStretch);
    double priceHeight = usable;
    // With no open sub-pane, price takes all of usable. Otherwise it takes its stretch share,
    // never under minPrice, and exactly minPrice when every stretch is 0.
    if (openCount > 0) {
        const double byStretch = price + stretchSum > 0 ? usable * price / (price + stretchSum) : minPrice;
        priceHeight = std::max(minPrice, byStretch);
    }
    double rest = usable - priceHeight;
    // If price's share leaves less than the minimum per open pane, the sub-panes take those
    // minimums (capped at usable) and price shrinks, even below minPrice or to 0.
    if (rest < double(kMinSubPaneHeightPx * openCount)) {
        rest = std::min(usable, double(kMinSubPaneHeightPx * openCount));
        priceHeight = usable - rest;
    }
    const std::vector<int> shares = distribute(rest, openStretches);

    PaneLayout layout;
    int subTotal = 0;
    std::size_t nextShare = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Panes start as strips; automatic ones keep the strip height but report Auto.
        FittedPane pane{subPanes[i].id, kStripHeightPx, PaneState::Strip};
        if (open[i] && automatic[i])
            pane.state = PaneState::Auto;
        else if (open[i])
            pane = {subPanes[i].id, shares[nextShare++], PaneState::Open};
        subTotal += pane.heightPx;
        layout.subPanes.push_back(pane);
    }
    // Price takes what the sub-panes leave of total, so it absorbs rounding, and it is 0 when the
    // sub-panes fill or exceed total.
    layout.priceHeightPx = int(std::max(0.0, std::round(total - subTotal)));
    return layout;
}

PaneFit fitPanes(double totalHeightPx, double priceStretch, const std::vector<SubPane>& subPanes,
                 const PaneAsk& request)
{
    PaneFit fit{fitPaneLayout(totalHeightPx, priceStretch, subPanes, request), 0};
    if (!request.force)
        return fit;
    PaneAsk unforced = request;
    unforced.force = false;
    const PaneLayout withoutForce = fitPaneLayout(totalHeightPx, priceStretch, subPanes, unforced);
    // Both layouts come from the same sub-pane list, so index i is the same pane in each.
    for (std::size_t i = 0; i < fit.layout.subPanes.size(); ++i) {
        if (fit.layout.subPanes[i].state == PaneState::Open && withoutForce.subPanes[i].state == PaneState::Auto)
            ++fit.relieved;
    }
    return fit;
}

PaneFit fitPanes(double totalHeightPx, const QList<indicators::PaneSpec>& panes, const PaneAsk& request)
{
    std::vector<SubPane> subPanes;
    for (qsizetype i = 1; i < panes.size(); ++i)
        subPanes.push_back({panes[i].id, panes[i].stretch});
    // An empty list fits with a price stretch of 1 and no sub-panes.
    const double priceStretch = panes.isEmpty() ? 1.0 : panes.front().stretch;
    return fitPanes(totalHeightPx, priceStretch, subPanes, request);
}

std::vector<double> paneHeightWeights(const PaneLayout& layout)
{
    // A pane squeezed to 0 px still weighs 1.
    std::vector<double> weights{double(std::max(1, layout.priceHeightPx))};
    for (const FittedPane& pane : layout.subPanes)
        weights.push_back(double(std::max(1, pane.heightPx)));
    return weights;
}

QSet<QString> strippedPanes(const PaneLayout& layout)
{
    QSet<QString> stripped;
    for (const FittedPane& pane : layout.subPanes) {
        // Automatic collapses count as well as the user's strips.
        if (pane.state != PaneState::Open)
            stripped.insert(pane.id);
    }
    return stripped;
}

} // namespace talvo::view
