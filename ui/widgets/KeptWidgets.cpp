#include "ui/widgets/KeptWidgets.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSet>

namespace talvo::widgets {

bool KeptWidgets::sweep()
{
    QList<QWidget*> dropped;
    QSet<const QWidget*> droppedSet;
    for (auto it = m_kept.begin(); it != m_kept.end();) {
        if (it->second.taken && it->second.widget) {
            it->second.taken = false;
            ++it;
            continue;
        }
        if (it->second.widget) {
            dropped << it->second.widget;
            droppedSet.insert(it->second.widget);
        }
        it = m_kept.erase(it);
    }
    // A widget inside another dropped one goes with it: unparenting is not free in a large window.
    const auto insideDropped = [&droppedSet](const QWidget* widget) {
        for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
            if (droppedSet.contains(up))
                return true;
        }
        return false;
    };
    for (QWidget* widget : std::as_const(dropped)) {
        if (!insideDropped(widget))
            discardWidget(widget);
    }
    return std::exchange(m_changed, false) || !dropped.isEmpty();
}

void discardWidget(QWidget* widget)
{
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

void placeInOrder(QBoxLayout* layout, const QList<QWidget*>& widgets)
{
    while (QLayoutItem* item = layout->takeAt(0))
        delete item; // the item only; its widget stays
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
}

bool showText(QLabel* label, const QString& text)
{
    if (label->text() == text)
        return false;
    label->setText(text);
    return true;
}

void describe(QWidget* widget, const QString& text)
{
    if (widget->toolTip() != text)
        widget->setToolTip(text);
    if (widget->accessibleName() != text)
        widget->setAccessibleName(text);
}

} // namespace talvo::widgets
