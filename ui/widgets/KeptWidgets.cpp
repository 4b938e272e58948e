#include "ui/widgets/KeptWidgets.h"

#include <QBoxLayout>
#include <QLabel>

namespace talvo::widgets {

bool KeptWidgets::sweep()
{
    for (auto it = m_kept.begin(); it != m_kept.end();) {
        if (it->second.taken && it->second.widget) {
            it->second.taken = false;
            ++it;
            continue;
        }
        if (QWidget* widget = it->second.widget) {
            // Not unparented: Qt walks the window's whole focus chain for that, and a switch drops a
            // dozen items. Hidden, it takes no room and gets no input until it is deleted.
            widget->hide();
            widget->deleteLater();
            m_changed = true;
        }
        it = m_kept.erase(it);
    }
    return std::exchange(m_changed, false);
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
