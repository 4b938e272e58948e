/*
 * Checks the pure rules that turn an indicator's code and type into display facts: type traits and
 * groups, group labels from the English catalog, code suffixes, palette slots, line widths, value
 * precision, display names, periods read from a tf value, minute labels and catalog order. Most
 * checks are table-driven, with a _data slot that fills rows for QFETCH in the slot of the same
 * name. catalogOrder sorts a scrambled list with catalogLess. textsExistInBothLanguages checks
 * that the en and hu files share keys and placeholders.
 */
#include "tst_coderules.h"

#include "EnglishTexts.h"
#include "ui/indicators/CodeRules.h"
#include "ui/indicators/IndicatorGroups.h"
#include "ui/indicators/MinutesLabel.h"
#include "ui/market/Instrument.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

using namespace talvo::indicators;

namespace {

using OptionalNumber = std::optional<double>;

} // namespace

void CodeRulesTest::typesFallBackToTrend()
{
    // Type names are trimmed and matched regardless of case.
    QCOMPARE(groupOfType(QStringLiteral("  mfractal ")), IndicatorGroup::MFractal);
    // An unknown type such as RSI falls into the Trend group with every trait flag off.
    const TypeTraits unknown = typeTraits(QStringLiteral("RSI"));
    QCOMPARE(unknown.group, IndicatorGroup::Trend);
    QVERIFY(!unknown.bounded && !unknown.channel && !unknown.marks);
    // The second argument acts like the curve setting. ZIVIZ is signal-only with it true, while
    // MFRACTAL is signal-only only when it is false.
    QVERIFY(isSignalOnly(QStringLiteral("ZIVIZ"), true));
    QVERIFY(isSignalOnly(QStringLiteral("MFRACTAL"), false));
    QVERIFY(!isSignalOnly(QStringLiteral("MFRACTAL"), true));
    QVERIFY(typeTraits(QStringLiteral("fchan")).channel);
}

void CodeRulesTest::groupLabels()
{
    const TextOf text = testing::englishText();
    // Labels are read through the English catalog, so a changed text in the file changes these
    // expectations.
    QCOMPARE(groupLabel(IndicatorGroup::Trend, text), QStringLiteral("DEMA"));
    QCOMPARE(groupLabel(IndicatorGroup::Vol, text), QStringLiteral("ATR"));
    QCOMPARE(groupLabel(IndicatorGroup::FTrend, text), QStringLiteral("Trend FRACTAL"));
    QCOMPARE(groupLabel(IndicatorGroup::FChan, text), QStringLiteral("Channels FRACTAL"));
    QCOMPARE(groupLabel(IndicatorGroup::MFractal, text), QStringLiteral("Momentum FRACTAL"));
    QCOMPARE(groupLabel(IndicatorGroup::Fractal, text), QStringLiteral("Frequency FRACTAL"));
    QCOMPARE(groupLabel(IndicatorGroup::HFractal, text), QStringLiteral("Hull FRACTAL"));
}

void CodeRulesTest::unknownGroupIdIsTrend()
{
    QCOMPARE(groupRecordById(QStringLiteral("hfractal")).group, IndicatorGroup::HFractal);
    // An unknown group id falls back to the Trend record instead of failing.
    QCOMPARE(groupRecordById(QStringLiteral("nonsense")).group, IndicatorGroup::Trend);
    // The table holds exactly 11 group records, so adding or removing a group must change this
    // count.
    QCOMPARE(groupTable().size(), 11);
}

void CodeRulesTest::suffixes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("DEMA pair") << "DEMA-1a"
                               << "1a";
    QTest::newRow("FDEMA pair") << "FDEMA-4b"
                                << "4b";
    QTest::newRow("MFRACTAL") << "MFRACTAL-2"
                              << "2";
    QTest::newRow("lower-case prefix") << "dema-2a"
                                       << "2a";
    // For ATR, the digits between ATR and the hyphen are the suffix, not the period.
    QTest::newRow("ATR with period") << "ATR14-5min"
                                     << "14";
    // A code without a hyphen comes back whole.
    QTest::newRow("ATR alone") << "ATR"
                               << "ATR";
    // For a "-<n>min" tail, the suffix is just the number.
    QTest::newRow("channel") << "NWE-15min"
                             << "15";
    QTest::newRow("daily") << "FREQ-1440min"
                           << "1440";
    QTest::newRow("ZIVIZ") << "ZIVIZ-60min"
                           << "60";
    // A DEMA tail that holds a second hyphen is not taken as a suffix, and the whole code comes
    // back.
    QTest::newRow("DEMA tail with a hyphen") << "DEMA-1a-x"
                                             << "DEMA-1a-x";
    QTest::newRow("odd code") << "WEIRD"
                              << "WEIRD";
}

