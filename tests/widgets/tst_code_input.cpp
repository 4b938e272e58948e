// The six-digit code input driven by key presses and pastes.

#include "ui/i18n/Localisation.h"
#include "ui/widgets/CodeInput.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace talvo;
using namespace talvo::widgets;

// Every test drives a fresh CodeInput through real key events sent to whichever widget has focus.
class CodeInputTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void typingFillsAndMovesOnAndCompletesOnce();
    void onlyDigitsAreKept();
    void backspaceDeletesHereOrMovesBack();
    void arrowsMove();
    void pasteKeepsTheFirstSixDigits_data();
    void pasteKeepsTheFirstSixDigits();
    void pasteByShortcut();
    void errorStateFocusesTheFirstBoxWhenEmpty();
    void boxesAreNamedAndFollowTheLocale();

private:
    // Sends a key to the box that has focus, as the keyboard would.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void type(const QString& keys);

    std::unique_ptr<CodeInput> m_input;
};

// Each test gets a new, shown and active input with the first box focused and English texts. The
// window must be active, or setFocus does not land on the box and the keys have no target.
void CodeInputTest::init()
{
    i18n::setLocale(QStringLiteral("en"));
    m_input = std::make_unique<CodeInput>();
    m_input->show();
    QApplication::setActiveWindow(m_input.get());
    QVERIFY(QTest::qWaitForWindowActive(m_input.get()));
    m_input->box(0)->setFocus();
    QCOMPARE(m_input->focusedIndex(), 0);
}

// Restores English because boxesAreNamedAndFollowTheLocale switches to Hungarian.
void CodeInputTest::cleanup()
{
    m_input.reset();
    i18n::setLocale(QStringLiteral("en"));
}

// Targets QApplication::focusWidget, so the key follows the focus moves the input makes itself.
void CodeInputTest::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

// Uses the char overload of keyClick, so only Latin-1 characters can be typed.
void CodeInputTest::type(const QString& keys)
{
    for (const QChar c : keys)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

// Five digits move focus on to the sixth box, index 5. The sixth digit completes the code and
// focus stays there. completed fires once for each new complete value, not for each key.
void CodeInputTest::typingFillsAndMovesOnAndCompletesOnce()
{
    QSignalSpy completed(m_input.get(), &CodeInput::completed);
    type(QStringLiteral("12345"));
    QCOMPARE(m_input->value(), QStringLiteral("12345"));
    QCOMPARE(m_input->focusedIndex(), 5);
    QCOMPARE(completed.count(), 0);
    type(QStringLiteral("6"));
    QCOMPARE(completed.count(), 1);
    QCOMPARE(completed.at(0).at(0).toString(), QStringLiteral("123456"));
    QCOMPARE(m_input->focusedIndex(), 5);
    type(QStringLiteral("6")); // the same digit again changes nothing
    QCOMPARE(completed.count(), 1);
    type(QStringLiteral("7")); // a new complete code
    QCOMPARE(completed.count(), 2);
    QCOMPARE(completed.at(1).at(0).toString(), QStringLiteral("123457"));
}

// The letter, dash and spaces are dropped without filling a box or moving focus, so only two boxes
// fill and focus waits on the third.
void CodeInputTest::onlyDigitsAreKept()
{
    type(QStringLiteral("1a-2 x"));
    QCOMPARE(m_input->value(), QStringLiteral("12"));
    QCOMPARE(m_input->box(2)->text(), QString());
    QCOMPARE(m_input->focusedIndex(), 2);
}

void CodeInputTest::backspaceDeletesHereOrMovesBack()
{
    type(QStringLiteral("123"));
    QCOMPARE(m_input->focusedIndex(), 3);
    press(Qt::Key_Backspace); // empty box: the digit before goes, focus moves back
    QCOMPARE(m_input->value(), QStringLiteral("12"));
    QCOMPARE(m_input->focusedIndex(), 2);
    // Left moves from the empty third box to the second, which still holds "2".
    press(Qt::Key_Left);
    QCOMPARE(m_input->focusedIndex(), 1);
    press(Qt::Key_Backspace); // a box with a digit: that digit goes, focus stays
    QCOMPARE(m_input->box(1)->text(), QString());
    QCOMPARE(m_input->value(), QStringLiteral("1"));
    QCOMPARE(m_input->focusedIndex(), 1);
    press(Qt::Key_Backspace);
    QCOMPARE(m_input->value(), QString());
    QCOMPARE(m_input->focusedIndex(), 0);
    press(Qt::Key_Backspace); // nothing before the first box
    QCOMPARE(m_input->focusedIndex(), 0);
}

// Left at the first box stays put, and seven Rights stop at the last box. Typing into box 4
// overwrites it and moves on.
void CodeInputTest::arrowsMove()
{
    press(Qt::Key_Left);
    QCOMPARE(m_input->focusedIndex(), 0);
    for (int i = 0; i < 7; ++i)
        press(Qt::Key_Right);
    QCOMPARE(m_input->focusedIndex(), 5);
    press(Qt::Key_Left);
    QCOMPARE(m_input->focusedIndex(), 4);
    type(QStringLiteral("9"));
    QCOMPARE(m_input->box(4)->text(), QStringLiteral("9"));
    QCOMPARE(m_input->focusedIndex(), 5);
}

// Rows give the pasted text, the resulting value, the focused box index and how many completed
// signals fire. Digits are kept in order and cut to six, and focus goes to the next empty box, or
// the last box once full.
void CodeInputTest::pasteKeepsTheFirstSixDigits_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("focus");
    QTest::addColumn<int>("completions");
    QTest::newRow("blanks and dashes") << "12 34-56"
                                       << "123456" << 5 << 1;
    QTest::newRow("spaced out") << " 1 - 2 - 3 - 4 - 5 - 6 "
                                << "123456" << 5 << 1;
    QTest::newRow("more than six") << "9876543210"
                                   << "987654" << 5 << 1;
    QTest::newRow("three") << "1-2-3"
                           << "123" << 3 << 0;
    QTest::newRow("no digits") << "abc"
                               << "" << 0 << 0;
}

