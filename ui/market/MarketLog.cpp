/*
 * Defines the market logging category; below-warning messages start disabled.
 */
#include "ui/market/MarketLog.h"

namespace talvo::market {

Q_LOGGING_CATEGORY(lcMarket, "talvo.market", QtWarningMsg)

} // namespace talvo::market
