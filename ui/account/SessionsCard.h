#pragma once
// The sessions card: where the account is signed in, this session's token times, a table of all
// sessions with sign-out per row (this device's row signs out here and goes to sign-in, another
// row is removed without reloading) and "Sign out everywhere" after a confirmation.

#include "ui/account/SessionRows.h"

#include <QFrame>
#include <QPointer>

#include <memory>

class QGridLayout;
class QPushButton;
class QVBoxLayout;

namespace talvo::frame {
struct FrameServices;
}
namespace talvo::net {
class ResourceLoader;
}
namespace talvo::widgets {
class ConfirmDialog;
class PageState;
} // namespace talvo::widgets

namespace talvo::account {

class SessionsCard final : public QFrame {
    Q_OBJECT
public:
    SessionsCard(frame::FrameServices& services, QWidget* parent = nullptr);

    void signOut(const QString& sid);
    widgets::ConfirmDialog* askToSignOutEverywhere();

    const QList<SessionRow>& rows() const { return m_rows; }
    net::ResourceLoader* loader() const { return m_loader; }
    widgets::PageState* state() const { return m_state; }
    // The row's "Sign out" button, or none.
    QPushButton* signOutButton(const QString& sid) const;
    QPushButton* signOutEverywhereButton() const { return m_signOutAll; }
    bool signingOut() const { return m_signingOut; }

private:
    void render();
    QWidget* makeThisSession(const SessionRow& row, QWidget* parent);
    QWidget* makeTable(QWidget* parent);
    void setSigningOut(bool busy);

    frame::FrameServices& m_services;
    net::ResourceLoader* m_loader;
    widgets::PageState* m_state;
    QPushButton* m_signOutAll;
    QWidget* m_content;
    QVBoxLayout* m_contentLayout;
    QList<SessionRow> m_rows;
    QList<QPushButton*> m_rowButtons;
    bool m_signingOut = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::account
