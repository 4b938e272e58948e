#pragma once
// The interface's root: builds the process-wide services in start-up order (locale, theme,
// toasts, session and its followers, routes) and shows, for each location, a standalone page,
// a guarded page inside the shell, or the guard's waiting card.

#include "ui/frame/FrameServices.h"
#include "ui/frame/Page.h"
#include "ui/frame/Shell.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace talvo::core {
class SecretStore;
}
namespace talvo::net {
class HttpTransport;
class LocaleFollower;
class RateLimitGate;
class SharedVesperStatus;
class TokenRenewal;
} // namespace talvo::net

namespace talvo::frame {

class BuildPoller;

struct AppFrameConfig final {
    core::Timers& timers;
    core::LocalStore& store;
    core::NetworkStatus& network;
    net::HttpTransport& transport;
    net::BuildKind build = net::BuildKind::Desktop;
    QStringList allowedHosts;
    QString baseUrl;
    // Development builds only: sign in as this seeded user of the substitute service at start.
    QString devSignInEmail;
    // The platform's credential store for the session token; none keeps it in `store`.
    core::SecretStore* secrets = nullptr;
};

class AppFrame final : public QWidget {
    Q_OBJECT
public:
    explicit AppFrame(AppFrameConfig config, QWidget* parent = nullptr);
    ~AppFrame() override;

    // Registers the screen of a route name ("chart", "login", …).
    void addPage(const QString& routeName, PageFactory factory);
    // Builds the session and shows the first location.
    void start(const QString& initialLocation = QStringLiteral("/"));

    FrameServices& services() { return *m_services; }
    Shell* shell() const { return m_shell; }
    Page* currentPage() const { return m_page; }

signals:
    // The server changed: the host builds the interface anew.
    void reloadRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Development builds may first sign in as a seeded user; then the session loads.
    void startSession();
    void render();
    void showPage(const RouteMatch& match, const Location& location);
    void showGuardCard();
    void setView(QWidget* view);
    void restyle();
    Page* makePage(const RouteMatch& match, const Location& location);

    AppFrameConfig m_config;
    std::unique_ptr<core::AppEvents> m_events;
    std::unique_ptr<net::RateLimitGate> m_gate;
    std::unique_ptr<net::ServiceClient> m_client;
    std::unique_ptr<net::TokenRenewal> m_renewal;
    std::unique_ptr<net::Session> m_session;
    std::unique_ptr<net::SharedVesperStatus> m_vesper;
    std::unique_ptr<net::RateLimitCountdown> m_countdown;
    std::unique_ptr<widgets::ThemeManager> m_theme;
    std::unique_ptr<widgets::Toasts> m_toasts;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<ExternalLinks> m_links;
    std::unique_ptr<FileSaver> m_files;
    std::unique_ptr<StatusSlot> m_statusSlot;
    std::unique_ptr<net::LocaleFollower> m_localeFollower;
    std::unique_ptr<BuildPoller> m_poller;
    std::unique_ptr<FrameServices> m_services;
    QHash<QString, PageFactory> m_factories;

    QPointer<QWidget> m_view;
    QPointer<Shell> m_shell;
    QPointer<Page> m_page;
    QString m_pageName;
    bool m_rendering = false;
    bool m_started = false;
};

} // namespace talvo::frame
