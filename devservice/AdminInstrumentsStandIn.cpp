/*
 * Registers an administrator-only GET /admin/instruments that rebuilds its answer from the shared
 * market on every request, so status changes show up at once. Ids are positions in the market's
 * list counted from 1, not stored ids. indicators_enabled is derived from the status, and every
 * row carries the same market-wide history start.
 */
#include "devservice/AdminInstrumentsStandIn.h"

#include "devservice/AdminRoutes.h"
#include "devservice/MarketWindows.h"

#include <QJsonArray>
#include <QJsonObject>

namespace talvo::devservice {

void addAdminInstrumentsStandIn(DevRouter& router, Accounts& accounts, std::shared_ptr<const MarketState> market)
{
    router.add("GET", QStringLiteral("/admin/instruments"),
               requireAdmin(accounts, [market = std::move(market)](const DevRequest&, const DevUser&) {
                   QJsonArray list;
                   int id = 1;
                   for (const InstrumentSpec& spec : market->data.instruments()) {
                       // Retired or any other status yields false; only active and paused count as
                       // computed.
                       const bool computed = spec.status == u"active" || spec.status == u"paused";
                       list.append(QJsonObject{{"id", id++},
                                               {"canonical", spec.canonical},
                                               {"symbol", spec.symbol},
                                               {"base", spec.base},
                                               {"quote", spec.quote},
                                               {"price_decimals", spec.priceDecimals},
                                               {"status", spec.status},
                                               {"indicators_enabled", computed},
                                               {"history_from_ms", static_cast<double>(market->data.historyFromMs())},
                                               {"display_tz", spec.displayTz ? QJsonValue(*spec.displayTz)
                                                                             : QJsonValue(QJsonValue::Null)}});
                   }
                   return DevReply::json(list);
               }));
}

} // namespace talvo::devservice
