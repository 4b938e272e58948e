#pragma once
// The paths of the interface's routes. The route table is built from them and every place that
// navigates names them here, so a path is spelled once. A ":name" segment is a route parameter.

#include <QString>

namespace talvo::frame::routes {

inline constexpr QLatin1StringView kLogin{"/login"};
inline constexpr QLatin1StringView kRegister{"/register"};
inline constexpr QLatin1StringView kAuthLink{"/auth/link"};
inline constexpr QLatin1StringView kAuthEmail{"/auth/email"};
inline constexpr QLatin1StringView kPricing{"/pricing"};
inline constexpr QLatin1StringView kChart{"/chart"};
inline constexpr QLatin1StringView kAccount{"/account"};
inline constexpr QLatin1StringView kAccountTab{"/account/:tab"};
inline constexpr QLatin1StringView kDeveloper{"/developer"};
inline constexpr QLatin1StringView kExports{"/exports"};
inline constexpr QLatin1StringView kAdmin{"/admin"};
inline constexpr QLatin1StringView kAdminSection{"/admin/:section"};
inline constexpr QLatin1StringView kAdminItem{"/admin/:section/:id"};

// The account route's subscription tab, where a finished checkout comes back to.
inline constexpr QLatin1StringView kAccountSubscription{"/account/subscription"};

} // namespace talvo::frame::routes
