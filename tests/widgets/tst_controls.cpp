// Toasts, copy button, dialog, segmented control, language switch, the kept widgets of views
// filled again and again, and the shared icon drawings.

#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/i18n/Localisation.h"
#include "ui/widgets/CopyButton.h"
#include "ui/widgets/Dialog.h"
#include "ui/widgets/Icons.h"
#include "ui/widgets/KeptWidgets.h"
#include "ui/widgets/LabelledField.h"
#include "ui/widgets/LanguageSwitch.h"
#include "ui/widgets/SegmentedControl.h"
#include "ui/widgets/StyleSheet.h"
#include "ui/widgets/Toasts.h"
#include "ui/widgets/WrappedLabel.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace talvo;
using namespace talvo::widgets;

// Every test starts and ends in English, since some switch the locale.
class ControlTest final : public QObject {
    Q_OBJECT

private slots:
    void init() { i18n::setLocale(QStringLiteral("en")); }
    void cleanup() { i18n::setLocale(QStringLiteral("en")); }
    void aFifthToastPushesOutTheOldest();
    void wrappedLabelsKnowTheirHeightUntilSomethingChanges();
    void toastsExpireAfterFourSeconds();
    void toastsStandBottomRight();
    void copyShowsCheckMarkFor1600Ms();
    void dialogFocusesFirstControlTrapsTabAndRestoresFocus();
    void disabledSegmentIsNeverPressed();
    void pressedSegmentLabelIsNeverClipped_data();
    void pressedSegmentLabelIsNeverClipped();
    void languageSwitchStoresAndFollowsTheLocale();
    void fieldErrorWinsOverHint();
    void keptWidgetsMakeOnlyTheMissingAndDropTheRest();
    void iconDrawingsAreSharedPerColourSizeAndRatio();
};

// At most four toasts are kept, so a fifth pushes out the oldest along with its pending timer.
// ManualTimers runs only when advanced by hand.
void ControlTest::aFifthToastPushesOutTheOldest()
{
    QWidget host;
    core::ManualTimers timers;
    Toasts toasts(&host, timers);
    for (int i = 1; i <= 4; ++i)
        toasts.show(QStringLiteral("t%1").arg(i));
    QCOMPARE(toasts.count(), 4);
    toasts.show(QStringLiteral("t5"), ToastKind::Error);
    QCOMPARE(toasts.texts(), QStringList({"t2", "t3", "t4", "t5"}));
    QCOMPARE(timers.pending(), 4); // the dropped toast's timer is gone too
}

// Each toast lives 4000 ms from its own show. The first goes at 4000 (2500 + 1499 still shows
// two). The second, shown at 2500, goes at 6500 (6499 still shows one). The container hides when
// empty.
void ControlTest::toastsExpireAfterFourSeconds()
{
    QWidget host;
    core::ManualTimers timers;
    Toasts toasts(&host, timers);
    toasts.show(QStringLiteral("first"));
    timers.advance(2500);
    toasts.show(QStringLiteral("second"), ToastKind::Warn);
    timers.advance(1499);
    QCOMPARE(toasts.count(), 2);
    timers.advance(1);
    QCOMPARE(toasts.texts(), QStringList({"second"}));
    timers.advance(2499);
    QCOMPARE(toasts.count(), 1);
    timers.advance(1);
    QCOMPARE(toasts.count(), 0);
    QVERIFY(toasts.container()->isHidden());
}

// The container is 360 px wide, with its right edge 16 px in from the host's and its bottom 40 px
// above the host's. It is placed again during the host's resize, before any event-loop turn.
void ControlTest::toastsStandBottomRight()
{
    QWidget host;
    host.resize(800, 600);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    core::ManualTimers timers;
    Toasts toasts(&host, timers);
    toasts.show(QStringLiteral("Saved"));
    const QRect placed = toasts.container()->geometry();
    QCOMPARE(placed.width(), 360);
    QCOMPARE(placed.x() + placed.width(), 800 - 16);
    QCOMPARE(placed.y() + placed.height(), 600 - 40);
    QVERIFY(placed.height() > 20);
    host.resize(1000, 700);
    const QRect moved = toasts.container()->geometry();
    QCOMPARE(moved.x() + moved.width(), 1000 - 16);
    QCOMPARE(moved.y() + moved.height(), 700 - 40);
}

