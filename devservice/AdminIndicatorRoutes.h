#pragma once
// The substitute service's indicator definitions for administrators: GET /admin/indicators (every
// version with its catch-up), POST /admin/indicators (a draft; the next version of an existing
// code or v1 of a new one) and POST /admin/indicators/{id}/activate (409 until the draft has
// caught up on every instrument). Each change lands in the audit log. The catch-up runs on the
// routes' own clock, so tests can move it:
//   POST /api/v1/dev/indicators {"advance_ms": n}   moves the clock; answers {"now_ms"}

#include "devservice/AdminIndicatorModel.h"
#include "devservice/AdminRoutes.h"

#include <memory>

namespace talvo::devservice {

struct MarketState;

class AdminIndicatorRoutes final {
public:
    AdminIndicatorRoutes(Accounts& accounts, AuditRecorder recorder, const MarketState& market);

    void addRoutes(DevRouter& router);
    // Makes the market's user catalog answer the active versions.
    void serveCatalog(MarketState& market);
    qint64 nowMs() const;

private:
    DevReply create(const DevRequest& request, const DevUser& user);
    DevReply activate(const DevRequest& request, const DevUser& user);

    Accounts& m_accounts;
    AuditRecorder m_recorder;
    qint64 m_clockOffsetMs = 0;
    std::unique_ptr<AdminIndicatorModel> m_model;
};

} // namespace talvo::devservice
