#pragma once
// What the chart page gives the chart loader (LoaderArgs) and what the loader reports back
// (LoaderState), with the fill jobs it plans.

#include "ui/market/ChartStore.h"
#include "ui/market/Coverage.h"
#include "ui/market/IndicatorFetch.h"
#include "ui/market/RetryQueue.h"

#include <optional>
#include <vector>

namespace talvo::market {

struct LoaderArgs final {
    std::optional<QString> instrument; // canonical
    qint64 historyFromMs = 0;
    TimeFrame tf = TimeFrame::M1;
    std::vector<LoaderCode> codes; // visible, in catalog order
    bool showFuture = false;
    int fan = 0;
    std::optional<qint64> replayAt;
    std::optional<int> playFuture;
    ForwardWants fwd;
    std::optional<Coverage> coverage;
};

// The prediction length asked: 0 without predictions, else the playback's, else the default.
int futureLengthOf(const LoaderArgs& args);
// The wants of the visible codes that have at least one lead.
ForwardWants visibleWants(const LoaderArgs& args);
// Whether two coverages say the same for loading (both absent counts as the same).
bool sameCoverage(const std::optional<Coverage>& a, const std::optional<Coverage>& b);

enum class ArchivePurpose { Replay, Older };

struct ArchiveProgress final {
    ArchivePurpose purpose = ArchivePurpose::Replay;
    std::optional<double> daysLeft;
    std::optional<double> daysNeeded;
    std::optional<qint64> from; // epoch ms
    std::optional<qint64> to;
};

struct Refusal final {
    ArchivePurpose purpose = ArchivePurpose::Replay;
    net::RequestError error; // an `archive_range_too_large` failure
};

struct HistoryState final {
    bool loading = false;
    bool done = false;
    std::optional<qint64> edge; // epoch ms of the first bar at the archive edge
};

struct LoaderState final {
    std::optional<ChartStore> store;
    bool loading = true;
    std::optional<net::RequestError> error;
    std::optional<qint64> lastOkAt;
    bool busy = false;
    HistoryState history;
    std::optional<Trouble> trouble;
    std::optional<ArchiveProgress> archive;
    std::optional<Refusal> refused;
    int archiveSeq = 0;
    // What the merges changed since the last report; emptied after each report.
    StoreChange change;
};

struct FillJob final {
    QString key;
    int epoch = 0;
    qint64 from = 0; // epoch s of the first and last bar it fills
    qint64 to = 0;
    qint64 endMs = 0;
    int count = 0;
    std::vector<LoaderCode> codes;
    ForwardWants fwd; // the wants of those codes that have one
};

} // namespace talvo::market
