#pragma once
// The logging category of the market data and its loaders library: "talvo.market".
// Debug and info lines are off unless turned on, as with QT_LOGGING_RULES="talvo.market.debug=true";
// warnings always show.

#include <QLoggingCategory>

namespace talvo::market {

Q_DECLARE_LOGGING_CATEGORY(lcMarket)

} // namespace talvo::market
