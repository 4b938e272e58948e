// The top bar as drawn, in both themes and both languages, with the picker open: the list sits
// inside the window under its button and the bar switches to the compact time frames when narrow.
// With TALVO_SHOTS_DIR set, the pictures are written there for a look by eye.

#include "TopFixtures.h"
#include "ui/chart/top/ChartTopBar.h"
#include "ui/chart/top/InstrumentPicker.h"
#include "ui/chart/top/InstrumentPopup.h"
#include "ui/chart/top/LastPriceLabel.h"
#include "ui/chart/top/ModeBadge.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/i18n/Localisation.h"
#include "ui/widgets/ThemeManager.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace talvo;

class LookTest final : public QObject {
    Q_OBJECT

private slots:
    // i18n::setLocale is a free function, so the locale of the last data row would outlive this
    // class without this reset.
    void cleanupTestCase() { i18n::setLocale(i18n::kEnglish); }

    void drawsInBothThemesAndLanguages_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("locale");
        // Four rows: dark-en, dark-hu, light-en and light-hu.
        for (const char* theme : {"dark", "light"})
            for (const char* locale : {"en", "hu"})
                QTest::addRow("%s-%s", theme, locale) << QString::fromLatin1(theme) << QString::fromLatin1(locale);
    }

    void drawsInBothThemesAndLanguages()
    {
        QFETCH(QString, theme);
        QFETCH(QString, locale);
        core::MemoryLocalStore store;
        widgets::ThemeManager themes(store);
        themes.setTheme(widgets::themeNameFrom(theme));
        i18n::setLocale(locale);

        QWidget window;
        auto* bar = new top::ChartTopBar(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(bar);
        layout->addStretch();
        // The five fixtures plus twelve BYBIT instruments, X0 to X11, make a list of seventeen.
        std::vector<market::Instrument> instruments = testing::someInstruments();
        for (int i = 0; i < 12; ++i)
            instruments.push_back(
                testing::instrument(QStringLiteral("BYBIT"), QStringLiteral("X%1").arg(i), QStringLiteral("USDT")));
        bar->picker()->setInstruments(instruments);
        // The current instrument is one of the fixtures, so the button shows it rather than its
        // placeholder.
        bar->picker()->setCurrent(QStringLiteral("BINANCE_USDM:BTCUSDT"));
        bar->lastPrice()->setValue({64250.5, -1.234});
        // At 1400 wide the bar must not be compact; the later resize to 760 must make it compact.
        window.resize(1400, 520);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!bar->compact());

        // Down moves the highlight from the first row to the second before the picture is taken.
        bar->picker()->open();
        QTest::keyClick(bar->picker()->popup()->searchField(), Qt::Key_Down);
        const QRect popup = bar->picker()->popup()->geometry();
        // The popup must lie wholly inside the window and start no higher than the picker's bottom
        // edge, mapped into window coordinates.
        QVERIFY(window.rect().contains(popup));
        QVERIFY(popup.top() >= bar->picker()->mapTo(&window, QPoint(0, bar->picker()->height())).y());
        save(window.grab(), QStringLiteral("top-open-%1-%2").arg(theme, locale));

        bar->picker()->close();
        bar->badge()->setReplaying(true);
        // Compared with the localised text of the key, so the check holds in both languages.
        QCOMPARE(bar->badge()->text(), i18n::text(QStringLiteral("chart.replayBadge")));
        window.resize(760, 200);
        QVERIFY(bar->compact());
        QVERIFY(bar->compactTimeFrames()->isVisible());
        save(window.grab(), QStringLiteral("top-narrow-%1-%2").arg(theme, locale));
    }

    void badgeTakesTheColourOfItsMode_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("dark") << QStringLiteral("dark");
        QTest::newRow("light") << QStringLiteral("light");
    }

    void badgeTakesTheColourOfItsMode()
    {
        QFETCH(QString, theme);
        core::MemoryLocalStore store;
        widgets::ThemeManager themes(store);
        themes.setTheme(widgets::themeNameFrom(theme));
        top::ModeBadge badge;
        badge.show();
        QVERIFY(QTest::qWaitForWindowExposed(&badge));
        const widgets::DesignTokens& tokens = widgets::activeTokens();
        // In live mode the badge's text colour is the theme's up token; replaying switches it to
        // the replay token and back.
        QCOMPARE(badge.palette().color(badge.foregroundRole()), tokens.up);
        badge.setReplaying(true);
        QCOMPARE(badge.palette().color(badge.foregroundRole()), tokens.replay);
        badge.setReplaying(false);
        QCOMPARE(badge.palette().color(badge.foregroundRole()), tokens.up);
        // A '@' left in the style sheet is a token name that was not replaced by a value.
        QVERIFY2(!badge.styleSheet().contains(u'@'), "a token of the badge's rules has no value");
    }

private:
    static void save(const QPixmap& picture, const QString& name)
    {
        // An unset or empty variable skips saving; otherwise name.png is written in that
        // directory.
        const QString dir = qEnvironmentVariable("TALVO_SHOTS_DIR");
        if (!dir.isEmpty())
            picture.save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
};

// Returns the result of QTest::qExec for this class, which is zero when every test passes.
int runLookTests(int argc, char** argv)
{
    LookTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_look.moc"
