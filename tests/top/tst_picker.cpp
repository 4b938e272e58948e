// The instrument picker: opening, typing, the keys in the search field, pointing and clicking,
// closing by a press outside, and "/" opening it except while the focus takes text.

#include "TopFixtures.h"
#include "ui/chart/top/InstrumentButton.h"
#include "ui/chart/top/InstrumentList.h"
#include "ui/chart/top/InstrumentPicker.h"
#include "ui/chart/top/InstrumentPopup.h"
#include "ui/chart/top/SlashKey.h"
#include "ui/i18n/Localisation.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace talvo;

namespace {

// A window with the picker at the top, a plain button and a text field below it.
struct Window {
    // Members initialise in declaration order, so window exists before the children below are
    // created with it as parent; they are destroyed with it.
    QWidget window;
    top::InstrumentPicker* picker = new top::InstrumentPicker(&window);
    QPushButton* other = new QPushButton(QStringLiteral("Other"), &window);
    QLineEdit* field = new QLineEdit(&window);
    // Used by the slash test as a focus where "/" must not open the picker.
    QComboBox* dropDown = new QComboBox(&window);

    explicit Window(std::vector<market::Instrument> instruments = testing::someInstruments())
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(picker, 0, Qt::AlignLeft);
        layout->addWidget(other);
        layout->addWidget(field);
        layout->addWidget(dropDown);
        layout->addStretch();
        picker->setInstruments(std::move(instruments));
        top::openPickerOnSlash(&window, picker);
        window.resize(600, 700);
        window.show();
        // Tests wait for qWaitForWindowActive before pressing keys, since their focus checks need
        // an active window.
        window.activateWindow();
    }

    QLineEdit* search() const { return picker->popup()->searchField(); }
    top::InstrumentList* list() const { return picker->popup()->list(); }
    QString highlighted() const
    {
        // A negative highlight means no row; it yields an empty string rather than indexing
        // rows().
        const int row = list()->highlight();
        return row < 0 ? QString() : list()->rows()[static_cast<size_t>(row)].canonical;
    }
};

} // namespace

class PickerTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { i18n::setLocale(i18n::kEnglish); }

    void buttonShowsTheCurrentOrThePlaceholder()
    {
        Window w;
        QCOMPARE(w.picker->button()->accessibleName(), QStringLiteral("Instrument"));
        QCOMPARE(w.picker->button()->toolTip(), QStringLiteral("Search instruments (/)"));
        // A known canonical becomes the accessible name; an unknown one, like no current at all,
        // leaves the placeholder "Instrument".
        w.picker->setCurrent(QStringLiteral("KRAKEN:BTCUSD"));
        QCOMPARE(w.picker->button()->accessibleName(), QStringLiteral("KRAKEN:BTCUSD"));
        w.picker->setCurrent(QStringLiteral("NOWHERE:X"));
        QCOMPARE(w.picker->button()->accessibleName(), QStringLiteral("Instrument"));
    }

    void clickOpensWithTheFirstRowAndTheFocusInTheField()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        // A click opens the popup with all five fixtures, the first highlighted and the focus in
        // the search field; a second click on the button closes it.
        QTest::mouseClick(w.picker->button(), Qt::LeftButton);
        QVERIFY(w.picker->isOpen());
        QCOMPARE(w.list()->count(), 5);
        QCOMPARE(w.list()->highlight(), 0);
        QVERIFY(w.search()->hasFocus());
        QCOMPARE(w.search()->placeholderText(), QStringLiteral("Search symbol or source"));
        QCOMPARE(w.search()->accessibleName(), QStringLiteral("Search instruments"));
        QTest::mouseClick(w.picker->button(), Qt::LeftButton);
        QVERIFY(!w.picker->isOpen());
    }

    void keysMoveTheHighlightWithinTheRowsAndEnterPicks()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QSignalSpy picked(w.picker, &top::InstrumentPicker::picked);
        w.picker->open();
        // Up on the first row stays at 0 rather than wrapping; seven Downs over five rows stop at
        // index 4, the last.
        QTest::keyClick(w.search(), Qt::Key_Up);
        QCOMPARE(w.list()->highlight(), 0);
        for (int i = 0; i < 7; ++i)
            QTest::keyClick(w.search(), Qt::Key_Down);
        QCOMPARE(w.list()->highlight(), 4);
        // One Up from row 4 lands on row 3, BINANCE_USDM:BTCUSDT in fixture order.
        QTest::keyClick(w.search(), Qt::Key_Up);
        QCOMPARE(w.highlighted(), QStringLiteral("BINANCE_USDM:BTCUSDT"));
        QTest::keyClick(w.search(), Qt::Key_Return);
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked.at(0).at(0).toString(), QStringLiteral("BINANCE_USDM:BTCUSDT"));
        QVERIFY(!w.picker->isOpen());
        // Picking closes the popup and clears the query.
        QVERIFY(w.search()->text().isEmpty());
    }

    void typingFiltersAndHighlightsTheFirstRowAgain()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QSignalSpy picked(w.picker, &top::InstrumentPicker::picked);
        w.picker->open();
        // This Down is undone by typing: the filtered list starts again at row 0.
        QTest::keyClick(w.search(), Qt::Key_Down);
        QTest::keyClicks(w.search(), QStringLiteral("btc usd"));
        // "btc usd" leaves BINANCE:BTCUSDT, KRAKEN:BTCUSD and BINANCE_USDM:BTCUSDT, and Enter
        // picks the first.
        QCOMPARE(w.list()->count(), 3);
        QCOMPARE(w.list()->highlight(), 0);
        QTest::keyClick(w.search(), Qt::Key_Enter);
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked.at(0).at(0).toString(), QStringLiteral("BINANCE:BTCUSDT"));
        // Opened again, the query is gone and every instrument is listed.
        w.picker->open();
        QCOMPARE(w.list()->count(), 5);
    }

    void noMatchSaysSoAndEnterPicksNothing()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QSignalSpy picked(w.picker, &top::InstrumentPicker::picked);
        w.picker->open();
        QTest::keyClicks(w.search(), QStringLiteral("btc/usdt"));
        QCOMPARE(w.list()->count(), 0);
        // Found by its object name "pickerNone", so renaming the label in the popup breaks this
        // lookup.
        auto* none = w.picker->popup()->findChild<QLabel*>(QStringLiteral("pickerNone"));
        QVERIFY(none->isVisible());
        QCOMPARE(none->text(), QStringLiteral("No instruments match “btc/usdt”."));
        // With no rows Enter emits nothing and the popup stays open.
        QTest::keyClick(w.search(), Qt::Key_Return);
        QCOMPARE(picked.size(), 0);
        QVERIFY(w.picker->isOpen());
    }

    void escapeClosesAndGivesTheFocusBack()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QSignalSpy picked(w.picker, &top::InstrumentPicker::picked);
        w.picker->open();
        // Escape closes without picking and hands the focus back to the picker's button.
        QTest::keyClick(w.search(), Qt::Key_Escape);
        QVERIFY(!w.picker->isOpen());
        QVERIFY(w.picker->button()->hasFocus());
        QCOMPARE(picked.size(), 0);
    }

    void pointingHighlightsAndAClickPicks()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QSignalSpy picked(w.picker, &top::InstrumentPicker::picked);
        w.picker->open();
        const QPoint third = w.list()->rowRect(2).center();
        // A move with no button held, at the centre of row 2 in the list's own coordinates,
        // delivered at once through sendEvent.
        QMouseEvent move(QEvent::MouseMove, third, w.list()->mapToGlobal(third), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(w.list(), &move);
        QCOMPARE(w.list()->highlight(), 2);
        // The click is on row 3 while row 2 is hovered, and row 3's canonical is picked, so the
        // click position decides.
        QTest::mouseClick(w.list(), Qt::LeftButton, {}, w.list()->rowRect(3).center());
        QCOMPARE(picked.size(), 1);
        QCOMPARE(picked.at(0).at(0).toString(), QStringLiteral("BINANCE_USDM:BTCUSDT"));
        QVERIFY(!w.picker->isOpen());
    }

    void aPressOutsideCloses()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.picker->open();
        // A press inside the popup keeps it open; the press at (590, 690), inside the 600 by 700
        // window near its bottom-right corner, closes it.
        QTest::mousePress(w.picker->popup()->searchField(), Qt::LeftButton);
        QVERIFY(w.picker->isOpen());
        QTest::mousePress(&w.window, Qt::LeftButton, {}, QPoint(590, 690));
        QVERIFY(!w.picker->isOpen());
    }

    void theListScrollsToKeepTheHighlightInView()
    {
        std::vector<market::Instrument> many;
        for (int i = 0; i < 60; ++i)
            many.push_back(
                testing::instrument(QStringLiteral("BINANCE"), QStringLiteral("C%1").arg(i), QStringLiteral("USDT")));
        Window w(many);
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.picker->open();
        // Sixty instruments open as fifty rows.
        QCOMPARE(w.list()->count(), 50);
        QScrollArea* scroll = w.picker->popup()->scrollArea();
        // The scroll area's height stays within kMaxListHeightPx however many rows there are.
        QVERIFY(scroll->height() <= top::InstrumentPopup::kMaxListHeightPx);
        // 49 Downs from row 0 reach row 49, the last.
        for (int i = 0; i < 49; ++i)
            QTest::keyClick(w.search(), Qt::Key_Down);
        QCOMPARE(w.list()->highlight(), 49);
        const QRect last = w.list()->rowRect(49);
        // The last row's top, mapped into the viewport, must leave the whole row between 0 and the
        // viewport's height.
        const QPoint top = w.list()->mapTo(scroll->viewport(), last.topLeft());
        QVERIFY(top.y() >= 0 && top.y() + last.height() <= scroll->viewport()->height());
    }

    void slashOpensUnlessTheFocusTakesText_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("opens");
        QTest::newRow("a button") << QStringLiteral("other") << true;
        QTest::newRow("a text field") << QStringLiteral("field") << false;
        // A drop-down takes keys as well, so "/" must not open the picker from it.
        QTest::newRow("a drop-down") << QStringLiteral("dropDown") << false;
    }

    void slashOpensUnlessTheFocusTakesText()
    {
        QFETCH(QString, focus);
        QFETCH(bool, opens);
        Window w;
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        // Any name other than "other" or "field" selects the drop-down.
        QWidget* target = focus == u"other"   ? static_cast<QWidget*>(w.other)
                          : focus == u"field" ? static_cast<QWidget*>(w.field)
                                              : static_cast<QWidget*>(w.dropDown);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Slash);
        QCOMPARE(w.picker->isOpen(), opens);
        // In the text field the slash is typed as text rather than opening the picker.
        if (focus == u"field")
            QCOMPARE(w.field->text(), QStringLiteral("/"));
    }
};

int runPickerTests(int argc, char** argv)
{
    PickerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_picker.moc"
