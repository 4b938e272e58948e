#pragma once
// One line of a legend block: its parts (eye, title or toggle, items, room button) side by side
// from the left, then room to spare. The block keeps the parts; the row only lays them out, again
// only when they change, and fades a group that shows nothing.

#include <QList>
#include <QWidget>

class QHBoxLayout;

namespace talvo::legend {

class LegendRow final : public QWidget {
public:
    explicit LegendRow(QWidget* parent);

    // Lays `parts` out in this order, unless they are laid out so already; true when it did.
    bool arrange(const QList<QWidget*>& parts);
    void setFaded(bool faded);

private:
    QHBoxLayout* m_layout;
    QList<QWidget*> m_parts;
};

} // namespace talvo::legend
