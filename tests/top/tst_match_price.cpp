// The picker's matching and the top bar's last price and day change.

#include "TopFixtures.h"
#include "ui/chart/top/InstrumentMatch.h"
#include "ui/chart/top/LastPrice.h"
#include "ui/i18n/Localisation.h"

#include <QTest>

using namespace talvo;

namespace {

// Reduces instruments to their canonical strings, in order, so results compare as one QStringList.
QStringList canonicals(const std::vector<market::Instrument>& list)
{
    QStringList out;
    for (const market::Instrument& i : list)
        out.append(i.canonical);
    return out;
}

// Bars as (hours after a day start, close); the 15-minute grid does not matter to the change.
market::ChartStore storeOf(const QList<QPair<qint64, double>>& hoursAndCloses)
{
    // Each bar starts at 1'765'000'800 plus hours times 3600 seconds, with open, high, low and
    // close all equal to the given close; e.g. hours 24 gives 1'765'087'200.
    market::ChartStore store;
    for (const auto& [hours, close] : hoursAndCloses)
        store.bars.push_back({1'765'000'800 + hours * 3600, close, close, close, close, false});
    return store;
}

} // namespace

class MatchPriceTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { i18n::setLocale(i18n::kEnglish); }

    void matches_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // Expected rows keep the fixture order; the full list is every canonical of
        // someInstruments.
        const QStringList all = canonicals(testing::someInstruments());
        QTest::newRow("empty matches all") << QString() << all;
        QTest::newRow("blanks only match all") << QStringLiteral("   ") << all;
        // Case and surrounding blanks are ignored: "  EtH " finds only BINANCE:ETHBTC, the one
        // fixture with ETH.
        QTest::newRow("trimmed and lower-cased")
            << QStringLiteral("  EtH ") << QStringList{QStringLiteral("BINANCE:ETHBTC")};
        QTest::newRow("source") << QStringLiteral("kraken") << QStringList{QStringLiteral("KRAKEN:BTCUSD")};
        // The query is matched against the canonical text: "binance:" finds both BINANCE:
        // instruments but not BINANCE_USDM, which has "_USDM" before its colon.
        QTest::newRow("source part of the canonical")
            << QStringLiteral("binance:")
            << QStringList{QStringLiteral("BINANCE:BTCUSDT"), QStringLiteral("BINANCE:ETHBTC")};
        // The blank separates words here: "btc usdt" finds both BTCUSDT pairs and not
        // KRAKEN:BTCUSD.
        QTest::newRow("base and quote with a blank find the pair")
            << QStringLiteral("btc usdt")
            << QStringList{QStringLiteral("BINANCE:BTCUSDT"), QStringLiteral("BINANCE_USDM:BTCUSDT")};
        // A slash does not separate words, so "btc/usdt" matches nothing.
        QTest::newRow("a slash finds nothing") << QStringLiteral("btc/usdt") << QStringList{};
        QTest::newRow("status is not searched") << QStringLiteral("paused") << QStringList{};
        QTest::newRow("no match") << QStringLiteral("doge") << QStringList{};
    }

