#pragma once
// The account page (/account and /account/<tab>): the heading, the tab row and the active tab,
// at most 880 px wide. A tab is built when shown and dropped, with its data, when left; an
// unknown tab id shows the row with no tab active and nothing under it.

#include "ui/account/AccountTabs.h"
#include "ui/frame/Page.h"

#include <QPointer>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace talvo::indicators {
class UserStores;
}

namespace talvo::account {

class AccountPage final : public frame::Page {
    Q_OBJECT
public:
    static constexpr int kMaxContentWidthPx = 880;

    AccountPage(frame::FrameServices& services, indicators::UserStores& stores, const frame::RouteMatch& match,
                QWidget* parent = nullptr);

    QWidget* topBarContent() override { return m_topTitle; }
    void routeChanged(const frame::RouteMatch& match, const frame::Location& location) override;

    std::optional<AccountTab> currentTab() const { return m_tab; }
    QWidget* tabContent() const { return m_content; }
    QPushButton* tabButton(AccountTab tab) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void showTab(std::optional<AccountTab> tab);
    QWidget* makeTab(AccountTab tab);
    void restyle();

    frame::FrameServices& m_services;
    indicators::UserStores& m_stores;
    std::optional<AccountTab> m_tab;
    bool m_shown = false;
    QLabel* m_topTitle;
    QList<QPushButton*> m_tabButtons;
    QVBoxLayout* m_tabHost;
    QPointer<QWidget> m_content;
};

} // namespace talvo::account
