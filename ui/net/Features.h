#pragma once
// The names of the plan features the client reads from the signed-in user's entitlements
// (CurrentUser::hasFeature) and from a plan refusal's details, spelled once.

#include <QString>

namespace talvo::net::features {

inline constexpr QLatin1StringView kTelegram{"telegram"};
inline constexpr QLatin1StringView kExport{"export"};
inline constexpr QLatin1StringView kOrderbook{"orderbook"};
inline constexpr QLatin1StringView kApi{"api"};
inline constexpr QLatin1StringView kAi{"ai"};
inline constexpr QLatin1StringView kIndicators{"indicators"};
inline constexpr QLatin1StringView kForward{"forward"};
inline constexpr QLatin1StringView kForwardAnalysis{"forward_analysis"};
inline constexpr QLatin1StringView kHistory{"history"};

} // namespace talvo::net::features
