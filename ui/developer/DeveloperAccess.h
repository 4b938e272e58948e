#pragma once
// What the signed-in user's plan opens on the developer page: the keys, the AI card and the
// usage card (a feature counts when its scope list is not empty), and the user's plan name for
// the locked boxes.

#include "ui/net/CurrentUser.h"

#include <optional>

namespace talvo::developer {

struct DeveloperAccess final {
    bool keys = false;
    bool ai = false;
    bool usage = false;
    std::optional<QString> plan;
};

DeveloperAccess developerAccess(const std::optional<net::CurrentUser>& user);

} // namespace talvo::developer