    void matches()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QCOMPARE(canonicals(top::matchInstruments(testing::someInstruments(), query)), expected);
    }

    void listsAtMostFiftyInListOrder()
    {
        std::vector<market::Instrument> many;
        // Sixty instruments, C00 to C59, zero-padded to two digits; every one matches "usdt", and
        // only the first fifty, C00 through C49, come back.
        for (int i = 0; i < 60; ++i)
            many.push_back(testing::instrument(QStringLiteral("BINANCE"),
                                               QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')),
                                               QStringLiteral("USDT")));
        const std::vector<market::Instrument> found = top::matchInstruments(many, QStringLiteral("usdt"));
        QCOMPARE(found.size(), size_t(50));
        QCOMPARE(found.front().canonical, QStringLiteral("BINANCE:C00USDT"));
        QCOMPARE(found.back().canonical, QStringLiteral("BINANCE:C49USDT"));
    }

    void rowTexts_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("right");
        // Only the status "active" is replaced by base/quote; any other status is shown as it
        // came.
        QTest::newRow("active shows the pair") << QStringLiteral("active") << QStringLiteral("BTC/USDT");
        QTest::newRow("paused") << QStringLiteral("paused") << QStringLiteral("paused");
        QTest::newRow("retired") << QStringLiteral("retired") << QStringLiteral("retired");
        QTest::newRow("unknown as it came") << QStringLiteral("delisting") << QStringLiteral("delisting");
    }

    void rowTexts()
    {
        QFETCH(QString, status);
        QFETCH(QString, right);
        QCOMPARE(top::pairOrStatus(testing::instrument(QStringLiteral("BINANCE"), QStringLiteral("BTC"),
                                                       QStringLiteral("USDT"), status)),
                 right);
    }

    void splitsTheSourcePart()
    {
        // The source part runs up to and including the first colon only; without a colon the
        // source is empty and rest is the whole text.
        QCOMPARE(top::splitCanonical(QStringLiteral("BINANCE:BTC:X")).source, QStringLiteral("BINANCE:"));
        QCOMPARE(top::splitCanonical(QStringLiteral("BINANCE:BTC:X")).rest, QStringLiteral("BTC:X"));
        QCOMPARE(top::splitCanonical(QStringLiteral("PLAIN")).source, QString());
        QCOMPARE(top::splitCanonical(QStringLiteral("PLAIN")).rest, QStringLiteral("PLAIN"));
    }

    void lastPrice_data()
    {
        using Bars = QList<QPair<qint64, double>>;
        QTest::addColumn<Bars>("bars");
        QTest::addColumn<double>("forming"); // NaN: none
        QTest::addColumn<double>("price");   // NaN: none
        QTest::addColumn<double>("change");  // NaN: none
        // Rows holding NaN are turned into empty optionals below with std::isnan.
        const double none = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("nothing") << Bars{} << none << none << none;
        // A forming bar alone gives a price of 5 but no change, since no stored bar exists.
        QTest::newRow("forming bar without bars has no change") << Bars{} << 5.0 << 5.0 << none;
        // With bars at hours 0 and 23, nothing lies a full day before the last bar, so there is a
        // price but no change.
        QTest::newRow("no close a day earlier") << Bars{{0, 100}, {23, 110}} << none << 110.0 << none;
        // Hours 0 and 24: (110 - 100) / 100 * 100 = 10 percent.
        QTest::newRow("exactly a day earlier") << Bars{{0, 100}, {24, 110}} << none << 110.0 << 10.0;
        // The last bar at hour 25 is compared with hour 1, the latest bar at or before the day
        // mark: 90 against 100 gives -10; hour 0's 50 and hour 3's 400 are not used.
        QTest::newRow("last bar at or before the day mark")
            << Bars{{0, 50}, {1, 100}, {3, 400}, {25, 90}} << none << 90.0 << -10.0;
        // The forming close 125 is the price, but the day is counted from the last stored bar at
        // hour 24, so the base is hour 0's 100 and the change is +25.
        QTest::newRow("forming close against the last bar's day")
            << Bars{{0, 100}, {24, 110}} << 125.0 << 125.0 << 25.0;
        // A close of zero a day earlier gives no change rather than a division by zero.
        QTest::newRow("a zero close a day earlier") << Bars{{0, 0}, {24, 110}} << none << 110.0 << none;
    }

    void lastPrice()
    {
        using Bars = QList<QPair<qint64, double>>;
        QFETCH(Bars, bars);
        QFETCH(double, forming);
        QFETCH(double, price);
        QFETCH(double, change);
        const market::ChartStore store = storeOf(bars);
        std::optional<market::FormingBar> formingBar;
        if (!std::isnan(forming))
            formingBar = market::FormingBar{{0, forming, forming, forming, forming, false}, 0};
        const top::LastPrice value = top::lastPrice(&store, formingBar);
        QCOMPARE(value.price.has_value(), !std::isnan(price));
        if (value.price)
            QCOMPARE(*value.price, price);
        QCOMPARE(value.changePercent.has_value(), !std::isnan(change));
        if (value.changePercent)
            QVERIFY(qAbs(*value.changePercent - change) < 1e-9);
    }

    // A null store with no forming bar gives a LastPrice equal to a default one.
    void noStoreNoPrice() { QCOMPARE(top::lastPrice(nullptr, std::nullopt), top::LastPrice{}); }

    void priceTexts_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("change"); // NaN: none
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("priceText");
        QTest::addColumn<QString>("changeText");
        QTest::addColumn<bool>("rising");
        const double none = std::numeric_limits<double>::quiet_NaN();
        // 0.123456 at four decimals rounds to 0.1235, while the change is shown with two decimals,
        // 1.254 giving +1.25%, whatever the price's decimals.
        QTest::newRow("rise") << 0.123456 << 1.254 << 4 << QStringLiteral("0.1235") << QStringLiteral("+1.25%") << true;
        // A fall is written with U+2212 minus sign, not a hyphen, and rising is false.
        QTest::newRow("fall with the minus sign")
            << 12.5 << -0.4 << 2 << QStringLiteral("12.50") << QStringLiteral("\u22120.40%") << false;
        // A change of exactly zero gets a plus sign and counts as rising; zero decimals print the
        // price with no point.
        QTest::newRow("zero counts as up")
            << 3.0 << 0.0 << 0 << QStringLiteral("3") << QStringLiteral("+0.00%") << true;
        // Without a change the change text is empty and rising stays true.
        QTest::newRow("no change") << 3.0 << none << 1 << QStringLiteral("3.0") << QString() << true;
    }

    void priceTexts()
    {
        QFETCH(double, price);
        QFETCH(double, change);
        QFETCH(int, decimals);
        QFETCH(QString, priceText);
        QFETCH(QString, changeText);
        QFETCH(bool, rising);
        // The price always has a value here; the change becomes nullopt for a NaN row.
        top::LastPrice value{price, std::isnan(change) ? std::nullopt : std::optional(change)};
        const top::LastPriceText text = top::lastPriceText(value, decimals);
        QCOMPARE(text.price, priceText);
        QCOMPARE(text.change, changeText);
        QCOMPARE(text.rising, rising);
    }
};

int runMatchPriceTests(int argc, char** argv)
{
    MatchPriceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_match_price.moc"
