/*
 * Turns Left and Right arrow presses into step holds on the controller, through an
 * application-wide event filter. Presses count only while the scope widget is visible in the
 * active window, no Alt, Ctrl or Meta modifier is held, and the focus is not in a control or popup
 * that uses the arrows. Auto-repeat presses are swallowed because the controller's hold timer
 * repeats instead. A hold ends when its key is released, on any pointer release or touch end in a
 * widget, when the scope's window deactivates, or when the application becomes inactive.
 */
#include "ui/chart/replay/ReplayKeys.h"

#include "ui/chart/replay/ReplayController.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTextEdit>

namespace talvo::replay {

namespace {

// The replay timeline is itself a slider, but its arrows belong to replay; every other slider
// keeps its own.
bool ownsArrowKeysItself(const QWidget* widget, const QWidget* timeline)
{
    if (qobject_cast<const QAbstractSlider*>(widget))
        return widget != timeline;
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractItemView*>(widget) ||
           qobject_cast<const QTabBar*>(widget) || qobject_cast<const QMenu*>(widget) ||
           qobject_cast<const QMenuBar*>(widget) || qobject_cast<const QRadioButton*>(widget) ||
           qobject_cast<const QDialog*>(widget);
}

bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right;
}

} // namespace

// A null focus owns nothing, so the arrows go to replay.
bool focusOwnsArrowKeys(const QWidget* focus, const QWidget* timeline)
{
    // The focused control or anything around it (a list's viewport, a combo's editor, a dialog).
    for (const QWidget* widget = focus; widget; widget = widget->parentWidget()) {
        if (ownsArrowKeysItself(widget, timeline))
            return true;
        // Anything inside a popup window keeps the arrows.
        if (widget->isWindow() && widget->windowType() == Qt::Popup)
            return true;
    }
    return false;
}

ReplayKeys::ReplayKeys(ReplayController& controller, QWidget* scope, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
    , m_scope(scope)
{
    // The filter on qApp sees events for every object in the application before their targets do.
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            m_controller.endHold();
    });
}

ReplayKeys::~ReplayKeys()
{
    qApp->removeEventFilter(this);
}

bool ReplayKeys::inScope() const
{
    return m_scope->isVisible() && m_scope->window()->isActiveWindow();
}

// Only arrow presses aimed at widgets are considered. Shift is allowed and selects
// kShiftStepCandles per step, e.g. Shift+Left starts a backward hold of that many candles.
bool ReplayKeys::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isArrow(key->key()) || !watched->isWidgetType() || !inScope())
            break;
        const Qt::KeyboardModifiers others =
            key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
        if (others || focusOwnsArrowKeys(QApplication::focusWidget(), m_timeline))
            break;
        if (!key->isAutoRepeat()) {
            const int candles = key->modifiers().testFlag(Qt::ShiftModifier) ? kShiftStepCandles : 1;
            m_controller.startHold(key->key() == Qt::Key_Left ? -1 : 1, candles, key->key());
        }
        // The event is consumed even for auto-repeats, so the focused widget never sees these
        // arrows.
        return true; // the hold repeats, not the key
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isArrow(key->key()) && !key->isAutoRepeat())
            m_controller.keyReleased(key->key());
        break;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        // Only releases delivered to widgets count. Any such release also settles a timeline drag
        // through the optional callback.
        if (watched->isWidgetType()) {
            m_controller.endHold();
            if (m_onPointerRelease)
                m_onPointerRelease();
        }
        break;
    case QEvent::WindowDeactivate:
        if (watched == m_scope->window())
            m_controller.endHold();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace talvo::replay
