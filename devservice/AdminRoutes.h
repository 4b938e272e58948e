#pragma once
// The administration endpoints of the substitute service: GET /admin/overview, GET /admin/audit
// (filters actor, action, target, from, to; limit; opaque cursor), GET /admin/settings and
// PUT /admin/settings/{key}. Every /admin/ route refuses a caller who is not an administrator
// with 403; every change an administrator makes, every sign-in and every registration lands in
// the audit log with the caller's address.

#include "devservice/Accounts.h"
#include "devservice/AdminModel.h"

#include <functional>

namespace talvo::devservice {

// Records one administrative change made by `actor` through `request`.
using AuditRecorder = std::function<void(const DevUser& actor, const DevRequest& request, const QString& action,
                                         const QString& target, const QJsonObject& data)>;

// Wraps a handler so it answers 401 without a live session and 403 unless the caller is an
// administrator.
DevHandler requireAdmin(Accounts& accounts, std::function<DevReply(const DevRequest&, const DevUser&)> handler);

class AdminRoutes final {
public:
    explicit AdminRoutes(Accounts& accounts);

    void addRoutes(DevRouter& router);
    AuditRecorder recorder();
    AdminModel& model() { return m_model; }

private:
    DevReply auditPage(const DevRequest& request) const;
    DevReply putSetting(const DevRequest& request, const DevUser& user);

    Accounts& m_accounts;
    AdminModel m_model;
};

} // namespace talvo::devservice
