// Colour schemes: resolution under next, classic and custom for both themes, heat stops, the
// edits, and the user's colour store with its debounced save and conflicts.

#include "tests/net/PipelineFixture.h"
#include "ui/indicators/CodeRules.h"
#include "ui/indicators/ColourSchemes.h"
#include "ui/indicators/ColourStores.h"
#include "ui/market/Instrument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace talvo;
using namespace talvo::indicators;

namespace {

// Only the code and type are set; the colour fields stay empty unless a test fills them.
market::IndicatorDefinition definition(const QString& code, const QString& type)
{
    market::IndicatorDefinition d;
    d.code = code;
    d.type = type;
    return d;
}

// Sixteen distinct series colours from #000001 to #000016 (decimal index, two digits), plus five
// heat stops, so any result can be traced back to its slot. For example, i = 4 gives "#000005".
Palette palette(bool dark)
{
    Palette p;
    p.dark = dark;
    for (int i = 0; i < 16; ++i)
        p.series[static_cast<size_t>(i)] = QStringLiteral("#0000%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    p.heat = {"#000001", "#000002", "#000003", "#000004", "#000005"};
    p.fallback = QStringLiteral("#a2a8b1");
    return p;
}

// Joins line, upper and lower with '/', writing '-' for a missing band, as in "#9e9e9e/-/-".
QString describe(const LineColours& c)
{
    return c.line + u'/' + c.upper.value_or(QStringLiteral("-")) + u'/' + c.lower.value_or(QStringLiteral("-"));
}

} // namespace

class ColoursTest final : public QObject {
    Q_OBJECT

private slots:
    // Classic colours depend on code and theme. DEMA differs between dark and light, MFRACTAL
    // differs by its suffix, and FCHAN's bands differ by theme while its line does not.
    void classicColours_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("expected");
        QTest::newRow("DEMA-3a dark") << "DEMA-3a"
                                      << "DEMA" << true << "#ffffff/-/-";
        QTest::newRow("DEMA-3a light") << "DEMA-3a"
                                       << "DEMA" << false << "#3a3a3a/-/-";
        QTest::newRow("FDEMA-3a light") << "FDEMA-3a"
                                        << "FDEMA" << false << "#3a3a3a/-/-";
        QTest::newRow("MFRACTAL-2") << "MFRACTAL-2"
                                    << "MFRACTAL" << true << "#9ccc65/-/-";
        QTest::newRow("MFRACTAL-1") << "MFRACTAL-1"
                                    << "MFRACTAL" << true << "#43a047/-/-";
        QTest::newRow("FCHAN-1440min") << "FCHAN-1440min"
                                       << "FCHAN" << true << "#9e9e9e/#ff8a65/#64ffda";
        QTest::newRow("FCHAN-15min") << "FCHAN-15min"
                                     << "FCHAN" << false << "#9e9e9e/#e04e56/#00a2db";
        QTest::newRow("ATR14-5min") << "ATR14-5min"
                                    << "ATR" << true << "#9e9e9e/-/-";
        QTest::newRow("HFRACTAL-240min") << "HFRACTAL-240min"
                                         << "HFRACTAL" << true << "#2197f5/-/-";
    }

    void classicColours()
    {
        QFETCH(QString, code);
        QFETCH(QString, type);
        QFETCH(bool, dark);
        QFETCH(QString, expected);
        // The classic scheme, with no custom colours.
        const ThemeRecord classic{Scheme::Classic, std::nullopt};
        QCOMPARE(describe(codeColours(definition(code, type), palette(dark), classic)), expected);
    }

    // Next takes a line from the theme defaults for the code first, then from the definition's own
    // colour for that theme, and otherwise from the palette slot.
    void nextFallsBackThroughItsSources()
    {
        Palette p = palette(true);
        const market::IndicatorDefinition freq = definition("FREQ-60min", "FREQ");
        // The slot is one-based, so its colour is series[slot - 1].
        const int slot = paletteSlot(freq.code, freq.type);
        QCOMPARE(nextColours(freq, p).line, p.series[static_cast<size_t>(slot - 1)]);
        market::IndicatorDefinition own = freq;
        own.colourDark = QStringLiteral("#ABCDEF");
        own.colourLight = QStringLiteral("nope");
        // A valid own colour is lower-cased. The light theme's "nope" is no colour, so light falls
        // back to the slot.
        QCOMPARE(nextColours(own, p).line, QStringLiteral("#abcdef"));
        QCOMPARE(nextColours(own, palette(false)).line, palette(false).series[static_cast<size_t>(slot - 1)]);
        ThemeColoursEntry defaults;
        defaults.lines.insert("FREQ-60min", LineColours{"#111111", std::nullopt, std::nullopt});
        defaults.lines.insert("NWE-15min", LineColours{"#222222", "#333333", std::nullopt});
        p.defaults = defaults;
        // Theme defaults for the code take precedence over the definition's own colour.
        QCOMPARE(nextColours(own, p).line, QStringLiteral("#111111"));
        QCOMPARE(describe(nextColours(definition("NWE-15min", "NWE"), p)), QStringLiteral("#222222/#333333/-"));
        QCOMPARE(describe(nextColours(definition("NWE-60min", "NWE"), palette(true))).section(u'/', 1),
                 QStringLiteral("-/-")); // bands fall back to the line in the chart
    }

