/*
 * Moves keyboard focus with the arrow keys among widgets that were registered through an event
 * filter. Each registered widget carries a dynamic property: rows get panelRow = true, chips get
 * panelChipGroup set to their group name. On a key press, move collects every visible, enabled
 * widget under the root with the same property value, sorts them by on-screen position and focuses
 * the neighbour. The reveal callback then brings that neighbour into view.
 */
#include "ui/chart/panel/ArrowNavigation.h"

#include <QKeyEvent>

#include <algorithm>

namespace talvo::panel {

namespace {
constexpr const char* kRowProperty = "panelRow";
constexpr const char* kChipProperty = "panelChipGroup";
} // namespace

ArrowNavigation::ArrowNavigation(QWidget* root, std::function<void(QWidget*)> reveal, QObject* parent)
    : QObject(parent)
    , m_root(root)
    , m_reveal(std::move(reveal))
{
}

void ArrowNavigation::addRow(QWidget* widget)
{
    widget->setProperty(kRowProperty, true);
    widget->installEventFilter(this);
}

void ArrowNavigation::addChip(QWidget* widget, const QString& group)
{
    widget->setProperty(kChipProperty, group);
    widget->installEventFilter(this);
}

bool ArrowNavigation::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || event->type() != QEvent::KeyPress || !m_root)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Any modifier other than the keypad flag leaves the key to the widget, so Shift+Down and the
    // like keep their usual meaning.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    if (widget->property(kRowProperty).toBool()) {
        if (key->key() == Qt::Key_Down)
            return move(widget, 1, kRowProperty, true);
        if (key->key() == Qt::Key_Up)
            return move(widget, -1, kRowProperty, true);
    }
    // A widget that is both a row and a chip handles Up and Down as a row and Left and Right as a
    // chip.
    if (const QVariant group = widget->property(kChipProperty); group.isValid()) {
        if (key->key() == Qt::Key_Right)
            return move(widget, 1, kChipProperty, group);
        if (key->key() == Qt::Key_Left)
            return move(widget, -1, kChipProperty, group);
    }
    return false;
}

bool ArrowNavigation::move(QWidget* from, int step, const char* property, const QVariant& value)
{
    QList<QWidget*> items;
    // The candidates are found fresh on every key press, so widgets added, hidden or disabled
    // since the last press are taken into account.
    for (QWidget* candidate : m_root->findChildren<QWidget*>()) {
        if (candidate->property(property) == value && candidate->isVisibleTo(m_root) && candidate->isEnabled())
            items << candidate;
    }
    const auto position = [this](QWidget* w) { return w->mapTo(m_root, QPoint(0, 0)); };
    // Widgets are sorted top to bottom, then left to right, using positions mapped to the root.
    // stable_sort keeps the findChildren order for widgets at the same point.
    std::stable_sort(items.begin(), items.end(), [&](QWidget* a, QWidget* b) {
        const QPoint pa = position(a);
        const QPoint pb = position(b);
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    const qsizetype at = items.indexOf(from);
    const qsizetype next = at + step;
    if (at < 0 || next < 0 || next >= items.size())
        return true; // the key is used up at the ends, so the view does not scroll away
    QWidget* target = items[next];
    target->setFocus(Qt::TabFocusReason);
    if (m_reveal)
        m_reveal(target);
    return true;
}

} // namespace talvo::panel