// A click copies the text, emits copied and shows "Copied" for 1600 ms. A second copy at 1000 ms
// restarts the wait, so 1000 + 1599 still shows it and the next millisecond restores the label. No
// timers remain afterwards.
void ControlTest::copyShowsCheckMarkFor1600Ms()
{
    core::ManualTimers timers;
    CopyButton button(timers);
    button.setTextToCopy(QStringLiteral("sk_live_123"));
    QCOMPARE(button.text(), QStringLiteral("Copy"));
    QSignalSpy copied(&button, &CopyButton::copied);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(copied.count(), 1);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("sk_live_123"));
    QCOMPARE(button.text(), QStringLiteral("Copied"));
    timers.advance(1000);
    button.copy(); // a second copy starts the 1,600 ms again
    timers.advance(1599);
    QCOMPARE(button.text(), QStringLiteral("Copied"));
    timers.advance(1);
    QCOMPARE(button.text(), QStringLiteral("Copy"));
    button.setLabel([] { return QStringLiteral("Copy key"); });
    QCOMPARE(button.text(), QStringLiteral("Copy key"));
    QCOMPARE(timers.pending(), 0);
}

// Opening focuses the body's first control; the panel is 480 px wide and grows with its body. QTRY
// waits for the layout pass that runs through the event loop.
void ControlTest::dialogFocusesFirstControlTrapsTabAndRestoresFocus()
{
    QWidget window;
    window.resize(900, 700);
    auto* before = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    before->setFocus();

    Dialog dialog(&window);
    dialog.setTitle([] { return QStringLiteral("Rename"); });
    auto* body = new QWidget;
    auto* first = new QLineEdit(body);
    auto* second = new QLineEdit(body);
    auto* layout = new QVBoxLayout(body);
    layout->addWidget(first);
    layout->addWidget(second);
    dialog.setBody(body);
    auto* save = new QPushButton(QStringLiteral("Save"));
    dialog.addAction(save);
    QSignalSpy closed(&dialog, &Dialog::closed);
    dialog.open();
    QCOMPARE(QApplication::focusWidget(), first);
    QCOMPARE(dialog.panel()->width(), 480);
    QCOMPARE(dialog.closeButton()->accessibleName(), QStringLiteral("Close"));
    const int shortHeight = dialog.panel()->height();
    layout->addWidget(new QLineEdit(body)); // the body grows while open
    QTRY_VERIFY(dialog.panel()->height() > shortHeight);

    // Tab goes round inside the dialog and never reaches the page behind it.
    QList<QWidget*> visited;
    // Eight tabs are more than the dialog's focusable controls, so focus must wrap around at least
    // once.
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget();
    }
    QVERIFY(!visited.contains(before));
    QVERIFY(visited.contains(save) && visited.contains(second) && visited.contains(first));
    for (QWidget* widget : visited)
        QVERIFY(dialog.isAncestorOf(widget));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!dialog.isOpen());
    // Escape closes the dialog and focus returns to the widget that had it before opening.
    QCOMPARE(QApplication::focusWidget(), before);

    dialog.open();
    // Point (5, 5) lies outside the 480-wide panel inside a 900-wide window, so the click lands on
    // the backdrop.
    QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(5, 5)); // the backdrop
    QCOMPARE(closed.count(), 2);
}

// A value naming a disabled option is held but not pressed, and enabling that option presses it.
// Clicking the pressed segment again does not unpress it.
void ControlTest::disabledSegmentIsNeverPressed()
{
    SegmentedControl control;
    control.setOptions({{QStringLiteral("a"), fixedText(QStringLiteral("A")), {}, true},
                        {QStringLiteral("b"), fixedText(QStringLiteral("B")), {}, false}});
    control.setValue(QStringLiteral("b"));
    QCOMPARE(control.pressedValue(), QString());
    control.setOptionEnabled(QStringLiteral("b"), true);
    QCOMPARE(control.pressedValue(), QStringLiteral("b"));
    QSignalSpy activated(&control, &SegmentedControl::activated);
    QTest::mouseClick(control.button(QStringLiteral("a")), Qt::LeftButton);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(control.value(), QStringLiteral("a"));
    QTest::mouseClick(control.button(QStringLiteral("a")), Qt::LeftButton); // pressing it again keeps it pressed
    QCOMPARE(control.pressedValue(), QStringLiteral("a"));
}

void ControlTest::pressedSegmentLabelIsNeverClipped_data()
{
    QTest::addColumn<bool>("small");
    QTest::newRow("regular") << false;
    QTest::newRow("small") << true;
}

