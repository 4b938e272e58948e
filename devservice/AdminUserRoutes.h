#pragma once
// The users endpoints of the administration console: GET /admin/users (search, filters, sort,
// cursor), GET /admin/users/{id} and its actions (block, unblock, Stripe customer, limits,
// sessions, API keys, authenticator reset, data export, wallet-token unlink),
// POST /admin/subscriptions, GET /admin/plans and PUT /admin/plans/{code}. Every route is for
// administrators only; every change lands in the audit log. Ids in paths arrive URL-encoded; the
// router decodes them and each route checks them before use.

#include "devservice/AdminRoutes.h"
#include "devservice/AdminUserModel.h"
#include "devservice/ApiKeys.h"
#include "devservice/SignIn.h"
#include "devservice/VesperRoutes.h"

namespace talvo::devservice {

class AdminUserRoutes final {
public:
    AdminUserRoutes(Accounts& accounts, AdminRoutes& admin, SignIn& signIn, ApiKeys& keys, VesperRoutes& vesper);

    void addRoutes(DevRouter& router);
    AdminUserModel& model() { return m_model; }

private:
    using UserAction = std::function<DevReply(const DevRequest&, const DevUser& admin, const DevUser& user)>;
    // Wraps an action on the user named by the path's `:id` (404 "no such user" otherwise).
    DevHandler onUser(UserAction action);
    void addActionRoutes(DevRouter& router);
    void addLimitRoutes(DevRouter& router);
    void addPlanRoutes(DevRouter& router);

    DevReply usersPage(const DevRequest& request);
    DevReply grantSubscription(const DevRequest& request, const DevUser& admin);
    DevReply putPrices(const DevRequest& request, const DevUser& admin);
    DevReply putLimits(const DevRequest& request, const DevUser& admin, const DevUser& user);

    QJsonObject userJson(const DevUser& user) const;
    QJsonObject detailJson(const DevUser& user) const;
    QJsonObject limitsJson(const DevUser& user) const;
    QJsonArray subscriptionsOf(const DevUser& user) const;
    QJsonObject planLimits(const DevUser& user) const;
    std::optional<qint64> lastLoginOf(int userId) const;
    qint64 createdAtOf(int userId) const;
    void audit(const DevUser& admin, const DevRequest& request, const QString& action, const DevUser& user,
               const QJsonObject& data = {});

    Accounts& m_accounts;
    AdminRoutes& m_admin;
    SignIn& m_signIn;
    ApiKeys& m_keys;
    VesperRoutes& m_vesper;
    AdminUserModel m_model;
    qint64 m_startedAtMs;
};

} // namespace talvo::devservice
