// The style engine: colours as a style sheet writes them, @token expansion (names that begin
// like another, unknown names) and the values the tokens stand for in both themes.

#include "ui/widgets/StyleEngine.h"
#include "ui/widgets/StyleSheet.h"

#include <QLabel>
#include <QTest>

using namespace talvo::widgets;

// Checks the style helpers. cssColour writes an opaque colour as #rrggbb and any other as rgba
// with a three-decimal alpha. expandTokens replaces each @name with its value, leaves names it has
// no value for in place and reports them. styleValues maps a theme's design tokens and the metrics
// to those values, themedStyleSheet combines the two for one theme, and setOwnStyleSheet sets a
// widget's sheet only when it differs.
class StyleEngineTest final : public QObject {
    Q_OBJECT

private slots:
    void cssColourKeepsAlpha_data();
    void cssColourKeepsAlpha();
    void expandsTokens_data();
    void expandsTokens();
    void unknownTokensStayVisibleAndAreReported();
    void everyColourTokenHasItsThemeValue_data();
    void everyColourTokenHasItsThemeValue();
    void sizesComeFromTheMetrics();
    void ownStyleSheetIsSetOnlyWhenItChanged();
};

void StyleEngineTest::cssColourKeepsAlpha_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("css");
    QTest::newRow("opaque") << QColor(0x0b, 0x0d, 0x10) << "#0b0d10";
    // Alpha 0x1f is 31, and 31 / 255 = 0.1216, which is written as 0.122.
    QTest::newRow("alpha") << QColor(0xf0, 0xb4, 0x3c, 0x1f) << "rgba(240, 180, 60, 0.122)";
    QTest::newRow("transparent") << QColor(255, 255, 255, 0) << "rgba(255, 255, 255, 0.000)";
}

void StyleEngineTest::cssColourKeepsAlpha()
{
    QFETCH(QColor, colour);
    QFETCH(QString, css);
    QCOMPARE(cssColour(colour), css);
}

void StyleEngineTest::expandsTokens_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("expanded");
    // A name runs to the first character that cannot be part of it, so @text2 is never read as
    // @text followed by 2, whichever of the two comes first.
    QTest::newRow("shorter name first in the sheet") << "a { color: @text; } b { color: @text2; }"
                                                     << "a { color: T; } b { color: T2; }";
    QTest::newRow("longer name first in the sheet") << "b { color: @text2; } a { color: @text; }"
                                                    << "b { color: T2; } a { color: T; }";
    // Braces and semicolons end a name too, so @accentText is not @accent followed by "Text".
    QTest::newRow("name ends at any other character") << "x{border:1px solid @accent}y{color:@accentText;}"
                                                      << "x{border:1px solid A}y{color:AT;}";
    QTest::newRow("next to each other") << "padding: @space2 @space12;"
                                        << "padding: 2 12;";
    // A name may also end at the end of the sheet.
    QTest::newRow("at the very end") << "color: @text"
                                     << "color: T";
    QTest::newRow("no tokens") << "QLabel { font-weight: 600; }"
                               << "QLabel { font-weight: 600; }";
}

void StyleEngineTest::expandsTokens()
{
    QFETCH(QString, sheet);
    QFETCH(QString, expanded);
    const StyleValues values{{"text", "T"},        {"text2", "T2"}, {"accent", "A"},
                             {"accentText", "AT"}, {"space2", "2"}, {"space12", "12"}};
    const ExpandedSheet result = expandTokens(sheet, values);
    QCOMPARE(result.sheet, expanded);
    QVERIFY(result.unknown.isEmpty());
}

void StyleEngineTest::unknownTokensStayVisibleAndAreReported()
{
    // @text3 has no value and is left as written; a lone @ followed by a space is an empty name,
    // reported as "". Unknown names are listed in the order they appear.
    const ExpandedSheet result =
        expandTokens(u"a { color: @text3; background: @surface; border: @ none; }", {{"surface", "S"}});
    QCOMPARE(result.sheet, QStringLiteral("a { color: @text3; background: S; border: @ none; }"));
    QCOMPARE(result.unknown, (QStringList{"text3", ""}));
}

void StyleEngineTest::everyColourTokenHasItsThemeValue_data()
{
    QTest::addColumn<ThemeName>("theme");
    QTest::newRow("dark") << ThemeName::Dark;
    QTest::newRow("light") << ThemeName::Light;
}

void StyleEngineTest::everyColourTokenHasItsThemeValue()
{
    QFETCH(ThemeName, theme);
    const DesignTokens& t = designTokens(theme);
    const StyleValues values = styleValues(t);
    QCOMPARE(values.value("text"), cssColour(t.text));
    QCOMPARE(values.value("text2"), cssColour(t.text2));
    QCOMPARE(values.value("accentSubtle"), cssColour(t.accentSubtle));
    QCOMPARE(values.value("replaySubtle"), cssColour(t.replaySubtle));
    QCOMPARE(values.value("legendBg"), cssColour(t.legendBg));
    QCOMPARE(themedStyleSheet(u"QLabel { color: @down; }", t),
             QStringLiteral("QLabel { color: %1; }").arg(t.down.name()));
    // The application's own sheet leaves nothing unexpanded.
    QVERIFY(!applicationStyleSheet(t).contains(u'@'));
}

void StyleEngineTest::sizesComeFromTheMetrics()
{
    const StyleValues values = styleValues(designTokens(ThemeName::Dark));
    // Sizes are written as whole pixels with a px suffix, as the literal values below show.
    QCOMPARE(values.value("smallFont"), cssPx(metrics::kSmallFontPx));
    QCOMPARE(values.value("headingFont"), QStringLiteral("14px"));
    QCOMPARE(values.value("radiusPanel"), QStringLiteral("6px"));
    QCOMPARE(values.value("innerDefault"), QStringLiteral("26px")); // 28 px less the two borders
    QCOMPARE(values.value("space12"), QStringLiteral("12px"));
    QCOMPARE(values.value("badgePadding"), QStringLiteral("1px 6px"));
    QCOMPARE(values.value("sliderOverhang"), QStringLiteral("-6px"));
}

// setOwnStyleSheet returns true when it set a new sheet and false when the widget already had that
// exact sheet.
void StyleEngineTest::ownStyleSheetIsSetOnlyWhenItChanged()
{
    QLabel label;
    const QString sheet = themedStyleSheet(u"QLabel { color: @text; }", designTokens(ThemeName::Dark));
    QVERIFY(setOwnStyleSheet(&label, sheet));
    QCOMPARE(label.styleSheet(), sheet);
    QVERIFY(!setOwnStyleSheet(&label, sheet));
}

// Runs the style tests and returns QTest's result code.
int runStyleEngineTests(int argc, char** argv)
{
    StyleEngineTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_style_engine.moc"
