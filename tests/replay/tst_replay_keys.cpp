// Left and Right step the replay unless the focused control owns the arrow keys.

#include "ReplayTests.h"
#include "ui/chart/replay/ReplayBar.h"
#include "ui/chart/replay/ReplayController.h"
#include "ui/chart/replay/ReplayKeys.h"
#include "ui/chart/replay/ReplayTimeline.h"
#include "ui/core/ManualTimers.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace talvo;
using namespace talvo::replay;

class ReplayKeysTest final : public QObject {
    Q_OBJECT
private slots:
    // Each row names the widget given focus and whether that widget keeps the arrow keys instead
    // of the replay.
    void focusExclusions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("owns");
        QTest::newRow("button") << "button" << false;
        QTest::newRow("plain widget") << "widget" << false;
        QTest::newRow("timeline slider") << "timeline" << false;
        QTest::newRow("text field") << "line" << true;
        QTest::newRow("drop-down") << "combo" << true;
        QTest::newRow("list viewport") << "list" << true;
        QTest::newRow("tab bar") << "tabs" << true;
        QTest::newRow("other slider") << "slider" << true;
        QTest::newRow("button in a dialog") << "dialog" << true;
    }
    void focusExclusions()
    {
        QFETCH(QString, kind);
        QFETCH(bool, owns);
        // The root owns the timeline slider, a dialog and a list. Only the slider passed as the
        // timeline is exempt, so a second slider still keeps the arrows. A button inside the
        // dialog keeps them too, although a plain button does not.
        QWidget root;
        auto* timeline = new QSlider(&root);
        QDialog dialog(&root);
        // Focus on the list's viewport, not on the list itself, must still count as the list.
        QListWidget list(&root);
        QWidget* focus = nullptr;
        if (kind == QLatin1String("button"))
            focus = new QPushButton(&root);
        else if (kind == QLatin1String("widget"))
            focus = new QWidget(&root);
        else if (kind == QLatin1String("timeline"))
            focus = timeline;
        else if (kind == QLatin1String("line"))
            focus = new QLineEdit(&root);
        else if (kind == QLatin1String("combo"))
            focus = new QComboBox(&root);
        else if (kind == QLatin1String("list"))
            focus = list.viewport();
        else if (kind == QLatin1String("tabs"))
            focus = new QTabBar(&root);
        else if (kind == QLatin1String("slider"))
            focus = new QSlider(&root);
        else
            focus = new QPushButton(&dialog);
        QCOMPARE(focusOwnsArrowKeys(focus, timeline), owns);
    }

    // Through the application: Shift+Left steps 10 candles, the key's auto-repeat is swallowed,
    // Ctrl+Left and a focused text field are left alone.
    void keysThroughTheApplication()
    {
        // With M1 each candle is 60,000 ms, so Shift+Left, a ten-candle step, moves the minute to
        // live minus 600,000.
        core::ManualTimers timers(1'760'000'040'000);
        const ReplayContext context{true, market::TimeFrame::M1, 0, std::nullopt, std::nullopt};
        ReplayController controller(timers, [&context] { return context; });
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* button = new QPushButton(QStringLiteral("x"), &window);
        auto* field = new QLineEdit(&window);
        layout->addWidget(button);
        layout->addWidget(field);
        // ReplayKeys takes the controller and the window; the presses below reach it through the
        // application's normal key delivery.
        ReplayKeys keys(controller, &window);
        window.show();
        // The key events take the real path only once the window is active; the test fails if the
        // window never becomes active.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        button->setFocus();
        // No time is advanced, so this value stays the live reference for every comparison below.
        const qint64 live = timers.nowMs();

        QTest::keyPress(button, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(controller.minute().value_or(0), live - 10 * 60'000);
        QTest::keyPress(button, Qt::Key_Left, Qt::ShiftModifier, -1); // delivered as a new press
        QCOMPARE(controller.minute().value_or(0), live - 20 * 60'000);
        // The last constructor argument marks this press as an auto-repeat. The minute stays 20
        // candles back, so repeats do not step.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(button, &repeat);
        QCOMPARE(controller.minute().value_or(0), live - 20 * 60'000);
        // Releasing the key ends any hold that the presses started.
        QTest::keyRelease(button, Qt::Key_Left);
        QVERIFY(!controller.holding());

        // Ctrl+Left leaves the minute where it was.
        QTest::keyClick(button, Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(controller.minute().value_or(0), live - 20 * 60'000);
        field->setFocus();
        // With the text field focused, the arrow goes to the field and the replay does not move.
        QTest::keyClick(field, Qt::Key_Left);
        QCOMPARE(controller.minute().value_or(0), live - 20 * 60'000);
    }

    // Dragging seeks forced (so the end does not end the replay); the release settles unforced,
    // to now when the handle was at the end. The keyboard seeks unforced at once.
    void timelineScrub()
    {
        // The slider counts periods from earliest. With a 60,000 ms period and the replay at
        // earliest plus 10 minutes, its value is 10, and 100 stands for lastPosition.
        ReplayTimeline timeline;
        ReplayLimits limits;
        limits.earliest = 1'000'000'000'000;
        limits.liveMinute = limits.earliest + 100 * 60'000;
        limits.lastPosition = limits.earliest + 100 * 60'000;
        timeline.setRange(limits, 60'000, limits.earliest + 10 * 60'000);
        QCOMPARE(timeline.slider()->value(), 10);
        QSignalSpy seeks(&timeline, &ReplayTimeline::seekRequested);
        QSignalSpy toNow(&timeline, &ReplayTimeline::seekToNowRequested);

        // Emitting sliderPressed by hand marks the handle as grabbed, so the next value change is
        // treated as a drag and seeks forced.
        emit timeline.slider()->sliderPressed();
        timeline.slider()->setValue(100);
        QCOMPARE(seeks.count(), 1);
        QCOMPARE(seeks.last().at(0).toLongLong(), limits.lastPosition);
        QCOMPARE(seeks.last().at(1).toBool(), true);
        timeline.setRange(limits, 60'000, std::nullopt); // a report while held leaves the handle alone
        QCOMPARE(timeline.slider()->value(), 100);
        // Released at the end, the timeline asks for now instead of seeking to lastPosition, and
        // it is no longer grabbed.
        timeline.pointerReleased();
        QCOMPARE(toNow.count(), 1);
        QVERIFY(!timeline.grabbed());

        // Without a press, the same kind of value change counts as keyboard input and seeks
        // earliest + 40 × 60,000, unforced.
        timeline.slider()->setValue(40); // the keyboard
        QCOMPARE(seeks.last().at(0).toLongLong(), limits.earliest + 40 * 60'000);
        QCOMPARE(seeks.last().at(1).toBool(), false);
        timeline.pointerReleased(); // not held: nothing
        QCOMPARE(seeks.count(), 2);
    }

    // A pointer press on a step button holds; its click does not step again. A keyboard click steps.
    void stepButtonsHoldWithThePointer()
    {
        ReplayBar bar;
        ReplayBarState state;
        // Allowed and with a minute set, the bar is in a replay, so its step buttons act.
        state.allowed = true;
        state.minute = 1'000'000'000'000;
        bar.setState(state);
        QSignalSpy holds(&bar, &ReplayBar::holdRequested);
        QSignalSpy steps(&bar, &ReplayBar::stepRequested);
        // A full mouse press and release gives one holdRequested with direction -1 and no
        // stepRequested.
        QTest::mouseClick(bar.backButton(), Qt::LeftButton);
        QCOMPARE(holds.count(), 1);
        QCOMPARE(holds.last().at(0).toInt(), -1);
        QCOMPARE(steps.count(), 0);
        // click() without a pointer press emits stepRequested with direction 1.
        bar.forwardButton()->click(); // as the keyboard's space does
        QCOMPARE(steps.count(), 1);
        QCOMPARE(steps.last().at(0).toInt(), 1);
    }
};

// Returns the qExec result for the shared main to add up.
int runReplayKeysTests(int argc, char** argv)
{
    ReplayKeysTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_replay_keys.moc"
