/*
 * Bundles the HTTP server, the router, the account store and every route group of the service into
 * one QObject. Each route group is built from references to the shared members declared above it.
 * listen() binds the server, and answer() receives each request together with its responder.
 */
#pragma once
// The substitute service: an in-memory stand-in for the TALVO service under /api/v1,
// listening on loopback only.

#include "devservice/AccountRoutes.h"
#include "devservice/Accounts.h"
#include "devservice/AdminMarketRoutes.h"
#include "devservice/AdminRoutes.h"
#include "devservice/AdminUserRoutes.h"
#include "devservice/BillingRoutes.h"
#include "devservice/DevMailbox.h"
#include "devservice/DevRouter.h"
#include "devservice/DeveloperRoutes.h"
#include "devservice/FaultInjector.h"
#include "devservice/SignIn.h"
#include "devservice/TelegramRoutes.h"
#include "devservice/UserSettingsRoutes.h"
#include "devservice/VesperRoutes.h"

#include <QHttpServer>
#include <QObject>

#include <memory>

namespace talvo::devservice {

class AdminIndicatorRoutes;
class ExportRoutes;

class DevService final : public QObject {
    Q_OBJECT
public:
    explicit DevService(QObject* parent = nullptr);
    // Declared here and defined out of line, so the unique_ptr members can destroy
    // AdminIndicatorRoutes and ExportRoutes, which this header only forward-declares.
    ~DevService() override;

    // Listens on 127.0.0.1; port 0 picks a free one. Returns the port, or 0 on failure.
    quint16 listen(quint16 port);

    DevRouter& router() { return m_router; }
    Accounts& accounts() { return m_accounts; }

private:
    void answer(const QHttpServerRequest& request, QHttpServerResponder&& responder);

    QHttpServer m_server;
    DevRouter m_router;
    Accounts m_accounts;
    // Members are built in declaration order. Each route group that takes m_accounts, m_mailbox or
    // m_signIn by reference must stay below them. Moving one above what it is built from hands it
    // an unconstructed object.
    AdminRoutes m_admin{m_accounts};
    UserSettingsRoutes m_userSettings{m_accounts};
    FaultInjector m_faults;
    DevMailbox m_mailbox;
    SignIn m_signIn{m_accounts, m_mailbox};
    AccountRoutes m_accountRoutes{m_accounts, m_signIn};
    DeveloperRoutes m_developer{m_accounts, m_signIn};
    std::unique_ptr<ExportRoutes> m_exports;
    std::unique_ptr<AdminMarketRoutes> m_adminMarket;
    BillingRoutes m_billing{m_accounts};
    VesperRoutes m_vesper{m_accounts};
    TelegramRoutes m_telegram{m_accounts};
    std::unique_ptr<AdminIndicatorRoutes> m_indicatorAdmin;
    // Last because it takes references to the admin routes, sign-in, the developer key store and
    // the Vesper routes.
    AdminUserRoutes m_adminUsers{m_accounts, m_admin, m_signIn, m_developer.keys(), m_vesper};
};

} // namespace talvo::devservice
