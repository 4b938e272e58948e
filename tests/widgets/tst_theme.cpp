// The theme: stored choice, write-back, and run-time switching that restyles what is on screen.

#include "ui/core/MemoryLocalStore.h"
#include "ui/widgets/FocusRing.h"
#include "ui/widgets/StateBox.h"
#include "ui/widgets/StyleSheet.h"
#include "ui/widgets/ThemeManager.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace talvo;
using namespace talvo::widgets;

// Each private slot is one test case run by QTest::qExec; a slot ending in _data adds the rows
// that QFETCH reads in the slot of the same name, which then runs once per row.
class ThemeTest final : public QObject {
    Q_OBJECT

private slots:
    void storedThemeIsReadAndWrittenBack_data();
    void storedThemeIsReadAndWrittenBack();
    void switchingRestylesAndStores();
    void aStoreThatRefusesWritesStillSwitches();
    void styleSheetPartsFollowTheTheme();
    void tokensKeepTheirAlpha();
    void focusRingFollowsKeyboardFocusOnly();
    void styleSheetHasNoUnresolvedTokens_data();
    void styleSheetHasNoUnresolvedTokens();
};

// Only the exact lowercase names survive: a different case, an unknown name, an empty string and a
// missing key all come out as dark.
void ThemeTest::storedThemeIsReadAndWrittenBack_data()
{
    QTest::addColumn<QString>("stored"); // "-" for a missing key
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing") << "-"
                             << "dark";
    QTest::newRow("dark") << "dark"
                          << "dark";
    QTest::newRow("light") << "light"
                           << "light";
    QTest::newRow("other case") << "Light"
                                << "dark";
    QTest::newRow("unknown") << "solarized"
                             << "dark";
    QTest::newRow("empty") << ""
                           << "dark";
}

void ThemeTest::storedThemeIsReadAndWrittenBack()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    core::MemoryLocalStore store;
    // The "-" row leaves the key unset, so the missing case stays distinct from an empty stored
    // string.
    if (stored != u"-")
        store.setText(kStoredThemeKey, stored);
    // Constructing the manager alone must settle the theme, write the settled name back to the
    // store, set the application's theme property and install the matching window palette.
    ThemeManager themes(store);
    QCOMPARE(themeNameText(themes.theme()), expected);
    QCOMPARE(store.text(kStoredThemeKey), std::optional<QString>(expected));
    QCOMPARE(qApp->property("theme").toString(), expected);
    QCOMPARE(QApplication::palette().color(QPalette::Window), themes.tokens().bg);
}

void ThemeTest::switchingRestylesAndStores()
{
    core::MemoryLocalStore store;
    ThemeManager themes(store);
    // A page (window background) with a card on it (surface).
    QWidget page;
    page.resize(300, 120);
    auto* box = new StateBox(&page);
    box->setGeometry(50, 20, 200, 80);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(page.palette().color(QPalette::Window), QColor(QStringLiteral("#0b0d10")));
    // grab() renders the box by itself, so (100, 40) is in the box's own coordinates and reads the
    // card surface, not the page.
    QCOMPARE(box->grab().toImage().pixelColor(100, 40), QColor(QStringLiteral("#111419")));

    QSignalSpy changed(&themes, &ThemeManager::themeChanged);
    // One toggle must emit exactly once with the new theme, store it, change the palette of a
    // widget that already exists, repaint both the page and the card, and update the tokens
    // returned by activeTokens().
    themes.toggle();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<ThemeName>(), ThemeName::Light);
    QCOMPARE(store.text(kStoredThemeKey), std::optional<QString>(QStringLiteral("light")));
    QCOMPARE(page.palette().color(QPalette::Window), QColor(QStringLiteral("#f4f4f2")));
    QCOMPARE(page.grab().toImage().pixelColor(10, 10), QColor(QStringLiteral("#f4f4f2")));
    QCOMPARE(box->grab().toImage().pixelColor(100, 40), QColor(QStringLiteral("#ffffff")));
    QCOMPARE(activeTokens().bg, QColor(QStringLiteral("#f4f4f2")));

    themes.setTheme(ThemeName::Light); // no change, no signal
    QCOMPARE(changed.count(), 1);
    // Toggling back stores dark again, and the card returns to the colour it had before the first
    // toggle.
    themes.toggle();
    QCOMPARE(store.text(kStoredThemeKey), std::optional<QString>(QStringLiteral("dark")));
    QCOMPARE(box->grab().toImage().pixelColor(100, 40), QColor(QStringLiteral("#111419")));
}

