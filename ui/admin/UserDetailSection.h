#pragma once
// One user in the console (GET /admin/users/{id}): the profile with the limits in effect, the
// subscriptions, the wallet-token link, the open sessions, the API keys and the account actions.
// Each action asks first, runs its call and reloads the detail; the export is saved as
// "talvo-export-{id}.json". Every card's head links back to the list.

#include "ui/admin/UsersRecords.h"

#include <QWidget>

#include <memory>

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

namespace talvo::admin {

struct AdminCard;

class UserDetailSection final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSkeletonLines = 6;

    UserDetailSection(frame::FrameServices& services, QString userId, QWidget* parent = nullptr);

    net::ResourceLoader* loader() const { return m_loader; }
    const std::optional<UserDetail>& detail() const { return m_detail; }

    widgets::ConfirmDialog* askToEndSession(const account::SessionRow& session);
    widgets::ConfirmDialog* askToEndAllSessions();
    widgets::ConfirmDialog* askToRevokeKey(const developer::ApiKey& key);
    widgets::ConfirmDialog* askToResetAuthenticator();
    widgets::ConfirmDialog* askToExport();
    widgets::ConfirmDialog* askToEndVesperLink();

private:
    void render();
    void clear();
    AdminCard card(const QString& titleKey);
    void addProfileCard(const UserDetail& detail);
    void addSubscriptionsCard(const UserDetail& detail);
    void addVesperCard(const UserDetail& detail, const VesperAdminView& vesper);
    void addSessionsCard(const UserDetail& detail);
    void addKeysCard(const UserDetail& detail);
    void addActionsCard(const UserDetail& detail);
    void openExternal(const QString& url);
    void saveExport(const QJsonValue& value);

    frame::FrameServices& m_services;
    QString m_userId;
    net::ResourceLoader* m_loader;
    QVBoxLayout* m_column;
    std::optional<UserDetail> m_detail;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::admin
