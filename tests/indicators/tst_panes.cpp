/*
 * Qt tests for where indicators are drawn: the pane of each indicator under every oscillator
 * layout, the ordered pane list for a visible set, guide lines, dash choice and line styles.
 * placed() builds chart items through the same chain the tests rely on: type, then group, then
 * short label, then pane. describe() flattens each pane into an "id|label|stretch|flags" string so
 * that a row can state the whole expected list. kCatalog is the fixed item list placed before a
 * visible subset is chosen, and its order is the catalog order that the separate layout follows.
 */
#include "tst_panes.h"

#include "EnglishTexts.h"
#include "ui/indicators/CodeRules.h"
#include "ui/indicators/DashRule.h"
#include "ui/indicators/IndicatorGroups.h"
#include "ui/indicators/PaneList.h"

#include <QTest>

using namespace talvo::indicators;

namespace {

// The types of the codes these tests use.
QString typeOf(const QString& code)
{
    // An ATR code carries its period in the prefix, so cutting at the first '-' would give
    // "ATR14". Every other code's type is the text before the first '-', so "HFRACTAL-15min" gives
    // "HFRACTAL".
    if (code.startsWith(QLatin1String("ATR")))
        return QStringLiteral("ATR");
    return code.section(QLatin1Char('-'), 0, 0);
}

QList<ChartIndicator> placed(const QStringList& codes, OscLayout layout, bool curveOn)
{
    QList<ChartIndicator> items;
    for (const QString& code : codes) {
        ChartIndicator item;
        item.code = code;
        item.type = typeOf(code);
        item.group = groupOfType(item.type);
        item.shortLabel = codeSuffix(code);
        // The pane depends on the group, the full code, the suffix, the layout and the curve
        // switch, which is why every one is passed.
        item.pane = paneOf(item.group, code, item.shortLabel, layout, curveOn);
        items.append(item);
    }
    return items;
}

QSet<QString> setOf(const QStringList& codes)
{
    return QSet<QString>(codes.begin(), codes.end());
}

QStringList describe(const QList<PaneSpec>& panes)
{
    QStringList lines;
    for (const PaneSpec& pane : panes)
        lines.append(
            QStringLiteral("%1|%2|%3|%4%5")
                .arg(pane.id, pane.label)
                .arg(pane.stretch)
                .arg(pane.bounded ? QStringLiteral("b") : QString(), pane.isSigned ? QStringLiteral("s") : QString()));
    return lines;
}

const QStringList kCatalog = {"DEMA-1a",       "FDEMA-1a",      "NWE-15min",      "ZIVIZ-60min", "FREQ-5min",
                              "FREQ-15min",    "HULL-15min",    "HULL-60min",     "MFRACTAL-1",  "MFRACTAL-2",
                              "FRACTAL-15min", "FRACTAL-60min", "HFRACTAL-15min", "ATR14-5min"};

} // namespace

void PanesTest::layoutIds()
{
    // An unknown id falls back to the Type layout. Every layout's id must round-trip, and its
    // label and hint keys must exist in the English texts.
    QCOMPARE(oscLayouts().size(), 4);
    QCOMPARE(oscLayoutFromId(QStringLiteral("tf")), OscLayout::Tf);
    QCOMPARE(oscLayoutFromId(QStringLiteral("bogus")), OscLayout::Type);
    const auto english = testing::loadTexts(QStringLiteral("en"));
    for (const OscLayoutRecord& layout : oscLayouts()) {
        QCOMPARE(oscLayoutId(layout.layout), layout.id);
        QVERIFY(english.contains(layout.labelKey) && english.contains(layout.hintKey));
    }
}

void PanesTest::paneOfIndicator_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<OscLayout>("layout");
    QTest::addColumn<bool>("curveOn");
    QTest::addColumn<QString>("pane");
    // Price indicators stay on the price pane in any layout, and ATR goes to "vol". MFRACTAL moves
    // to price when the curve is off. Otherwise the pane id is the code in separate layout, the
    // shared "osc" or own "mfractal" in combined layout, "osc-" plus the minutes in tf layout, and
    // the lower-case type in type layout.
    QTest::newRow("DEMA on price") << "DEMA-1a" << OscLayout::Separate << true << "price";
    QTest::newRow("FCHAN on price") << "FCHAN-15min" << OscLayout::Type << true << "price";
    QTest::newRow("ATR") << "ATR14-5min" << OscLayout::Combined << true << "vol";
    QTest::newRow("MFRACTAL curve off") << "MFRACTAL-1" << OscLayout::Separate << false << "price";
    QTest::newRow("MFRACTAL separate") << "MFRACTAL-1" << OscLayout::Separate << true << "MFRACTAL-1";
    QTest::newRow("MFRACTAL combined") << "MFRACTAL-2" << OscLayout::Combined << true << "mfractal";
    QTest::newRow("MFRACTAL tf") << "MFRACTAL-2" << OscLayout::Tf << true << "mfractal";
    QTest::newRow("FREQ separate") << "FREQ-5min" << OscLayout::Separate << true << "FREQ-5min";
    QTest::newRow("FREQ combined") << "FREQ-5min" << OscLayout::Combined << true << "osc";
    QTest::newRow("HFRACTAL tf") << "HFRACTAL-60min" << OscLayout::Tf << true << "osc-60";
    QTest::newRow("FRACTAL type") << "FRACTAL-60min" << OscLayout::Type << true << "fractal";
    QTest::newRow("HULL type") << "HULL-15min" << OscLayout::Type << false << "hull";
}

