#pragma once
// Moving averages and oscillators over candle series for the synthetic indicators. NaN marks
// a missing value and spreads no further than the window that holds it.

#include "devservice/MarketData.h"

#include <vector>

namespace talvo::devservice::math {

std::vector<double> closes(const std::vector<Candle>& bars);
std::vector<double> medians(const std::vector<Candle>& bars); // (high + low) / 2
std::vector<double> ema(const std::vector<double>& values, int length);
std::vector<double> dema(const std::vector<double>& values, int length);
std::vector<double> wma(const std::vector<double>& values, int length);
std::vector<double> hma(const std::vector<double>& values, int length);
std::vector<double> rsi(const std::vector<double>& values, int length);        // 0 … 100
std::vector<double> stochastic(const std::vector<double>& values, int length); // 0 … 100
std::vector<double> momentum(const std::vector<double>& values, int length);   // percent change
std::vector<double> atr(const std::vector<Candle>& bars, int length);
std::vector<double> highest(const std::vector<Candle>& bars, int length);
std::vector<double> lowest(const std::vector<Candle>& bars, int length);
std::vector<double> middle(const std::vector<double>& upper, const std::vector<double>& lower);
std::vector<double> offset(const std::vector<double>& base, const std::vector<double>& by, double factor);
// −100 … 100: the close's distance from its average in units of the average range.
std::vector<double> signedDeviation(const std::vector<Candle>& bars, int length);

} // namespace talvo::devservice::math
