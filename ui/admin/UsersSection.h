#pragma once
// The console's users list (GET /admin/users): a search that takes effect 300 ms after the last
// keystroke, five selectors (role, blocked, plan, sort, order), the page of 50 behind a cursor
// pager (a new search or filter empties the cursor stack), the row actions (block with a
// confirmation, unblock, create a Stripe customer, the limits and manual subscription dialogs),
// and the plans card under it. With a user id in the route the section is that user's detail.

#include "ui/admin/AdminPager.h"
#include "ui/admin/UsersRecords.h"
#include "ui/admin/UsersRules.h"
#include "ui/core/Timers.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;

namespace talvo::frame {
struct FrameServices;
}
namespace talvo::net {
class ResourceLoader;
}
namespace talvo::widgets {
class ErrorBox;
class PageState;
} // namespace talvo::widgets

namespace talvo::admin {

class UsersPlansCard;

// The list, or the detail of `userId` when it is not empty.
QWidget* makeUsersSection(frame::FrameServices& services, const QString& userId, QWidget* parent);

class UsersSection final : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kSearchDelayMs = 300;
    static constexpr int kSearchWidthPx = 320;
    static constexpr int kSkeletonLines = 5;

    explicit UsersSection(frame::FrameServices& services, QWidget* parent = nullptr);
    ~UsersSection() override;

    UsersFilters filters() const { return m_applied; }
    const CursorStack& cursors() const { return m_cursors; }
    const QList<UserRow>& users() const { return m_page.users; }
    QLineEdit* searchField() const { return m_search; }
    QComboBox* roleBox() const { return m_role; }
    QComboBox* blockedBox() const { return m_blocked; }
    QComboBox* planBox() const { return m_plan; }
    QComboBox* sortBox() const { return m_sort; }
    QComboBox* orderBox() const { return m_order; }
    widgets::PageState* state() const { return m_state; }
    Pager* pager() const { return m_pager; }
    net::ResourceLoader* plansLoader() const { return m_plans; }
    // Reloads the page shown.
    void reload() { fetch(); }

private:
    void searchEdited();
    void applyFilters();
    void fetch();
    void render();
    void refreshHead();
    void refreshPlanChoices();
    void askToBlock(const UserRow& user);
    void unblock(const UserRow& user);
    void createStripeCustomer(const UserRow& user);

    frame::FrameServices& m_services;
    net::ResourceLoader* m_plans;
    QLabel* m_total;
    QLineEdit* m_search;
    QComboBox* m_role;
    QComboBox* m_blocked;
    QComboBox* m_plan;
    QComboBox* m_sort;
    QComboBox* m_order;
    widgets::PageState* m_state;
    widgets::ErrorBox* m_pageError;
    PageRequests m_requests;
    Pager* m_pager;
    CursorStack m_cursors;
    UsersFilters m_applied;
    UsersPage m_page;
    QString m_creatingId;
    core::TimerId m_debounce = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::admin
