#pragma once
// Reading the query parameters of a market request: each reader gives the value or the 400
// answer that names the parameter.

#include "devservice/DevReply.h"
#include "devservice/DevRouter.h"
#include "devservice/MarketData.h"

#include <optional>
#include <variant>

namespace talvo::devservice {

template <typename T> using Param = std::variant<T, DevReply>;

std::optional<QString> queryText(const DevRequest& request, const QString& name);
// A whole number within [min, max]; `fallback` when absent.
Param<std::optional<qint64>> queryInteger(const DevRequest& request, const QString& name, qint64 min, qint64 max,
                                          std::optional<qint64> fallback = std::nullopt);
// Minutes of the `tf` parameter (one of the eight time frames).
Param<int> queryTimeFrame(const DevRequest& request);
Param<const InstrumentSpec*> queryInstrument(const DevRequest& request, MarketData& data, const QString& canonical);
// A number within [min, max]; `fallback` when absent.
Param<double> queryNumber(const DevRequest& request, const QString& name, double min, double max, double fallback);
// The `archive` parameter: absent or "false" is false, "true" is true, anything else a 400.
Param<bool> queryArchive(const DevRequest& request);

DevReply badRequest(const QString& message);

} // namespace talvo::devservice