void PanesTest::paneOfIndicator()
{
    QFETCH(QString, code);
    QFETCH(OscLayout, layout);
    QFETCH(bool, curveOn);
    QFETCH(QString, pane);
    QCOMPARE(placed({code}, layout, curveOn).front().pane, pane);
}

void PanesTest::paneLists_data()
{
    QTest::addColumn<OscLayout>("layout");
    QTest::addColumn<bool>("curveOn");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QStringList>("panes");
    // The price pane always comes first with stretch 5.2, and the ATR pane, when present, comes
    // last.
    const QString price = QStringLiteral("price||5.2|");
    const QString vol = QStringLiteral("vol|ATR|0.7|");

    QTest::newRow("price only") << OscLayout::Type << true << QStringList{"DEMA-1a", "ZIVIZ-60min"}
                                << QStringList{price};
    // In type layout the panes follow group order, not visible order: FREQ, then Momentum FRACTAL,
    // then Hull FRACTAL. Each takes stretch 1.25.
    QTest::newRow("type in group order") << OscLayout::Type << true
                                         << QStringList{"HFRACTAL-15min", "MFRACTAL-1", "FREQ-5min", "ATR14-5min"}
                                         << QStringList{price, "freq|FREQ|1.25|b", "mfractal|Momentum FRACTAL|1.25|bs",
                                                        "hfractal|Hull FRACTAL|1.25|b", vol};
    // With the curve off, only the MFRACTAL pane disappears; the HULL pane stays.
    QTest::newRow("type, curve off") << OscLayout::Type << false << QStringList{"MFRACTAL-1", "HULL-15min"}
                                     << QStringList{price, "hull|HULL|1.25|b"};
    // In combined layout, FREQ, HULL and FRACTAL share one pane with stretch 2, and the signed
    // momentum pane follows.
    QTest::newRow("combined") << OscLayout::Combined << true
                              << QStringList{"FREQ-15min", "FRACTAL-15min", "HULL-15min", "MFRACTAL-2"}
                              << QStringList{price, "osc|FREQ/HULL/FRACTAL|2|b", "mfractal|Momentum FRACTAL|1.25|bs"};
    QTest::newRow("combined, momentum only") << OscLayout::Combined << true << QStringList{"MFRACTAL-2"}
                                             << QStringList{price, "mfractal|Momentum FRACTAL|1.25|bs"};
    QTest::newRow("combined, curve off") << OscLayout::Combined << false << QStringList{"MFRACTAL-2"}
                                         << QStringList{price};
    // In tf layout there is one shared pane per time frame in ascending order, 5m before 1h, each
    // with stretch 1.
    QTest::newRow("tf ascending") << OscLayout::Tf << true
                                  << QStringList{"HULL-60min", "FRACTAL-60min", "FREQ-5min", "MFRACTAL-1"}
                                  << QStringList{price, "osc-5|FREQ/HULL/FRACTAL 5m|1|b",
                                                 "osc-60|FREQ/HULL/FRACTAL 1h|1|b",
                                                 "mfractal|Momentum FRACTAL|1.25|bs"};
    // In separate layout each visible oscillator gets its own pane with stretch 0.8, in kCatalog
    // order, labelled with the type name and suffix.
    QTest::newRow("separate in catalog order")
        << OscLayout::Separate << true << QStringList{"FRACTAL-15min", "MFRACTAL-1", "FREQ-5min", "ATR14-5min"}
        << QStringList{price, "FREQ-5min|FREQ 5|0.8|b", "MFRACTAL-1|Momentum FRACTAL 1|0.8|bs",
                       "FRACTAL-15min|Frequency FRACTAL 15|0.8|b", vol};
    QTest::newRow("separate, curve off") << OscLayout::Separate << false << QStringList{"MFRACTAL-1"}
                                         << QStringList{price};
}

void PanesTest::paneLists()
{
    QFETCH(OscLayout, layout);
    QFETCH(bool, curveOn);
    QFETCH(QStringList, visible);
    QFETCH(QStringList, panes);
    // The whole catalog is placed; only the visible subset decides which panes appear.
    const auto items = placed(kCatalog, layout, curveOn);
    QCOMPARE(describe(paneList(items, setOf(visible), layout, testing::englishText())), panes);
}

void PanesTest::momentumPaneIsSignedWithGuideAtZero()
{
    for (const OscLayout layout : {OscLayout::Type, OscLayout::Combined, OscLayout::Tf, OscLayout::Separate}) {
        // In every layout, the price pane plus the momentum pane make two panes, and the momentum
        // pane gets a single guide at 0.
        const auto panes = paneList(placed(kCatalog, layout, true), {"MFRACTAL-1"}, layout, testing::englishText());
        QCOMPARE(panes.size(), 2);
        QVERIFY(panes.back().isSigned);
        QCOMPARE(guideValues(panes.back(), true), QList<double>{0});
    }
}