// Each label is pressed in turn, and adjustSize lets widths follow the heavier font. The button
// must fit the DemiBold text plus 6 px a side when small or 10 px a side otherwise; "WWWWWW" is
// the widest case.
void ControlTest::pressedSegmentLabelIsNeverClipped()
{
    QFETCH(bool, small);
    // The pressed label is heavier than the others: under the application's style every segment
    // has room for its label in that weight, whichever one is pressed.
    QWidget window;
    window.setStyleSheet(applicationStyleSheet(designTokens(ThemeName::Dark)));
    auto* control = new SegmentedControl(&window);
    control->setSmall(small);
    QList<SegmentOption> options;
    for (const QString& label : {QStringLiteral("1m"), QStringLiteral("15m"), QStringLiteral("WWWWWW")})
        options.append({label, fixedText(label), {}, true});
    control->setOptions(options);
    window.show();
    for (const SegmentOption& pressed : std::as_const(options)) {
        control->setValue(pressed.value);
        control->adjustSize();
        QPushButton* button = control->button(pressed.value);
        QFont heavy = button->font();
        heavy.setWeight(QFont::DemiBold);
        const int needed = QFontMetrics(heavy).horizontalAdvance(button->text());
        QVERIFY2(button->width() >= needed + 2 * (small ? 6 : 10),
                 qPrintable(QStringLiteral("%1: %2 < %3").arg(pressed.value).arg(button->width()).arg(needed)));
    }
}

// Buttons show the locale code in capitals, with the language's own name as accessible name. A
// click sets the locale and stores it under kStoredLocaleKey, and a locale change made elsewhere
// moves the pressed button.
void ControlTest::languageSwitchStoresAndFollowsTheLocale()
{
    core::MemoryLocalStore store;
    LanguageSwitch languages(store);
    SegmentedControl* control = languages.control();
    QCOMPARE(control->accessibleName(), QStringLiteral("Language"));
    QCOMPARE(control->button(QStringLiteral("hu"))->text(), QStringLiteral("HU"));
    QCOMPARE(control->button(QStringLiteral("hu"))->accessibleName(), QStringLiteral("Magyar"));
    QCOMPARE(control->pressedValue(), QStringLiteral("en"));
    QTest::mouseClick(control->button(QStringLiteral("hu")), Qt::LeftButton);
    QCOMPARE(i18n::locale(), QStringLiteral("hu"));
    QCOMPARE(store.text(i18n::kStoredLocaleKey), std::optional<QString>(QStringLiteral("hu")));
    QCOMPARE(control->accessibleName(), i18n::text(QStringLiteral("common.language")));
    i18n::setLocale(QStringLiteral("en")); // a change from elsewhere moves the pressed button
    QCOMPARE(control->pressedValue(), QStringLiteral("en"));
}

// The note shows the error while there is one and the hint otherwise, mirrored by the edit's
// "error" property. The label text is the edit's accessible name and follows the locale.
void ControlTest::fieldErrorWinsOverHint()
{
    auto* edit = new QLineEdit;
    LabelledField field([] { return i18n::text(QStringLiteral("common.authenticatorCode")); }, edit);
    field.setHint(fixedText(QStringLiteral("From your app")));
    QCOMPARE(field.noteText(), QStringLiteral("From your app"));
    field.setError(fixedText(QStringLiteral("Wrong code.")));
    QCOMPARE(field.noteText(), QStringLiteral("Wrong code."));
    QVERIFY(edit->property("error").toBool());
    field.clearError();
    QCOMPARE(field.noteText(), QStringLiteral("From your app"));
    QVERIFY(!edit->property("error").toBool());
    QCOMPARE(edit->accessibleName(), QStringLiteral("Authenticator code"));
    i18n::setLocale(QStringLiteral("hu"));
    QCOMPARE(field.labelText(), i18n::text(QStringLiteral("common.authenticatorCode")));
    QCOMPARE(edit->accessibleName(), field.labelText());
}

