#pragma once
// Fits the oscillator sub-panes under the price pane into the chart's height: strips for panes the
// user collapsed, automatic collapsing when room runs out (pinned panes last, oldest pin first) and
// a forced fit that gives every pane room at the candles' expense.

#include "ui/indicators/PaneList.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace talvo::view {

inline constexpr int kStripHeightPx = 22;
inline constexpr int kMinSubPaneHeightPx = 64;
// The time axis height assumed while the canvas has not laid itself out yet.
inline constexpr int kDefaultTimeAxisHeightPx = 28;

enum class PaneState { Open, Strip, Auto };

// "open", "strip" or "auto".
QString paneStateName(PaneState state);

struct SubPane {
    QString id;
    double stretch = 1;
};

// The page's `paneAsk`: panes the user collapsed, panes the user expanded (oldest first), force.
struct PaneAsk {
    QSet<QString> collapsed;
    QStringList pinned;
    bool force = false;

    bool operator==(const PaneAsk&) const = default;
};

struct FittedPane {
    QString id;
    int heightPx = 0;
    PaneState state = PaneState::Open;

    bool operator==(const FittedPane&) const = default;
};

struct PaneLayout {
    int priceHeightPx = 0;
    std::vector<FittedPane> subPanes;

    bool operator==(const PaneLayout&) const = default;
};

struct PaneFit {
    PaneLayout layout;
    // Sub-panes the forced fit keeps open that an unforced fit would collapse (0 unless forced).
    int relieved = 0;
};

// The height the panes share: the host less the time axis (the default when unknown, i.e. <= 0)
// and one pixel per separator between panes.
double paneHeightFor(int hostHeightPx, int timeAxisHeightPx, int paneCount);

PaneLayout fitPaneLayout(double totalHeightPx, double priceStretch, const std::vector<SubPane>& subPanes,
                         const PaneAsk& request);
PaneFit fitPanes(double totalHeightPx, double priceStretch, const std::vector<SubPane>& subPanes,
                 const PaneAsk& request);
// The same over the chart's pane list, whose first entry is the price pane.
PaneFit fitPanes(double totalHeightPx, const QList<indicators::PaneSpec>& panes, const PaneAsk& request);

// Height weights for the canvas, price pane first: each pane's height, at least 1.
std::vector<double> paneHeightWeights(const PaneLayout& layout);
// Ids of the sub-panes that are not open (they draw no lines and no guides).
QSet<QString> strippedPanes(const PaneLayout& layout);

} // namespace talvo::view
