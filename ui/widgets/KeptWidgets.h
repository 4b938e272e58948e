#pragma once
// The widgets of a view that is filled again and again (legend blocks, panel groups and rows),
// kept by what they show. Each filling takes the widgets it needs by key, making only the missing
// ones, and the sweep at its end drops the rest: an unchanged view keeps every widget, a changed
// one makes or drops only the difference, and texts, colours and values are set on the kept ones.

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <utility>

class QBoxLayout;
class QLabel;

namespace talvo::widgets {

class KeptWidgets final {
public:
    // The widget kept under `key`, else the one `make` returns (shown, and kept from now on). A key
    // always names widgets of one type.
    template <class Make> auto take(const QString& key, Make&& make)
    {
        using Widget = std::remove_pointer_t<decltype(make())>;
        Kept& kept = m_kept[key];
        if (!kept.widget) {
            Widget* made = std::forward<Make>(make)();
            made->show(); // into a view that may be on screen already
            kept.widget = made;
            m_changed = true;
        }
        kept.taken = true;
        return static_cast<Widget*>(kept.widget.data());
    }

    // Drops every widget not taken since the last sweep: hidden at once (so it takes no room in its
    // layout), deleted once control is back in the event loop (it may be inside its own signal).
    // True when a widget was made or dropped since the last sweep.
    bool sweep();
    // The widgets kept now.
    int size() const { return int(m_kept.size()); }

private:
    struct Kept final {
        QPointer<QWidget> widget;
        bool taken = false;
    };
    std::map<QString, Kept> m_kept;
    bool m_changed = false;
};

// Takes `widget` out of its view for good: hidden and unparented now (no lookup finds it any more),
// deleted once control is back in the event loop, as it may be inside its own signal.
void discardWidget(QWidget* widget);

// Lays `widgets` out in `layout` in this order (the layout's other items go).
void placeInOrder(QBoxLayout* layout, const QList<QWidget*>& widgets);

// Bringing a kept widget up to date: only a value that differs is set, so a filling that changes
// nothing sends no change events (relayouts, tool tips, accessibility).
// The label's text; true when it changed.
bool showText(QLabel* label, const QString& text);
// The tool tip, and the accessible name with the same words.
void describe(QWidget* widget, const QString& text);

} // namespace talvo::widgets
