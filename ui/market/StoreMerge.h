#pragma once
// Building and extending the ChartStore from answers: the current window (with its epochs),
// extra codes, older pages and fills.

#include "ui/market/LoaderTypes.h"

#include <optional>

namespace talvo::market {

// How a current window or extra codes were asked.
struct WindowLoad final {
    std::vector<LoaderCode> codes; // the visible codes the load was for
    bool showFuture = false;
    int fan = 0;
    int futureLen = 0;
    ForwardWants wants; // visible codes with leads
};

// Time of the newest bar that is not forming.
std::optional<qint64> lastClosedTime(const ChartStore& store);

// A current window merged with `previous` when they overlap, else a store of a new epoch.
// `previous` is taken by value: a caller that moves its store in pays for the window only.
// Each merge adds what it changed to `change` when one is given.
ChartStore buildCurrentStore(std::optional<ChartStore> previous, const QString& key, const CandleBatch& candles,
                             const std::vector<IndicatorBatch>& batches, const WindowLoad& load,
                             StoreChange* change = nullptr);

// Extra codes asked at the store's as-of minute.
void mergeExtraCodes(ChartStore& store, const std::vector<IndicatorBatch>& batches, const WindowLoad& load,
                     StoreChange* change = nullptr);

// An older page's bars in front of the store's.
void prependPage(ChartStore& store, const CandleBatch& page, StoreChange* change = nullptr);

// A fill's answers over the job's span.
void mergeFill(ChartStore& store, const FillJob& job, const std::vector<IndicatorBatch>& batches, TimeFrame tf,
               StoreChange* change = nullptr);

// The visible codes whose current window needs loading (in code order).
std::vector<LoaderCode> codesNeedingWindow(const ChartStore& store, const LoaderArgs& args);

} // namespace talvo::market
