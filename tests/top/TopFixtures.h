/*
 * Builds market::Instrument values for the top bar's tests from a source, base, quote and status.
 * symbol is base followed by quote, canonical is source, a colon and symbol, and futures comes
 * from market::isFuturesMarket. someInstruments gives five fixed instruments that the tests count
 * and match against.
 */
#pragma once
// Instruments for the top bar's tests.

#include "ui/market/Instrument.h"

#include <vector>

namespace talvo::testing {

inline market::Instrument instrument(const QString& source, const QString& base, const QString& quote,
                                     const QString& status = QStringLiteral("active"))
{
    market::Instrument out;
    out.source = source;
    out.base = base;
    out.quote = quote;
    // E.g. BINANCE, BTC, USDT gives symbol BTCUSDT and canonical BINANCE:BTCUSDT.
    out.symbol = base + quote;
    out.canonical = source + u':' + out.symbol;
    out.status = status;
    out.futures = market::isFuturesMarket(source, out.symbol);
    return out;
}

inline std::vector<market::Instrument> someInstruments()
{
    // The picker tests depend on this order: BINANCE_USDM:BTCUSDT is fourth (index 3), and "btc
    // usd" leaves BINANCE:BTCUSDT first.
    return {
        instrument(QStringLiteral("BINANCE"), QStringLiteral("BTC"), QStringLiteral("USDT")),
        instrument(QStringLiteral("BINANCE"), QStringLiteral("ETH"), QStringLiteral("BTC")),
        instrument(QStringLiteral("KRAKEN"), QStringLiteral("BTC"), QStringLiteral("USD"), QStringLiteral("paused")),
        instrument(QStringLiteral("BINANCE_USDM"), QStringLiteral("BTC"), QStringLiteral("USDT")),
        instrument(QStringLiteral("COINBASE"), QStringLiteral("SOL"), QStringLiteral("USD"),
                   QStringLiteral("retired"))};
}

} // namespace talvo::testing