void ControlTest::keptWidgetsMakeOnlyTheMissingAndDropTheRest()
{
    QWidget view;
    auto* layout = new QVBoxLayout(&view);
    KeptWidgets kept;
    int made = 0;
    // take returns the widget kept under a key, or calls the maker when there is none, so made
    // counts the creations.
    const auto take = [&](const QString& key) {
        return kept.take(key, [&] {
            ++made;
            auto* label = new QLabel(key, &view);
            label->setObjectName(key);
            return label;
        });
    };
    QLabel* a = take(QStringLiteral("a"));
    QLabel* b = take(QStringLiteral("b"));
    // sweep drops every kept widget not taken since the last sweep and reports whether the set
    // changed.
    QVERIFY(kept.sweep());
    QCOMPARE(made, 2);
    QVERIFY(!a->isHidden()); // made widgets are shown with their view

    // The same filling again keeps both and reports no change.
    QCOMPARE(take(QStringLiteral("a")), a);
    QCOMPARE(take(QStringLiteral("b")), b);
    QVERIFY(!kept.sweep());
    QCOMPARE(made, 2);

    // A filling without "a" but with "c": only "c" is made; "a" is hidden at once, deleted later.
    QCOMPARE(take(QStringLiteral("b")), b);
    QLabel* c = take(QStringLiteral("c"));
    QVERIFY(kept.sweep());
    QCOMPARE(made, 3);
    QCOMPARE(kept.size(), 2);
    QVERIFY(a->isHidden());
    QPointer<QLabel> gone(a);
    // Dropped widgets are deleted later, so the DeferredDelete events must be delivered before the
    // pointer goes null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(gone.isNull());
    QLabel* again = take(QStringLiteral("a")); // made again
    QCOMPARE(again, view.findChild<QLabel*>(QStringLiteral("a")));
    QCOMPARE(made, 4);

    // A widget gone by other means is made again.
    delete c;
    // A kept widget deleted from outside is noticed and made again under its key.
    QVERIFY(take(QStringLiteral("c")) != nullptr);
    QCOMPARE(made, 5);
    take(QStringLiteral("b"));
    kept.sweep();
    // a, c and b were all taken since the last sweep, so it keeps them, and c now points at the
    // newly made label.
    c = view.findChild<QLabel*>(QStringLiteral("c"));

    // discardWidget takes a widget out of its view at once.
    auto* extra = new QLabel(&view);
    extra->setObjectName(QStringLiteral("extra"));
    QPointer<QLabel> extraGone(extra);
    discardWidget(extra);
    QVERIFY(!view.findChild<QLabel*>(QStringLiteral("extra")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(extraGone.isNull());

    // placeInOrder lays the given widgets out in that order, and again in another.
    placeInOrder(layout, {b, c});
    QCOMPARE(layout->itemAt(0)->widget(), b);
    placeInOrder(layout, {c, b});
    // placeInOrder leaves exactly the given widgets in the given order, without adding a widget
    // twice when reordering.
    QCOMPARE(layout->count(), 2);
    QCOMPARE(layout->itemAt(0)->widget(), c);
    QCOMPARE(layout->itemAt(1)->widget(), b);
}

// svgPixmap caches per drawing, colour (alpha included), logical size and pixel ratio. The pixmap
// is size × ratio pixels, so 16 at 2.0 gives 32 × 32.
void ControlTest::iconDrawingsAreSharedPerColourSizeAndRatio()
{
    const QString body = QStringLiteral(R"(<rect width="24" height="24" fill="currentColor"/>)");
    const QPixmap first = svgPixmap(body, Qt::red, 16, 1.0);
    QCOMPARE(svgPixmap(body, Qt::red, 16, 1.0).cacheKey(), first.cacheKey());
    QVERIFY(svgPixmap(body, Qt::blue, 16, 1.0).cacheKey() != first.cacheKey());
    QVERIFY(svgPixmap(body, QColor(255, 0, 0, 128), 16, 1.0).cacheKey() != first.cacheKey());
    QVERIFY(svgPixmap(body, Qt::red, 18, 1.0).cacheKey() != first.cacheKey());
    const QPixmap sharp = svgPixmap(body, Qt::red, 16, 2.0);
    QVERIFY(sharp.cacheKey() != first.cacheKey());
    QCOMPARE(sharp.size(), QSize(32, 32));
    QCOMPARE(sharp.devicePixelRatio(), 2.0);
    // The drawing is in the colour asked for.
    QCOMPARE(first.toImage().pixelColor(8, 12).red(), 255);
    QCOMPARE(svgPixmap(body, Qt::blue, 16, 1.0).toImage().pixelColor(8, 12).blue(), 255);
}

// The remembered height is always the one Qt's label measures, through changes of text, width,
// font and style.
void ControlTest::wrappedLabelsKnowTheirHeightUntilSomethingChanges()
{
    const QString words = QStringLiteral("Shows the prediction fan of every indicator that draws one on the chart");
    widgets::WrappedLabel label;
    QLabel reference;
    reference.setWordWrap(true);
    // The widths repeat, so a height remembered for one width is asked for again after other
    // widths.
    const auto same = [&] {
        for (const int width : {80, 200, 80, 640, 200}) {
            if (label.heightForWidth(width) != reference.heightForWidth(width))
                return false;
        }
        return true;
    };
    label.setText(words);
    reference.setText(words);
    QVERIFY(same());
    QVERIFY(label.heightForWidth(80) > label.heightForWidth(640)); // it does wrap
    label.setText(words + words);
    reference.setText(words + words);
    QVERIFY(same());
    QFont larger = label.font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    label.setFont(larger);
    reference.setFont(larger);
    QVERIFY(same());
    const QString padded = QStringLiteral("QLabel { padding: 12px; }");
    label.setStyleSheet(padded);
    reference.setStyleSheet(padded);
    QVERIFY(same());
    label.setContentsMargins(10, 20, 10, 20);
    reference.setContentsMargins(10, 20, 10, 20);
    QVERIFY(same());
}

// Returns QTest::qExec's result, which the widgets main adds up.
int runControlTests(int argc, char** argv)
{
    ControlTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_controls.moc"