void CodeRulesTest::suffixes()
{
    QFETCH(QString, code);
    QFETCH(QString, suffix);
    QCOMPARE(codeSuffix(code), suffix);
}

void CodeRulesTest::paletteSlots_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("slot");
    QTest::newRow("DEMA-1a") << "DEMA-1a"
                             << "DEMA" << 5;
    QTest::newRow("DEMA-1b") << "DEMA-1b"
                             << "DEMA" << 13;
    QTest::newRow("FDEMA-3b") << "FDEMA-3b"
                              << "FDEMA" << 15;
    QTest::newRow("DEMA-4b") << "DEMA-4b"
                             << "DEMA" << 16;
    QTest::newRow("DEMA other") << "DEMA-9z"
                                << "DEMA" << 5;
    QTest::newRow("NWE-60min") << "NWE-60min"
                               << "NWE" << 11;
    QTest::newRow("FCHAN-1440min") << "FCHAN-1440min"
                                   << "FCHAN" << 12;
    QTest::newRow("NWE other") << "NWE-5min"
                               << "NWE" << 2;
    QTest::newRow("FREQ-5min") << "FREQ-5min"
                               << "FREQ" << 1;
    QTest::newRow("HULL-60min") << "HULL-60min"
                                << "HULL" << 4;
    QTest::newRow("FRACTAL-60min same as HULL") << "FRACTAL-60min"
                                                << "FRACTAL" << 4;
    QTest::newRow("HFRACTAL-240min") << "HFRACTAL-240min"
                                     << "HFRACTAL" << 6;
    QTest::newRow("FREQ-1440min") << "FREQ-1440min"
                                  << "FREQ" << 7;
    QTest::newRow("FREQ other") << "FREQ-30min"
                                << "FREQ" << 1;
    QTest::newRow("ZIVIZ-60min") << "ZIVIZ-60min"
                                 << "ZIVIZ" << 8;
    QTest::newRow("ZIVIZ-15min") << "ZIVIZ-15min"
                                 << "ZIVIZ" << 5;
    QTest::newRow("MFRACTAL-2") << "MFRACTAL-2"
                                << "MFRACTAL" << 8;
    QTest::newRow("MFRACTAL-1") << "MFRACTAL-1"
                                << "MFRACTAL" << 5;
    QTest::newRow("ATR") << "ATR14-5min"
                         << "ATR" << 3;
    QTest::newRow("unknown type") << "RSI-14"
                                  << "RSI" << 1;
    QTest::newRow("type in lower case") << "DEMA-2b"
                                        << " dema " << 14;
}

void CodeRulesTest::paletteSlots()
{
    QFETCH(QString, code);
    QFETCH(QString, type);
    QFETCH(int, slot);
    QCOMPARE(paletteSlot(code, type), slot);
}

void CodeRulesTest::widths_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("width");
    QTest::newRow("slow DEMA") << "DEMA-4a"
                               << "DEMA" << 2;
    QTest::newRow("slow DEMA b") << "DEMA-4b"
                                 << "DEMA" << 2;
    QTest::newRow("fast DEMA") << "DEMA-1a"
                               << "DEMA" << 1;
    QTest::newRow("slow FDEMA stays thin") << "FDEMA-4a"
                                           << "FDEMA" << 1;
    QTest::newRow("FREQ") << "FREQ-5min"
                          << "FREQ" << 1;
}

void CodeRulesTest::widths()
{
    QFETCH(QString, code);
    QFETCH(QString, type);
    QFETCH(int, width);
    QCOMPARE(lineWidth(code, type), width);
}