void ThemeTest::aStoreThatRefusesWritesStillSwitches()
{
    core::MemoryLocalStore store;
    // With every store write failing, the theme still switches in memory and the key simply stays
    // absent.
    store.setFailWrites(true);
    ThemeManager themes(store);
    themes.toggle();
    QCOMPARE(themes.theme(), ThemeName::Light);
    QVERIFY(!store.text(kStoredThemeKey));
    // Puts the application-wide theme back to dark before this manager goes away.
    themes.setTheme(ThemeName::Dark);
}

void ThemeTest::styleSheetPartsFollowTheTheme()
{
    core::MemoryLocalStore store;
    ThemeManager themes(store);
    // A registered part is a function of the tokens; it is joined into the application style sheet
    // next to the base rules and rebuilt on each switch, as the warn colour changing after
    // toggle() shows.
    themes.addStyleSheetPart(
        [](const DesignTokens& t) { return QStringLiteral("QFrame#railEntry { color: %1; }").arg(t.warn.name()); });
    QVERIFY(qApp->styleSheet().contains(QStringLiteral("QFrame#railEntry { color: #fc9252; }")));
    QVERIFY(qApp->styleSheet().contains(QStringLiteral("QFrame#stateBox")));
    themes.toggle();
    QVERIFY(qApp->styleSheet().contains(QStringLiteral("QFrame#railEntry { color: #c0571e; }")));
    themes.toggle();
}

void ThemeTest::tokensKeepTheirAlpha()
{
    // Written #rrggbbaa: the last two digits are the alpha, not the first two.
    const DesignTokens& dark = designTokens(ThemeName::Dark);
    QCOMPARE(dark.accentSubtle, QColor(0xf0, 0xb4, 0x3c, 0x1f));
    QCOMPARE(dark.focus, QColor(0xf0, 0xb4, 0x3c, 0x47));
    const DesignTokens& light = designTokens(ThemeName::Light);
    QCOMPARE(light.surface, QColor(0xff, 0xff, 0xff));
    QCOMPARE(light.legendBg, QColor(0xff, 0xff, 0xff, 0xd1));
    QCOMPARE(light.s(16), QColor(QStringLiteral("#722756")));
    QCOMPARE(dark.heatStop(1), QColor(QStringLiteral("#06233d")));
}

void ThemeTest::styleSheetHasNoUnresolvedTokens_data()
{
    QTest::addColumn<ThemeName>("theme");
    QTest::newRow("dark") << ThemeName::Dark;
    QTest::newRow("light") << ThemeName::Light;
}

// For both themes every @token must be replaced; on failure the message shows up to 40 characters
// from the first leftover '@'.
void ThemeTest::styleSheetHasNoUnresolvedTokens()
{
    QFETCH(ThemeName, theme);
    const QString sheet = applicationStyleSheet(designTokens(theme));
    QVERIFY2(!sheet.contains(u'@'), qPrintable(sheet.mid(sheet.indexOf(u'@'), 40)));
    QVERIFY(sheet.contains(designTokens(theme).down.name()));
}

void ThemeTest::focusRingFollowsKeyboardFocusOnly()
{
    QWidget window;
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    second->move(0, 60);
    window.show();
    // setFocus on a widget of an inactive window only takes effect once the window becomes active,
    // so the window is activated and waited for first.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The ring follows focus reasons: Tab focus takes it to a widget, mouse focus clears it, and a
    // hidden target is dropped.
    FocusRing ring;
    second->setFocus(Qt::TabFocusReason);
    QCOMPARE(ring.target(), second);
    first->setFocus(Qt::MouseFocusReason);
    QCOMPARE(ring.target(), nullptr);
    QTest::keyClick(first, Qt::Key_Tab);
    QCOMPARE(ring.target(), second);
    second->hide(); // the ring never stays around a hidden widget
    QVERIFY(ring.target() != second);
}

// Returns the result of QTest::qExec, zero when every case passes.
int runThemeTests(int argc, char** argv)
{
    ThemeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_theme.moc"
