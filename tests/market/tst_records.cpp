/*
 * Checks the market value helpers against fixed inputs: time-frame text and periods, UTC period
 * starts, the futures rule, instrument and indicator catalog parsing, lead text, and the forward
 * parameter and signatures. Paired slots follow the QTest pattern, where a _data slot builds the
 * rows and its partner runs once per row. JSON inputs are written as literal text and parsed
 * through jsonValue.
 */
#include "tst_records.h"

#include "JsonFixture.h"
#include "ui/market/ForwardSyntax.h"
#include "ui/market/Instrument.h"
#include "ui/market/TimeFrame.h"

#include <QJsonArray>
#include <QTest>

using namespace talvo::market;

// The three arrays are parallel and read by the same index, so a new frame needs an entry in each
// and a larger loop bound. For example, row "4h" expects 240 minutes and prediction 4.
void RecordsTest::timeFrames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("prediction");
    const int minutes[] = {1, 5, 15, 30, 60, 240, 720, 1440};
    const int predictions[] = {240, 192, 64, 32, 16, 4, 2, 1};
    const char* texts[] = {"1m", "5m", "15m", "30m", "1h", "4h", "12h", "1d"};
    for (int i = 0; i < 8; ++i)
        QTest::newRow(texts[i]) << QString::fromLatin1(texts[i]) << minutes[i] << predictions[i];
}

// Each row is a round trip: the parsed frame must print back as its own text, and its period must
// be minutes times 60000, so 15m gives 900000 ms.
void RecordsTest::timeFrames()
{
    QFETCH(QString, text);
    QFETCH(int, minutes);
    QFETCH(int, prediction);
    const auto tf = timeFrameFromText(text);
    QVERIFY(tf);
    QCOMPARE(timeFrameText(*tf), text);
    QCOMPARE(minutesOf(*tf), minutes);
    QCOMPARE(periodMs(*tf), qint64(minutes) * 60000);
    QCOMPARE(defaultPredictionLength(*tf), prediction);
}

// Only exact known text is accepted. Upper case, blanks around the text, "60m" and empty text all
// fall back to M15 and print as "15m".
void RecordsTest::timeFrameTextFromOutside_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("known") << "4h"
                           << "4h";
    QTest::newRow("upper case") << "1H"
                                << "15m";
    QTest::newRow("blank around") << " 1h"
                                  << "15m";
    QTest::newRow("minutes spelled out") << "60m"
                                         << "15m";
    QTest::newRow("empty") << ""
                           << "15m";
}

void RecordsTest::timeFrameTextFromOutside()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(timeFrameText(timeFrameOr(text, TimeFrame::M15)), expected);
}

