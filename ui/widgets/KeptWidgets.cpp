#include "ui/widgets/KeptWidgets.h"

#include <QBoxLayout>

namespace talvo::widgets {

bool KeptWidgets::sweep()
{
    for (auto it = m_kept.begin(); it != m_kept.end();) {
        if (it->second.taken && it->second.widget) {
            it->second.taken = false;
            ++it;
            continue;
        }
        if (it->second.widget) {
            discardWidget(it->second.widget);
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

} // namespace talvo::widgets
