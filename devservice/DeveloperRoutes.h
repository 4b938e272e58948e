#pragma once
// The developer endpoints of a signed-in user whose plan has API access: GET, POST /api-keys (a
// new key needs a fresh authenticator code; its secret is answered once), DELETE /api-keys/{id},
// GET /usage; and the meter of the market routes, which lets API keys read the integration API
// and counts every answer in the usage.

#include "devservice/Accounts.h"
#include "devservice/ApiKeys.h"
#include "devservice/DevRouter.h"
#include "devservice/MarketMeter.h"
#include "devservice/SignIn.h"
#include "devservice/UsageLedger.h"

namespace talvo::devservice {

class DeveloperRoutes final : public MarketMeter {
public:
    static constexpr int kMaxNameChars = 64;
    static constexpr int kMaxExpiryDays = 365;

    DeveloperRoutes(Accounts& accounts, SignIn& signIn);

    void addRoutes(DevRouter& router);
    ApiKeys& keys() { return m_keys; }

    DevReply keyed(const DevRequest& request, const std::function<DevReply(const DevUser&)>& answer) override;
    void countWeb(const DevUser& user, const DevReply& reply) override;

private:
    using Handler = std::function<DevReply(const DevRequest&, const DevUser&)>;
    // 401 without a session, 403 without the plan's API access.
    DevHandler withApiAccess(Handler handler);
    DevReply createKey(const DevRequest& request, const DevUser& user);
    DevReply usage(const DevRequest& request, const DevUser& user) const;
    void count(int userId, const QString& source, const DevReply& reply);

    Accounts& m_accounts;
    SignIn& m_signIn;
    ApiKeys m_keys;
    UsageLedger m_usage;
};

} // namespace talvo::devservice