    // Custom heat stops count only when there are five of them; otherwise the theme defaults are
    // used, and failing those, the palette.
    void heatStops()
    {
        Palette p = palette(true);
        ThemeRecord custom{Scheme::Custom, CustomColours{}};
        custom.custom->heat = QList<QString>{"#aaaaaa", "#bbbbbb", "#cccccc", "#dddddd"}; // four: ignored
        QCOMPARE(indicators::heatStops(p, custom)[0], QStringLiteral("#000001"));
        ThemeColoursEntry defaults;
        defaults.heat = QList<QString>{"#100000", "#200000", "#300000", "#400000", "#500000"};
        p.defaults = defaults;
        // With defaults set, the fifth stop comes from them, not the palette.
        QCOMPARE(indicators::heatStops(p, custom)[4], QStringLiteral("#500000"));
        custom.custom->heat->append(QStringLiteral("#eeeeee"));
        // A fifth custom stop makes the custom list take over.
        QCOMPARE(indicators::heatStops(p, custom)[4], QStringLiteral("#eeeeee"));
    }

    // Choosing custom copies the current scheme's colours for each catalog code and records that
    // scheme as the base.
    void customCopyAndSchemeSwitches()
    {
        const std::vector<market::IndicatorDefinition> catalog{definition("DEMA-1a", "DEMA"),
                                                               definition("NWE-15min", "NWE")};
        const Palette p = palette(true);
        ColourSettings settings;
        settings = chooseScheme(settings, true, QStringLiteral("classic"), catalog, p);
        settings = chooseScheme(settings, true, QStringLiteral("custom"), catalog, p);
        QCOMPARE(settings.dark.custom->base, Scheme::Classic);
        QCOMPARE(settings.dark.custom->lines.value("DEMA-1a").line, QStringLiteral("#1a6222"));
        QCOMPARE(settings.dark.custom->lines.value("NWE-15min").upper.value(), QStringLiteral("#e04e56"));
        // A valid hex colour is stored lower-cased.
        settings = changeColour(settings, true, catalog[0], QStringLiteral("line"), QStringLiteral("#ABCDEF"), p);
        QCOMPARE(settings.dark.custom->lines.value("DEMA-1a").line, QStringLiteral("#abcdef"));
        const ColourSettings before = settings;
        // Without the '#' the value is rejected and the settings come back equal to the input.
        QCOMPARE(changeColour(settings, true, catalog[0], QStringLiteral("line"), QStringLiteral("abcdef"), p), before);
        // Leaving custom and coming back keeps the custom edits.
        settings = chooseScheme(settings, true, QStringLiteral("next"), catalog, p);
        settings = chooseScheme(settings, true, QStringLiteral("custom"), catalog, p);
        QCOMPARE(settings.dark.custom->lines.value("DEMA-1a").line, QStringLiteral("#abcdef")); // kept
        QCOMPARE(settings.light, ThemeRecord{}); // the other theme untouched
        // restartCustom rebuilds the custom colours on the given base.
        settings = restartCustom(settings, true, Scheme::Next, catalog, p);
        QCOMPARE(settings.dark.custom->base, Scheme::Next);
        // Heat stop 2 is set and lower-cased.
        settings = changeHeatStop(settings, true, 2, QStringLiteral("#FF0000"), p);
        QCOMPARE(settings.dark.custom->heat->at(2), QStringLiteral("#ff0000"));
    }

    // An unknown scheme becomes Next, and so does the base "Classic", which differs in case from
    // "classic". A line whose entry is not an object or whose colour is invalid is dropped, an
    // invalid band is dropped, and a two-entry heat list with one bad stop is dropped whole.
    void normalisation()
    {
        const QJsonObject custom{{"base", "Classic"},
                                 {"lines", QJsonObject{{"A-1", QJsonObject{{"line", "#ABCDEF"}, {"upper", "red"}}},
                                                       {"B-2", QJsonObject{{"line", "x"}}},
                                                       {"C-3", 5}}},
                                 {"heat", QJsonArray{"#000000", "bad"}}};
        const QJsonObject document{{"dark", QJsonObject{{"scheme", "weird"}, {"custom", custom}}},
                                   {"light", QJsonObject{{"scheme", "custom"}}}};
        const ColourSettings settings = normalizeColourSettings(document);
        QCOMPARE(settings.dark.scheme, Scheme::Next);
        QCOMPARE(settings.dark.custom->base, Scheme::Next);
        QCOMPARE(settings.dark.custom->lines.keys(), QStringList{"A-1"});
        QCOMPARE(settings.dark.custom->lines.value("A-1").line, QStringLiteral("#abcdef"));
        QVERIFY(!settings.dark.custom->lines.value("A-1").upper);
        QVERIFY(!settings.dark.custom->heat);
        // Light keeps the custom scheme even though no custom colours came with it.
        QCOMPARE(settings.light.scheme, Scheme::Custom);
        // A document that is not an object gives the default settings.
        QCOMPARE(normalizeColourSettings(QJsonArray{}), ColourSettings{});
    }

