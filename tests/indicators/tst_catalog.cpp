/*
 * Feeds one fixed catalog answer through indicatorCatalogFromJson and chartIndicators, then checks
 * the derived records, palette slots, pane lists, dash styles, forward wants and the lock rule.
 * catalog() parses the JSON again on every call, so each test starts from the same definitions.
 * find returns a default record for an absent code, so a missing indicator makes the comparisons
 * fail instead of dereferencing an end iterator. paneIds joins each pane's id and label with "|",
 * so one list comparison checks both the pane order and the labels.
 */
#include "tst_catalog.h"

#include "EnglishTexts.h"
#include "ui/indicators/ChartIndicators.h"
#include "ui/indicators/ForwardWants.h"
#include "ui/indicators/PaneList.h"
#include "ui/market/ForwardSyntax.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace talvo::indicators;
using talvo::market::IndicatorDefinition;

namespace {

// A catalog answer in the service's shape, out of order, with the optional members mixed in.
const char* const kCatalogAnswer = R"([
  {"code": "ATR14-5min", "type": "ATR", "tf": 5, "has_prediction": false},
  {"code": "HULL-60min", "type": "HULL", "tf": "1h", "has_prediction": true},
  {"code": "FREQ-15min", "type": "FREQ", "tf": "15", "has_prediction": true},
  {"code": "DEMA-4a", "type": "DEMA", "tf": "4h", "has_prediction": true, "name": "DEMA-4a"},
  {"code": "FRACTAL-60min", "type": "fractal", "tf": "60min", "has_prediction": true},
  {"code": "MFRACTAL-2", "type": "MFRACTAL", "tf": 5, "has_prediction": true},
  {"code": "DEMA-1a", "type": "DEMA", "tf": "15m", "has_prediction": true, "name": "Fast trend",
   "colors": {"dark": "#A0B0C0", "light": null}, "display": {"precision": 3}},
  {"code": "FDEMA-1a", "type": "FDEMA", "tf": "5", "has_prediction": true},
  {"code": "ZIVIZ-60min", "type": "ZIVIZ", "tf": "1h", "has_prediction": false},
  {"code": "NWE-15min", "type": " nwe ", "tf": "x", "has_prediction": true, "display": {"precision": 12}},
  {"code": "FREQ-5min", "type": "FREQ", "tf": "5m", "has_prediction": true},
  {"code": "HFRACTAL-15min", "type": "HFRACTAL", "tf": "0", "has_prediction": true},
  {"code": "FCHAN-15min", "type": "FCHAN", "tf": 5, "has_prediction": true},
  {"code": "MFRACTAL-1", "type": "MFRACTAL", "tf": 5, "has_prediction": true},
  {"no_code": true}
])";

std::vector<IndicatorDefinition> catalog()
{
    // If parsing fails, value_or yields an empty vector. Every later check on codes then fails
    // visibly instead of the test crashing.
    const auto parsed = talvo::market::indicatorCatalogFromJson(QJsonDocument::fromJson(kCatalogAnswer).array());
    return parsed.value_or(std::vector<IndicatorDefinition>{});
}

QSet<QString> allCodes(const QList<ChartIndicator>& items)
{
    QSet<QString> codes;
    for (const ChartIndicator& item : items)
        codes.insert(item.code);
    return codes;
}

const ChartIndicator& find(const QList<ChartIndicator>& items, const QString& code)
{
    // One shared default-constructed record answers every missing code. Being static, the returned
    // reference stays valid for the whole run.
    static const ChartIndicator missing;
    const auto found =
        std::find_if(items.begin(), items.end(), [&](const ChartIndicator& item) { return item.code == code; });
    return found == items.end() ? missing : *found;
}

QStringList paneIds(const QList<PaneSpec>& panes)
{
    QStringList ids;
    for (const PaneSpec& pane : panes)
        ids.append(pane.id + QLatin1Char('|') + pane.label);
    return ids;
}

} // namespace

void CatalogTest::convertsInCatalogOrder()
{
    // An empty visible set and default options leave only the ordering rules at work.
    const auto items = chartIndicators(catalog(), {}, ChartIndicatorOptions{});
    QStringList codes;
    for (const ChartIndicator& item : items)
        codes.append(item.code);
    // The expected order is grouped by type and, within a type, ordered by suffix or period, for
    // example FREQ-5min before FREQ-15min and MFRACTAL-1 before MFRACTAL-2. The entry without a
    // code is absent, leaving 14 of the 15 JSON entries.
    QCOMPARE(codes, QStringList({"DEMA-1a", "DEMA-4a", "NWE-15min", "ZIVIZ-60min", "FREQ-5min", "FREQ-15min",
                                 "HULL-60min", "FDEMA-1a", "FCHAN-15min", "MFRACTAL-1", "MFRACTAL-2", "FRACTAL-60min",
                                 "HFRACTAL-15min", "ATR14-5min"}));
}

