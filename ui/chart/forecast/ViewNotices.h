#pragma once
// What either view shows in place of its cards: the locked notice of a plan without the view's
// access (with the plan and "Compare plans"), the empty notice when no prediction indicator is
// shown, or the content.

#include "ui/widgets/LiveText.h"

#include <QStackedWidget>

#include <optional>

namespace talvo::widgets {
class LockedBox;
class StateBox;
} // namespace talvo::widgets

namespace talvo::forecast {

enum class ViewScreen { Locked, Empty, Content };

class ViewNotices final : public QStackedWidget {
    Q_OBJECT
public:
    // `content` is taken over as a child.
    ViewNotices(widgets::TextSource lockedTitle, widgets::TextSource lockedText, QWidget* content,
                QWidget* parent = nullptr);

    void showScreen(ViewScreen screen, const std::optional<QString>& plan = std::nullopt);
    ViewScreen screen() const { return m_screen; }
    widgets::LockedBox* lockedBox() const { return m_locked; }
    widgets::StateBox* emptyBox() const { return m_empty; }

signals:
    void comparePlansRequested();

private:
    widgets::LockedBox* m_locked;
    widgets::StateBox* m_empty;
    QWidget* m_lockedHolder;
    QWidget* m_emptyHolder;
    QWidget* m_content;
    ViewScreen m_screen = ViewScreen::Content;
};

} // namespace talvo::forecast