    // Three changes 400 ms apart keep pushing the save back. Nothing has gone out 400 ms after the
    // last change, at 1200 ms; one save has gone out 1000 ms after it, at 1800 ms.
    void storeDebouncesAndAdoptsConflicts()
    {
        testing::PipelineFixture f;
        ColourStore store(f.client, f.timers, f.store, QStringLiteral("7"));
        for (int i = 0; i < 3; ++i) {
            store.change([](ColourSettings s) {
                s.dark.scheme = Scheme::Classic;
                return s;
            });
            f.timers.advance(400);
        }
        QCOMPARE(f.transport.sentCount(), 0);
        f.timers.advance(600);
        QCOMPARE(f.transport.sentCount(), 1);
        // The first save carries version 0.
        QCOMPARE(QJsonDocument::fromJson(f.transport.request(0).body).object().value("version").toInt(), 0);
        const QJsonObject current{{"settings", QJsonObject{{"light", QJsonObject{{"scheme", "classic"}}}}},
                                  {"version", 5}};
        const QJsonObject error{
            {"code", "version_conflict"}, {"message", "stale"}, {"details", QJsonObject{{"current", current}}}};
        // A 409 version_conflict with the current settings makes the store take them and their
        // version 5. Its own dark change is dropped, it stops being dirty, and it is marked
        // conflicted.
        f.transport.answer(409, QJsonDocument(QJsonObject{{"error", error}}).toJson());
        QVERIFY(store.conflicted());
        QVERIFY(!store.dirty());
        QCOMPARE(store.version(), 5);
        QCOMPARE(store.colours().light.scheme, Scheme::Classic);
        QCOMPARE(store.colours().dark.scheme, Scheme::Next);
        // The cache lets the next store start with the adopted colours.
        ColourStore again(f.client, f.timers, f.store, QStringLiteral("7"));
        QCOMPARE(again.colours().light.scheme, Scheme::Classic);
        QCOMPARE(again.version(), 5);
    }

    // A 500 marks the save failed and keeps it dirty.
    void failedSaveStaysDirty()
    {
        testing::PipelineFixture f;
        ColourStore store(f.client, f.timers, f.store, QStringLiteral("7"));
        store.change([](ColourSettings s) {
            s.light.scheme = Scheme::Classic;
            return s;
        });
        f.timers.advance(1000);
        f.transport.answer(500);
        QVERIFY(store.failed());
        QVERIFY(store.dirty());
        store.load(); // a dirty store keeps its own colours
        // The load still marks the store loaded, but its empty settings do not replace the unsaved
        // light scheme.
        f.transport.answerJson(QJsonObject{{"settings", QJsonObject{}}, {"version", 9}});
        QCOMPARE(store.colours().light.scheme, Scheme::Classic);
        QVERIFY(store.loaded());
    }

    // Loads while one is in flight share it, and a theme at version 0 counts as absent.
    void themeColoursRereadAtMostEveryMinute()
    {
        testing::PipelineFixture f;
        ThemeColoursStore themes(f.client, f.timers, f.store, QStringLiteral("7"));
        themes.load();
        themes.load(); // joined
        QCOMPARE(f.transport.sentCount(), 1);
        f.transport.answerJson(
            QJsonObject{{"dark", QJsonObject{{"colors", QJsonObject{{"lines", QJsonObject{}}}}, {"version", 2}}},
                        {"light", QJsonObject{{"version", 0}}}});
        QVERIFY(themes.loaded());
        QCOMPARE(themes.theme(true)->version, 2);
        QVERIFY(!themes.theme(false)); // version 0 counts as none
        // Thirty seconds after the read is too soon, so reread sends nothing; at sixty seconds a
        // second read goes out.
        f.timers.advance(30'000);
        themes.reread();
        QCOMPARE(f.transport.sentCount(), 1);
        f.timers.advance(30'000);
        themes.reread();
        QCOMPARE(f.transport.sentCount(), 2);
        themes.put(true, std::nullopt); // an administrator's reset is newer than the read in flight
        // The dark theme at version 3 from the read in flight is ignored after the reset, so dark
        // stays absent.
        f.transport.answerJson(QJsonObject{{"dark", QJsonObject{{"version", 3}}}});
        QVERIFY(!themes.theme(true));
    }
};

// This file builds its own executable through QTEST_GUILESS_MAIN, without a QApplication.
QTEST_GUILESS_MAIN(ColoursTest)
#include "tst_colours.moc"