void CodeRulesTest::precision_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<OptionalNumber>("declared");
    QTest::addColumn<std::optional<int>>("priceDecimals");
    QTest::addColumn<int>("decimals");
    const std::optional<int> noDecimals;
    // A declared precision wins only when it is a whole number in range: 4 and 0 are accepted, 0
    // even against 5 price decimals, while 9, 2.5 and -1 fall back to the type default.
    QTest::newRow("declared wins") << "FREQ" << OptionalNumber(4) << noDecimals << 4;
    QTest::newRow("declared 0") << "DEMA" << OptionalNumber(0) << std::optional<int>(5) << 0;
    // The type defaults shown are HULL 1, FRACTAL 2, ZIVIZ 2 and MFRACTAL 2. DEMA takes the price
    // decimals, and ATR takes 2 when none are given.
    QTest::newRow("declared 9 ignored") << "HULL" << OptionalNumber(9) << noDecimals << 1;
    QTest::newRow("declared fraction ignored") << "FRACTAL" << OptionalNumber(2.5) << noDecimals << 2;
    QTest::newRow("declared negative ignored") << "ZIVIZ" << OptionalNumber(-1) << noDecimals << 2;
    QTest::newRow("MFRACTAL") << "MFRACTAL" << OptionalNumber() << noDecimals << 2;
    QTest::newRow("DEMA takes price decimals") << "DEMA" << OptionalNumber() << std::optional<int>(5) << 5;
    QTest::newRow("ATR without price decimals") << "ATR" << OptionalNumber() << noDecimals << 2;
}

void CodeRulesTest::precision()
{
    QFETCH(QString, type);
    QFETCH(OptionalNumber, declared);
    QFETCH(std::optional<int>, priceDecimals);
    QFETCH(int, decimals);
    QCOMPARE(valuePrecision(type, declared, priceDecimals), decimals);
}

void CodeRulesTest::displayNames_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("type");
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addColumn<QString>("shown");
    const std::optional<QString> none;
    QTest::newRow("own name") << "DEMA-1a"
                              << "DEMA" << std::optional<QString>("Fast DEMA") << "Fast DEMA";
    QTest::newRow("name equal to code") << "FREQ-5min"
                                        << "FREQ" << std::optional<QString>("FREQ-5min") << "FREQ 5";
    QTest::newRow("FREQ") << "FREQ-5min"
                          << "FREQ" << none << "FREQ 5";
    QTest::newRow("NWE") << "NWE-60min"
                         << "NWE" << none << "NWE 60";
    QTest::newRow("MFRACTAL") << "MFRACTAL-1"
                              << "MFRACTAL" << none << "MFRACTAL 1";
    QTest::newRow("ATR") << "ATR14-5min"
                         << "ATR" << none << "ATR14 · 5m";
    QTest::newRow("DEMA keeps its code") << "DEMA-2b"
                                         << "DEMA" << none << "DEMA-2b";
}

void CodeRulesTest::displayNames()
{
    QFETCH(QString, code);
    QFETCH(QString, type);
    QFETCH(std::optional<QString>, name);
    QFETCH(QString, shown);
    QCOMPARE(displayName(code, type, name), shown);
}

void CodeRulesTest::ownPeriods_data()
{
    QTest::addColumn<QString>("tf");
    QTest::addColumn<OptionalNumber>("minutes");
    // Bare digits and the units m, min, h and d are read as minutes, in any case and with a blank
    // allowed, so 1h gives 60 and 1d gives 1440.
    QTest::newRow("digits") << "15" << OptionalNumber(15);
    QTest::newRow("m") << "15m" << OptionalNumber(15);
    QTest::newRow("min with blank") << "15 MIN" << OptionalNumber(15);
    QTest::newRow("h") << "1h" << OptionalNumber(60);
    QTest::newRow("d") << "1d" << OptionalNumber(1440);
    // Zero, negative numbers, unknown units such as w and text that is not a number give nothing
    // instead of 0.
    QTest::newRow("zero") << "0" << OptionalNumber();
    QTest::newRow("garbage") << "x" << OptionalNumber();
    QTest::newRow("unknown unit") << "2w" << OptionalNumber();
    QTest::newRow("negative") << "-5" << OptionalNumber();
}

void CodeRulesTest::ownPeriods()
{
    QFETCH(QString, tf);
    QFETCH(OptionalNumber, minutes);
    // Each tf row is wrapped as a JSON string value, the form ownPeriodMinutes receives from the
    // answer.
    QCOMPARE(talvo::market::ownPeriodMinutes(QJsonValue(tf)), minutes);
}