void CatalogTest::derivesEachRecord()
{
    ChartIndicatorOptions options;
    // Records that declare no usable precision take these 4 price decimals.
    options.priceDecimals = 4;
    const auto items = chartIndicators(catalog(), {}, options);

    // The declared name and display precision 3 win. tf "15m" becomes a period of 15 minutes, and
    // the short label is the code's suffix "1a".
    const ChartIndicator& fast = find(items, QStringLiteral("DEMA-1a"));
    QCOMPARE(fast.name, QStringLiteral("Fast trend"));
    QCOMPARE(fast.shortLabel, QStringLiteral("1a"));
    QCOMPARE(fast.precision, 3);
    QCOMPARE(fast.period, std::optional<double>(15));
    QCOMPARE(fast.pane, QStringLiteral("price"));
    QVERIFY(fast.predicts && !fast.bounded);

    // No name is given beyond the code and no precision is declared, so precision falls back to
    // the 4 price decimals. "4h" becomes 240 minutes, and this DEMA-4 line is drawn 2 wide.
    const ChartIndicator& slow = find(items, QStringLiteral("DEMA-4a"));
    QCOMPARE(slow.name, QStringLiteral("DEMA-4a"));
    QCOMPARE(slow.width, 2);
    QCOMPARE(slow.precision, 4);
    QCOMPARE(slow.period, std::optional<double>(240));

    // The type " nwe " is trimmed and upper-cased. The declared precision 12 is not taken, so 4
    // comes from the price decimals, and tf "x" yields no period.
    const ChartIndicator& channel = find(items, QStringLiteral("NWE-15min"));
    QCOMPARE(channel.type, QStringLiteral("NWE"));
    QCOMPARE(channel.group, IndicatorGroup::Chan);
    QVERIFY(channel.nwe);
    QCOMPARE(channel.precision, 4);
    QVERIFY(!channel.period);

    const ChartIndicator& atr = find(items, QStringLiteral("ATR14-5min"));
    // The name joins the code's prefix "ATR14" with the minutes label of its 5-minute tf, and the
    // short label is the digits after ATR.
    QCOMPARE(atr.name, QStringLiteral("ATR14 · 5m"));
    QCOMPARE(atr.shortLabel, QStringLiteral("14"));
    QCOMPARE(atr.pane, QStringLiteral("vol"));

    const ChartIndicator& ziviz = find(items, QStringLiteral("ZIVIZ-60min"));
    // has_prediction false makes ZIVIZ not predicting, and its type alone makes it signal-only
    // with marks.
    QVERIFY(ziviz.signalOnly && ziviz.marks && !ziviz.predicts);

    const ChartIndicator& momentum = find(items, QStringLiteral("MFRACTAL-1"));
    // With the default curve setting, MFRACTAL stays a bounded, signed curve with triangles rather
    // than signal-only. Its precision 2 and FREQ's 1 are type defaults, because neither declares
    // one.
    QVERIFY(momentum.bounded && momentum.isSigned && momentum.triangles && !momentum.signalOnly);
    QCOMPARE(momentum.precision, 2);
    QCOMPARE(find(items, QStringLiteral("FREQ-5min")).precision, 1);
    // tf "0" gives no period at all rather than zero minutes.
    QVERIFY(!find(items, QStringLiteral("HFRACTAL-15min")).period);
}

void CatalogTest::resolvesColours()
{
    QHash<QString, int> slotByCode;
    // The resolver records the slot passed in for each code and builds colours from the
    // definition. This lets the test check both what chartIndicators hands the resolver and what
    // it keeps.
    const ColourResolver resolver = [&](const IndicatorDefinition& definition, int slot) {
        slotByCode.insert(definition.code, slot);
        IndicatorColours colours;
        // A definition with no dark colour, including one whose light value is null, gets black.
        colours.line = QColor(definition.colourDark.value_or(QStringLiteral("#000000")));
        if (definition.type == QLatin1String("NWE"))
            colours.upper = QColor(Qt::red);
        return colours;
    };
    const auto items = chartIndicators(catalog(), {}, ChartIndicatorOptions{}, resolver);
    // "#A0B0C0" from the answer equals the lower-case form because QColor compares by colour
    // value.
    QCOMPARE(find(items, QStringLiteral("DEMA-1a")).colour, QColor(QStringLiteral("#a0b0c0")));
    QCOMPARE(find(items, QStringLiteral("NWE-15min")).upper, std::optional<QColor>(QColor(Qt::red)));
    // Only upper was set, so lower stays empty.
    QVERIFY(!find(items, QStringLiteral("NWE-15min")).lower);
    QCOMPARE(slotByCode.value(QStringLiteral("ATR14-5min")), 3);
    // FRACTAL-60min shares HULL-60min's slot, 4 in the paletteSlot table. ATR gets 3 and
    // ZIVIZ-60min gets 8.
    QCOMPARE(slotByCode.value(QStringLiteral("FRACTAL-60min")), slotByCode.value(QStringLiteral("HULL-60min")));
    QCOMPARE(slotByCode.value(QStringLiteral("ZIVIZ-60min")), 8);
}