void PanesTest::guides()
{
    // The price pane gets no guides. A bounded oscillator pane gets 10 and 90, but only when the
    // flag is true.
    QCOMPARE(guideValues({QStringLiteral("price"), QString(), 5.2, false}, true), QList<double>{});
    QCOMPARE(guideValues({QStringLiteral("osc"), QString(), 2, true}, true), QList<double>({10, 90}));
    QCOMPARE(guideValues({QStringLiteral("osc"), QString(), 2, true}, false), QList<double>{});
}

void PanesTest::dashes_data()
{
    QTest::addColumn<OscLayout>("layout");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QString>("code");
    QTest::addColumn<Dash>("dash");
    const QStringList combined = {"FREQ-15min", "FRACTAL-15min", "HULL-15min"};
    // Lines that share a combined pane are told apart by dash: FREQ dotted, FRACTAL dashed, HULL
    // solid. In tf layout FREQ-5min is alone in its pane and stays solid. DEMA turns long while
    // FDEMA is visible. Type and separate layouts keep oscillators solid.
    QTest::newRow("combined FREQ dotted") << OscLayout::Combined << combined << "FREQ-15min" << Dash::Dotted;
    QTest::newRow("combined FRACTAL dashed") << OscLayout::Combined << combined << "FRACTAL-15min" << Dash::Dashed;
    QTest::newRow("combined HULL solid") << OscLayout::Combined << combined << "HULL-15min" << Dash::Solid;
    const QStringList byTimeFrame = {"FREQ-5min", "HULL-60min", "FRACTAL-60min"};
    QTest::newRow("tf HULL solid") << OscLayout::Tf << byTimeFrame << "HULL-60min" << Dash::Solid;
    QTest::newRow("tf FRACTAL dashed") << OscLayout::Tf << byTimeFrame << "FRACTAL-60min" << Dash::Dashed;
    QTest::newRow("tf FREQ alone solid") << OscLayout::Tf << byTimeFrame << "FREQ-5min" << Dash::Solid;
    QTest::newRow("DEMA long while FDEMA shows")
        << OscLayout::Type << QStringList{"FDEMA-1a"} << "DEMA-1a" << Dash::Long;
    QTest::newRow("type keeps oscillators solid") << OscLayout::Type << combined << "FREQ-15min" << Dash::Solid;
    QTest::newRow("separate keeps oscillators solid") << OscLayout::Separate << combined << "FREQ-15min" << Dash::Solid;
}

void PanesTest::dashes()
{
    QFETCH(OscLayout, layout);
    QFETCH(QStringList, visible);
    QFETCH(QString, code);
    QFETCH(Dash, dash);
    const auto result = dashesByCode(placed(kCatalog, layout, true), setOf(visible));
    // dashesByCode returns an entry for every placed item, not only the visible ones.
    QCOMPARE(result.size(), kCatalog.size());
    QCOMPARE(result.value(code), dash);
}

void PanesTest::seriesStyles_data()
{
    QTest::addColumn<bool>("channel");
    QTest::addColumn<Dash>("dash");
    QTest::addColumn<LineStyle>("main");
    QTest::addColumn<LineStyle>("band");
    QTest::addColumn<LineStyle>("pred");
    // For a plain line, main and band follow the dash, except that dotted becomes Sparse. The
    // prediction uses Dots for solid and dotted lines and Sparse otherwise. For a channel, solid
    // gives a dashed main line over a solid band, and long keeps both long. A channel's prediction
    // stays Dots.
    QTest::newRow("line solid") << false << Dash::Solid << LineStyle::Solid << LineStyle::Solid << LineStyle::Dots;
    QTest::newRow("line dashed") << false << Dash::Dashed << LineStyle::Dashed << LineStyle::Dashed
                                 << LineStyle::Sparse;
    QTest::newRow("line long") << false << Dash::Long << LineStyle::Long << LineStyle::Long << LineStyle::Sparse;
    QTest::newRow("line dotted") << false << Dash::Dotted << LineStyle::Sparse << LineStyle::Sparse << LineStyle::Dots;
    QTest::newRow("channel solid") << true << Dash::Solid << LineStyle::Dashed << LineStyle::Solid << LineStyle::Dots;
    QTest::newRow("channel long") << true << Dash::Long << LineStyle::Long << LineStyle::Long << LineStyle::Dots;
}

void PanesTest::seriesStyles()
{
    QFETCH(bool, channel);
    QFETCH(Dash, dash);
    QFETCH(LineStyle, main);
    QFETCH(LineStyle, band);
    QFETCH(LineStyle, pred);
    // The name is qualified because this slot, also called seriesStyles, hides the free function.
    const SeriesStyles styles = talvo::indicators::seriesStyles(channel, dash);
    QCOMPARE(styles.main, main);
    QCOMPARE(styles.band, band);
    QCOMPARE(styles.pred, pred);
}
