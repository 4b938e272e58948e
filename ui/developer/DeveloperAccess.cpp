/*
 * Maps the signed-in user's features to the parts of the developer page they open.
 */
#include "ui/developer/DeveloperAccess.h"

#include "ui/net/Features.h"

namespace talvo::developer {

DeveloperAccess developerAccess(const std::optional<net::CurrentUser>& user)
{
    if (!user)
        return {};
    const bool api = user->hasFeature(QString(net::features::kApi));
    // Usage follows the API feature, just as keys do. No user gives all false and no plan.
    return DeveloperAccess{api, user->hasFeature(QString(net::features::kAi)), api, user->plan};
}

} // namespace talvo::developer