void CodeInputTest::pasteKeepsTheFirstSixDigits()
{
    QFETCH(QString, pasted);
    QFETCH(QString, value);
    QFETCH(int, focus);
    QFETCH(int, completions);
    QSignalSpy completed(m_input.get(), &CodeInput::completed);
    m_input->paste(pasted);
    QCOMPARE(m_input->value(), value);
    QCOMPARE(m_input->focusedIndex(), focus);
    QCOMPARE(completed.count(), completions);
    if (completions > 0)
        QCOMPARE(completed.at(0).at(0).toString(), value);
}

// Ctrl+V reads the clipboard's digits, 123456 from "Your code: 123-456". They replace the two
// digits typed before rather than following them.
void CodeInputTest::pasteByShortcut()
{
    type(QStringLiteral("99"));
    QApplication::clipboard()->setText(QStringLiteral("Your code: 123-456"));
    QSignalSpy completed(m_input.get(), &CodeInput::completed);
    press(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_input->value(), QStringLiteral("123456"));
    QCOMPARE(completed.count(), 1);
}

// setError marks boxes through the "error" property and moves focus to box 0 only when the value
// is empty; setError(false) clears the mark again.
void CodeInputTest::errorStateFocusesTheFirstBoxWhenEmpty()
{
    type(QStringLiteral("12"));
    m_input->setError(true);
    QCOMPARE(m_input->focusedIndex(), 2); // a value stays where it is
    QVERIFY(m_input->box(0)->property("error").toBool());
    m_input->clear();
    m_input->setError(true);
    QCOMPARE(m_input->focusedIndex(), 0);
    m_input->setError(false);
    QVERIFY(!m_input->box(5)->property("error").toBool());
}

// Names come from the localisation, so after switching to Hungarian a box's name equals
// common.digit with n = 6.
void CodeInputTest::boxesAreNamedAndFollowTheLocale()
{
    QCOMPARE(m_input->accessibleName(), QStringLiteral("6-digit code"));
    QCOMPARE(m_input->box(0)->accessibleName(), QStringLiteral("Digit 1"));
    QCOMPARE(m_input->box(5)->accessibleName(), QStringLiteral("Digit 6"));
    i18n::setLocale(QStringLiteral("hu"));
    QCOMPARE(m_input->box(5)->accessibleName(), i18n::text(QStringLiteral("common.digit"), {{QStringLiteral("n"), 6}}));
    QVERIFY(m_input->box(5)->accessibleName() != QStringLiteral("Digit 6"));
}

int runCodeInputTests(int argc, char** argv)
{
    CodeInputTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_code_input.moc"
