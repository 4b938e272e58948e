#pragma once
// Billing on the substitute service: GET /billing/plans, GET /billing/subscription, and
// POST /billing/checkout and /billing/portal, which answer with the address of the service's own
// small pages in place of the payment provider's: a checkout page whose "Pay" activates the plan
// and offers the program's return link, and a portal page that cancels at the period's end or
// reactivates. Buying a plan also gives the user its name, code and features in /me.

#include "devservice/Accounts.h"
#include "devservice/DevRouter.h"

#include <QJsonObject>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace talvo::devservice {

class BillingRoutes final {
public:
    static constexpr qint64 kPeriodMs = 30LL * 24 * 3600 * 1000;
    static constexpr qint64 kYearMs = 365LL * 24 * 3600 * 1000;

    explicit BillingRoutes(Accounts& accounts);

    void addRoutes(DevRouter& router);
    // Whether the wallet token grants the user a plan: the subscription then names that plan with
    // the source "vesper", and what the user pays for beside it as `paid`.
    void setWalletGrant(std::function<bool(int userId)> granted) { m_walletGrant = std::move(granted); }

private:
    struct Addon {
        QString code;
        QString status;
        qint64 periodEndMs = 0;
        std::optional<qint64> cancelAtMs;
    };
    struct Subscription {
        QString code;
        QString status;
        qint64 periodEndMs = 0;
        std::optional<qint64> cancelAtMs;
        std::vector<Addon> addons;
    };
    struct Checkout {
        QString id;
        int userId = 0;
        QString code;
        QString interval;
        bool paid = false;
    };

    void addApiRoutes(DevRouter& router);
    void addPageRoutes(DevRouter& router);
    DevReply checkout(const DevRequest& request, const DevUser& user);
    DevReply portal(const DevRequest& request, const DevUser& user);
    DevReply pay(const QString& checkoutId);
    DevReply portalPage(const QString& portalId, const QString& notice = {});
    QJsonObject subscriptionJson(int userId) const;
    // The subscription the user pays for, without what the wallet token grants.
    QJsonObject paidSubscriptionJson(int userId) const;
    Checkout* findCheckout(const QString& id);
    const int* portalUser(const QString& id) const;

    Accounts& m_accounts;
    std::map<int, Subscription> m_subscriptions; // by user id; a user who never paid has none
    std::vector<Checkout> m_checkouts;
    std::map<QString, int> m_portals; // portal page id -> user id
    std::function<bool(int)> m_walletGrant;
};

} // namespace talvo::devservice
