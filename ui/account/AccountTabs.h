#pragma once
// The account page's tabs in their order, with the route id of each (the profile has none) and
// its label key.

#include <QString>

#include <array>
#include <optional>

namespace talvo::account {

enum class AccountTab { Profile, Security, Subscription, Telegram, ChartSettings, Colours };

inline constexpr std::array<AccountTab, 6> kAccountTabs{AccountTab::Profile,       AccountTab::Security,
                                                        AccountTab::Subscription,  AccountTab::Telegram,
                                                        AccountTab::ChartSettings, AccountTab::Colours};

// "", "security", "subscription", "telegram", "chart-settings", "colors".
QString tabId(AccountTab tab);
QString tabLabelKey(AccountTab tab);
// The tab of a route's tab id (empty: the profile); none for an unknown id.
std::optional<AccountTab> tabFromId(const QString& id);
// "/account" or "/account/" and the tab's id.
QString tabPath(AccountTab tab);

} // namespace talvo::account