void CodeRulesTest::ownPeriodFromJsonNumber()
{
    using talvo::market::ownPeriodMinutes;
    // A JSON number is taken directly when positive. Zero, negative numbers, booleans and
    // undefined values give nothing.
    QCOMPARE(ownPeriodMinutes(QJsonValue(240)), OptionalNumber(240));
    QCOMPARE(ownPeriodMinutes(QJsonValue(0)), OptionalNumber());
    QCOMPARE(ownPeriodMinutes(QJsonValue(-15)), OptionalNumber());
    QCOMPARE(ownPeriodMinutes(QJsonValue(true)), OptionalNumber());
    QCOMPARE(ownPeriodMinutes(QJsonValue()), OptionalNumber());
}

void CodeRulesTest::minutesLabels_data()
{
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("label");
    QTest::newRow("5") << "5"
                       << "5m";
    QTest::newRow("60") << "60"
                        << "1h";
    QTest::newRow("240") << "240"
                         << "4h";
    QTest::newRow("1440") << "1440"
                          << "1d";
    QTest::newRow("2880") << "2880"
                          << "2d";
    QTest::newRow("90") << "90"
                        << "90m";
    QTest::newRow("not a number") << "1a"
                                  << "1a";
    QTest::newRow("zero") << "0"
                          << "0";
}

void CodeRulesTest::minutesLabels()
{
    QFETCH(QString, minutes);
    QFETCH(QString, label);
    QCOMPARE(minutesLabel(minutes), label);
}

void CodeRulesTest::catalogOrder()
{
    struct Entry {
        QString code;
        QString type;
    };
    QList<Entry> entries = {{"ATR14-5min", "ATR"},   {"FREQ-1440min", "FREQ"}, {"FREQ-15min", "FREQ"},
                            {"DEMA-2a", "DEMA"},     {"FREQ-5min", "FREQ"},    {"MFRACTAL-1", "MFRACTAL"},
                            {"FREQ-240min", "FREQ"}, {"DEMA-1b", "DEMA"},      {"NWE-15min", "NWE"},
                            {"DEMA-1a", "DEMA"},     {"FREQ-60min", "FREQ"},   {"FDEMA-1a", "FDEMA"},
                            {"RSI-2", "RSI"}};
    // stable_sort keeps equal entries in input order, so the expected list tests only what
    // catalogLess decides.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return catalogLess(a.code, a.type, b.code, b.type); });
    QStringList codes;
    for (const Entry& entry : entries)
        codes.append(entry.code);
    // DEMA codes come first, and RSI, an unknown type treated as Trend, follows them before NWE.
    // FREQ periods are ordered numerically, 5 < 15 < 60 < 240 < 1440, not as text, where "240"
    // would come before "5". FDEMA, MFRACTAL and ATR follow.
    QCOMPARE(codes, QStringList({"DEMA-1a", "DEMA-1b", "DEMA-2a", "RSI-2", "NWE-15min", "FREQ-5min", "FREQ-15min",
                                 "FREQ-60min", "FREQ-240min", "FREQ-1440min", "FDEMA-1a", "MFRACTAL-1", "ATR14-5min"}));
}

void CodeRulesTest::textsExistInBothLanguages()
{
    const auto english = testing::loadTexts(QStringLiteral("en"));
    const auto hungarian = testing::loadTexts(QStringLiteral("hu"));
    // An empty map means the file could not be read. Without this check, two empty maps would pass
    // every comparison below.
    QVERIFY(!english.isEmpty());
    // Both languages must define exactly the same keys.
    QCOMPARE(QSet<QString>(hungarian.keyBegin(), hungarian.keyEnd()),
             QSet<QString>(english.keyBegin(), english.keyEnd()));
    // Matches a placeholder such as {n}: a word in braces, braces included.
    static const QRegularExpression placeholder(QStringLiteral("\\{\\w+\\}"));
    for (auto it = english.begin(); it != english.end(); ++it) {
        QSet<QString> own;
        QSet<QString> translated;
        for (const auto& match : placeholder.globalMatch(it.value()))
            own.insert(match.captured());
        for (const auto& match : placeholder.globalMatch(hungarian.value(it.key())))
            translated.insert(match.captured());
        // Each English text and its Hungarian version must use the same set of placeholders. The
        // key is the failure message, so a mismatch names the text.
        QVERIFY2(own == translated, qPrintable(it.key()));
    }
    for (const GroupRecord& group : groupTable())
        QVERIFY(english.contains(group.nameKey));
}