// Period starts are floors to a multiple of the period in ms, so for M1 1700000123456 floors to
// 1700000100000. The -1 cases expect flooring toward negative infinity: -1 ms lies in the
// five-minute period starting at -300000 and is second -1, not 0.
void RecordsTest::periodStartIsUtcAligned()
{
    const qint64 t = 1'700'000'123'456; // 2023-11-14 22:15:23.456 UTC
    QCOMPARE(periodStartMs(TimeFrame::M1, t), qint64(1'700'000'100'000));
    QCOMPARE(periodStartMs(TimeFrame::H4, t), qint64(1'699'992'000'000)); // 20:00
    QCOMPARE(periodStartMs(TimeFrame::D1, t), qint64(1'699'920'000'000)); // midnight
    QCOMPARE(periodStartMs(TimeFrame::M5, -1), qint64(-300'000));
    QCOMPARE(secondsFromMs(-1), qint64(-1));
}

// The rows expect futures when the source names futures, USDM or perp in any case, or when the
// symbol ends in .P or .p. A trailing P without the dot stays spot.
void RecordsTest::futuresRule_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("futures");
    QTest::newRow("spot") << "BINANCE"
                          << "BTCUSDT" << false;
    QTest::newRow("futures source") << "Binance Futures"
                                    << "BTCUSDT" << true;
    QTest::newRow("usdm any case") << "BINANCE_USDM"
                                   << "BTCUSDT" << true;
    QTest::newRow("perp") << "bybit-Perp"
                          << "BTCUSDT" << true;
    QTest::newRow("symbol .P") << "BINANCE"
                               << "BTCUSDT.P" << true;
    QTest::newRow("symbol .p") << "BINANCE"
                               << "btcusdt.p" << true;
    QTest::newRow("P without dot") << "BINANCE"
                                   << "BTCUSDTP" << false;
}

void RecordsTest::futuresRule()
{
    QFETCH(QString, source);
    QFETCH(QString, symbol);
    QFETCH(bool, futures);
    QCOMPARE(isFuturesMarket(source, symbol), futures);
}

// Of the five entries, only the two objects with a canonical string are kept, hence size 2.
// Missing fields take defaults: a null display_tz gives no zone and a missing history_from_ms
// gives 0. The second entry counts as futures from its .P symbol alone. A top-level object instead
// of an array gives no list.
void RecordsTest::instrumentDefaultsAndDrops()
{
    const auto list = instrumentsFromJson(jsonValue(R"([
        {"canonical": "BINANCE:BTCUSDT", "symbol": "BTCUSDT", "source": "BINANCE", "base": "BTC", "quote": "USDT",
         "status": "paused", "price_decimals": 1, "display_tz": "Europe/Budapest", "history_from_ms": 1600000000000},
        {"canonical": "BINANCEF:ETHUSDT.P", "symbol": "ETHUSDT.P", "price_decimals": "2", "display_tz": null},
        {"symbol": "NOCANON"},
        "BINANCE:XRPUSDT",
        42
    ])"));
    QVERIFY(list);
    QCOMPARE(list->size(), size_t(2));
    const Instrument& first = list->at(0);
    QCOMPARE(first.canonical, QStringLiteral("BINANCE:BTCUSDT"));
    QCOMPARE(first.status, QStringLiteral("paused"));
    QCOMPARE(first.priceDecimals, 1);
    QCOMPARE(first.displayTz, std::optional<QString>(QStringLiteral("Europe/Budapest")));
    QCOMPARE(first.historyFromMs, qint64(1600000000000));
    QVERIFY(!first.futures);
    const Instrument& second = list->at(1);
    QCOMPARE(second.priceDecimals, 2); // a text is not an integer: the default
    QVERIFY(!second.displayTz);
    QCOMPARE(second.historyFromMs, qint64(0));
    QVERIFY(second.futures);
    QVERIFY(!instrumentsFromJson(jsonValue(R"({"instruments": []})")));
}

// Units m, min, h and d are read in any case and with a blank before the unit, so "4h" is 240 and
// "1 d" is 1440. Zero, negative, weeks and fractional text give nothing.
void RecordsTest::ownPeriod_data()
{
    QTest::addColumn<QString>("tf");     // JSON
    QTest::addColumn<double>("minutes"); // 0: not known
    QTest::newRow("number") << "15" << 15.0;
    QTest::newRow("digits") << "\"15\"" << 15.0;
    QTest::newRow("m") << "\"15m\"" << 15.0;
    QTest::newRow("min upper") << "\"15MIN\"" << 15.0;
    QTest::newRow("hours") << "\"4h\"" << 240.0;
    QTest::newRow("days with blank") << "\"1 d\"" << 1440.0;
    QTest::newRow("zero") << "\"0m\"" << 0.0;
    QTest::newRow("negative") << "-5" << 0.0;
    QTest::newRow("weeks") << "\"1w\"" << 0.0;
    QTest::newRow("fraction text") << "\"1.5h\"" << 0.0;
    QTest::newRow("null") << "null" << 0.0;
}

// Wrapping the fragment in brackets and taking element 0 lets scalars such as 15 or null go
// through the same array parse as the other fixtures.
void RecordsTest::ownPeriod()
{
    QFETCH(QString, tf);
    QFETCH(double, minutes);
    const QJsonValue value = jsonValue(QByteArray("[" + tf.toUtf8() + "]").constData()).toArray().at(0);
    const auto result = ownPeriodMinutes(value);
    QCOMPARE(result.value_or(0), minutes);
}

// The entry without a code is dropped. For FREQ, the type is trimmed and upper-cased from " freq
// ", the period is read from "15min", and the hex dark colour is kept while "red" is refused. For
// DEMA, the precision of 9 is refused and has_prediction defaults to false.
void RecordsTest::definitionReadsColoursAndPrecision()
{
    const auto catalog = indicatorCatalogFromJson(jsonValue(R"([
        {"code": "FREQ-15min", "type": " freq ", "tf": "15min", "has_prediction": true,
         "colors": {"dark": "#aaBB01", "light": "red"}, "display": {"precision": 3}},
        {"code": "DEMA-1a", "type": "DEMA", "display": {"precision": 9}, "name": "Fast"},
        {"type": "ATR"}
    ])"));
    QVERIFY(catalog);
    QCOMPARE(catalog->size(), size_t(2));
    const IndicatorDefinition& freq = catalog->at(0);
    QCOMPARE(freq.type, QStringLiteral("FREQ"));
    QCOMPARE(freq.periodMinutes, std::optional<double>(15));
    QVERIFY(freq.hasPrediction);
    QCOMPARE(freq.colourDark, std::optional<QString>(QStringLiteral("#aaBB01")));
    QVERIFY(!freq.colourLight);
    QCOMPARE(freq.precision, std::optional<int>(3));
    const IndicatorDefinition& dema = catalog->at(1);
    QVERIFY(!dema.precision);
    QVERIFY(!dema.hasPrediction);
    QCOMPARE(dema.name, std::optional<QString>(QStringLiteral("Fast")));
}

// Leads are sorted and deduplicated, runs of two or more print as first-last, and the parts join
// with dots. So {3,1,2,2,9} gives the runs 1-3 and 9, printed "1-3.9".
void RecordsTest::leadsText_data()
{
    QTest::addColumn<QList<int>>("leads");
    QTest::addColumn<QString>("text");
    QTest::newRow("runs") << QList<int>{0, 1, 2, 3, 5, 7, 8} << "0-3.5.7-8";
    QTest::newRow("unsorted with duplicates") << QList<int>{3, 1, 2, 2, 9} << "1-3.9";
    QTest::newRow("single") << QList<int>{4} << "4";
    QTest::newRow("pair") << QList<int>{4, 5} << "4-5";
    QTest::newRow("none") << QList<int>{} << "";
}

void RecordsTest::leadsText()
{
    QFETCH(QList<int>, leads);
    QFETCH(QString, text);
    QCOMPARE(talvo::market::leadsText(std::vector<int>(leads.begin(), leads.end())), text);
}

// The parameter lists only wants that have leads, ordered by code and joined by commas, so the
// forecast want drops out and wantsForecast stays false. Signatures prefix the lead text with B
// for Target and A for Forecast, and no leads give an empty signature. chartStoreKey keeps the bar
// even when the canonical is empty.
void RecordsTest::forwardParameterAndSignatures()
{
    std::vector<int> freqLeads;
    for (int lead = 0; lead <= 19; ++lead)
        freqLeads.push_back(lead);
    const ForwardWants wants{
        {QStringLiteral("FREQ-5min"), ForwardWant{ForwardAt::Target, freqLeads}},
        {QStringLiteral("DEMA-3a"), ForwardWant{ForwardAt::Target, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16}}},
        {QStringLiteral("HULL-15min"), ForwardWant{ForwardAt::Forecast, {}}},
    };
    QCOMPARE(forwardParameter(wants), QStringLiteral("DEMA-3a:1-10.16,FREQ-5min:0-19"));
    QVERIFY(!wantsForecast(wants)); // the forecast code has no leads
    QCOMPARE(forwardSetSignature(wants), QStringLiteral("DEMA-3a=B1-10.16;FREQ-5min=B0-19"));
    QCOMPARE(forwardSignature(ForwardWant{ForwardAt::Forecast, {2, 1}}), QStringLiteral("A1-2"));
    QCOMPARE(forwardSignature(ForwardWant{ForwardAt::Forecast, {}}), QString());
    QCOMPARE(chartStoreKey(QStringLiteral("BINANCE:BTCUSDT"), TimeFrame::H1), QStringLiteral("BINANCE:BTCUSDT|1h"));
    QCOMPARE(chartStoreKey(QString(), TimeFrame::M1), QStringLiteral("|1m"));
}
