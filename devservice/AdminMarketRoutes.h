#pragma once
// The market administration endpoints of the substitute service: /admin/sources,
// /admin/calendars (with rules and closures), /admin/groups, /admin/nodes, /admin/instruments
// (list, add, status, order book, exchange zone, backfill) and /admin/gaps. Every route refuses
// a caller who is not an administrator; every change lands in the audit log. The chart's
// calendar follows the calendars kept here.

#include "devservice/AdminMarketModel.h"
#include "devservice/AdminRoutes.h"

#include <memory>

namespace talvo::devservice {

class AdminMarketRoutes final {
public:
    AdminMarketRoutes(Accounts& accounts, std::shared_ptr<MarketState> market, AuditRecorder audit);
    ~AdminMarketRoutes();
    AdminMarketRoutes(const AdminMarketRoutes&) = delete;
    AdminMarketRoutes& operator=(const AdminMarketRoutes&) = delete;

    void addRoutes(DevRouter& router);
    AdminMarketModel& model() { return m_model; }

private:
    using Handler = std::function<DevReply(const DevRequest&, const DevUser&)>;
    void add(DevRouter& router, const QByteArray& method, const QString& path, Handler handler);

    DevReply saveSource(const DevRequest& request, const DevUser& user);
    DevReply saveCalendar(const DevRequest& request, const DevUser& user);
    DevReply saveRule(const DevRequest& request, const DevUser& user);
    DevReply deleteRule(const DevRequest& request, const DevUser& user);
    DevReply closures(const DevRequest& request);
    DevReply saveGroup(const DevRequest& request, const DevUser& user);
    DevReply addInstrument(const DevRequest& request, const DevUser& user);
    DevReply changeInstrument(const DevRequest& request, const DevUser& user);
    DevReply backfill(const DevRequest& request, const DevUser& user);
    DevReply gaps(const DevRequest& request);

    Accounts& m_accounts;
    AdminMarketModel m_model;
    AuditRecorder m_audit;
};

} // namespace talvo::devservice
