/*
 * Decides whether the focused widget takes typed text, and wires "/" to open the instrument picker
 * when it does not. The shortcut belongs to the scope with window context, so it fires from
 * anywhere in that window. The check runs at the moment of the key press, against the
 * application's current focus widget.
 */
#include "ui/chart/top/SlashKey.h"

#include "ui/chart/top/InstrumentPicker.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>

namespace talvo::top {

bool focusTakesText(const QWidget* focus)
{
    if (!focus)
        return false;
    if (qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QComboBox*>(focus) ||
        qobject_cast<const QAbstractSpinBox*>(focus))
        return true;
    if (const auto* area = qobject_cast<const QTextEdit*>(focus))
        return !area->isReadOnly();
    if (const auto* area = qobject_cast<const QPlainTextEdit*>(focus))
        return !area->isReadOnly();
    // Any other widget that asks for typed input counts as an editable region.
    return focus->testAttribute(Qt::WA_InputMethodEnabled);
}

void openPickerOnSlash(QWidget* scope, InstrumentPicker* picker)
{
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Slash), scope);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, picker, [picker] {
        if (!focusTakesText(QApplication::focusWidget()) && picker->isVisible())
            picker->open();
    });
}

} // namespace talvo::top
