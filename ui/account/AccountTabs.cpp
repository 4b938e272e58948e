/*
 * Maps each account tab to its route id, its label key and its path, and maps a route id back to a
 * tab; the profile's id is empty, so it lives at the bare account route.
 */
#include "ui/account/AccountTabs.h"

#include "ui/frame/RoutePaths.h"

namespace talvo::account {

QString tabId(AccountTab tab)
{
    switch (tab) {
    case AccountTab::Profile: return {};
    case AccountTab::Security: return QStringLiteral("security");
    case AccountTab::Subscription: return QStringLiteral("subscription");
    case AccountTab::Telegram: return QStringLiteral("telegram");
    case AccountTab::ChartSettings: return QStringLiteral("chart-settings");
    case AccountTab::Colours: return QStringLiteral("colors");
    }
    return {};
}

QString tabLabelKey(AccountTab tab)
{
    switch (tab) {
    case AccountTab::Profile: return QStringLiteral("account.tab.profile");
    case AccountTab::Security: return QStringLiteral("account.tab.security");
    case AccountTab::Subscription: return QStringLiteral("account.tab.subscription");
    case AccountTab::Telegram: return QStringLiteral("account.tab.telegram");
    case AccountTab::ChartSettings: return QStringLiteral("account.tab.chartSettings");
    case AccountTab::Colours: return QStringLiteral("account.tab.colors");
    }
    return {};
}

// Exact, case-sensitive match over the six tabs: "security" gives Security, "Security" gives none,
// and "" gives Profile.
std::optional<AccountTab> tabFromId(const QString& id)
{
    for (AccountTab tab : kAccountTabs) {
        if (tabId(tab) == id)
            return tab;
    }
    return std::nullopt;
}

QString tabPath(AccountTab tab)
{
    const QString id = tabId(tab);
    // For example, Security gives the account route followed by "/security".
    return id.isEmpty() ? QString(frame::routes::kAccount) : QString(frame::routes::kAccount + u'/' + id);
}

} // namespace talvo::account
