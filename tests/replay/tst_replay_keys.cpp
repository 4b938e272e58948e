// Left and Right step the replay unless the focused control owns the arrow keys.

#include "ReplayTests.h"
#include "ui/chart/replay/ReplayController.h"
#include "ui/chart/replay/ReplayKeys.h"
#include "ui/core/ManualTimers.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

using namespace talvo;
using namespace talvo::replay;

class ReplayKeysTest final : public QObject {
    Q_OBJECT
private slots:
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
        QWidget root;
        auto* timeline = new QSlider(&root);
        QDialog dialog(&root);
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
        core::ManualTimers timers(1'760'000'040'000);
        const ReplayContext context{true, market::TimeFrame::M1, 0, std::nullopt, std::nullopt};
        ReplayController controller(timers, [&context] { return context; });
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* button = new QPushButton(QStringLiteral("x"), &window);
        auto* field = new QLineEdit(&window);
        layout->addWidget(button);
        layout->addWidget(field);
        ReplayKeys keys(controller, &window);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        button->setFocus();
        const qint64 live = timers.nowMs();

        QTest::keyPress(button, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(controller.minute().value_or(0), live - 10 * 60'000);
        QTest::keyPress(button, Qt::Key_Left, Qt::ShiftModifier, -1); // delivered as a new press
        QCOMPARE(controller.minute().value_or(0), live - 20 * 60'000);
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(button, &repeat);
        QCOMPARE(controller.minute().value_or(0), live - 20 * 60'000);
        QTest::keyRelease(button, Qt::Key_Left);
        QVERIFY(!controller.holding());

        QTest::keyClick(button, Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(controller.minute().value_or(0), live - 20 * 60'000);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Left);
        QCOMPARE(controller.minute().value_or(0), live - 20 * 60'000);
    }
};

int runReplayKeysTests(int argc, char** argv)
{
    ReplayKeysTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_replay_keys.moc"