void CatalogTest::panesAndDashesEndToEnd()
{
    // Pane labels come from the English catalog file through this lookup.
    const TextOf text = testing::englishText();
    const QSet<QString> visible = {"DEMA-1a",       "FDEMA-1a",   "FREQ-5min", "HULL-60min",
                                   "FRACTAL-60min", "MFRACTAL-1", "ATR14-5min"};
    ChartIndicatorOptions options;
    // Tf layout builds one oscillator pane per period: FREQ-5min lands in osc-5, HULL and FRACTAL
    // at 60 minutes share osc-60, and MFRACTAL and ATR keep panes of their own.
    options.layout = OscLayout::Tf;
    const auto items = chartIndicators(catalog(), visible, options);
    QCOMPARE(paneIds(paneList(items, visible, options.layout, text)),
             QStringList({"price|", "osc-5|FREQ/HULL/FRACTAL 5m", "osc-60|FREQ/HULL/FRACTAL 1h",
                          "mfractal|Momentum FRACTAL", "vol|ATR"}));
    // DEMA-4a gets a dash style too, even though it is not in the visible set.
    QCOMPARE(find(items, QStringLiteral("DEMA-1a")).dash, Dash::Long);
    QCOMPARE(find(items, QStringLiteral("DEMA-4a")).dash, Dash::Long);
    QCOMPARE(find(items, QStringLiteral("FDEMA-1a")).dash, Dash::Solid);
    QCOMPARE(find(items, QStringLiteral("HULL-60min")).dash, Dash::Solid);
    // FRACTAL-60min is dashed while it shares osc-60 with HULL. Under Type layout, where it has
    // its own pane, it is solid.
    QCOMPARE(find(items, QStringLiteral("FRACTAL-60min")).dash, Dash::Dashed);
    QCOMPARE(find(items, QStringLiteral("FREQ-5min")).dash, Dash::Solid);

    options.layout = OscLayout::Type;
    const auto byType = chartIndicators(catalog(), visible, options);
    QCOMPARE(paneIds(paneList(byType, visible, options.layout, text)),
             QStringList({"price|", "freq|FREQ", "hull|HULL", "mfractal|Momentum FRACTAL", "fractal|Frequency FRACTAL",
                          "vol|ATR"}));
    QCOMPARE(find(byType, QStringLiteral("FRACTAL-60min")).dash, Dash::Solid);

    options.layout = OscLayout::Separate;
    // Making every converted code visible under Separate layout gives the price pane, 7 further
    // panes and the vol pane.
    const auto separate = chartIndicators(catalog(), allCodes(byType), options);
    QCOMPARE(paneList(separate, allCodes(separate), options.layout, text).size(), 1 + 7 + 1);
}

void CatalogTest::curveOffMakesMomentumSignalOnly()
{
    ChartIndicatorOptions options;
    // With the curve off, MFRACTAL becomes signal-only and moves to the price pane. Combined
    // layout then adds no pane beyond price for the two visible MFRACTAL codes.
    options.curveOn = false;
    options.layout = OscLayout::Combined;
    const auto items = chartIndicators(catalog(), {}, options);
    const ChartIndicator& momentum = find(items, QStringLiteral("MFRACTAL-2"));
    QVERIFY(momentum.signalOnly);
    QCOMPARE(momentum.pane, QStringLiteral("price"));
    const QSet<QString> visible = {QStringLiteral("MFRACTAL-1"), QStringLiteral("MFRACTAL-2")};
    QCOMPARE(paneList(items, visible, options.layout, testing::englishText()).size(), 1);
}

void CatalogTest::forwardWantsFromCatalog()
{
    const QSet<QString> visible = {"DEMA-1a", "FREQ-5min", "ZIVIZ-60min", "MFRACTAL-1", "ATR14-5min"};
    ChartIndicatorOptions options;
    options.curveOn = false;
    const auto items = chartIndicators(catalog(), visible, options);
    ForwardPrefs prefs;
    prefs.on = true;
    for (const QString& code : visible)
        prefs.codes.insert(code, {true, {1, 2}});
    const auto wants = userForwardWants(prefs, forwardAccess(true, false), items, visible);
    QCOMPARE(talvo::market::forwardParameter(wants), QStringLiteral("DEMA-1a:1-2,FREQ-5min:0-2"));
    // No kept want asks for a forecast.
    QVERIFY(!talvo::market::wantsForecast(wants));
}

void CatalogTest::lockedCatalog()
{
    // The four cases checked: the first flag alone locks, the second locks while the third is
    // false but not when it is true, and no flag set leaves the catalog open.
    QVERIFY(indicatorsLocked(true, false, true));
    QVERIFY(indicatorsLocked(false, true, false));
    QVERIFY(!indicatorsLocked(false, true, true));
    QVERIFY(!indicatorsLocked(false, false, false));
}
