#pragma once
// The navigation rail: Chart, Account, API (and Admin for administrators), collapsed to 56 px
// with labels under the icons or expanded to 200 px, remembered in `talvo.nav.open`.

#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace talvo::frame {

struct FrameServices;

class NavRail final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCollapsedPx = 56;
    static constexpr int kExpandedPx = 200;

    explicit NavRail(FrameServices& services, QWidget* parent = nullptr);

    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    // Rebuilds the entries (the admin entry follows the user's role) and marks the active one; the
    // replaced entries are deleted on a later turn of the event loop.
    void refresh();
    QStringList entryTargets() const;

private:
    struct Entry {
        QString target;
        QString labelKey;
        QString icon;
    };
    QList<Entry> entries() const;

    FrameServices& m_services;
    bool m_expanded = false;
    QVBoxLayout* m_entriesLayout;
    QList<QToolButton*> m_buttons;
    QToolButton* m_toggle;
};

} // namespace talvo::frame
