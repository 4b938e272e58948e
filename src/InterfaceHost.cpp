/*
 * Owns the long-lived services (timers, settings store, credential store, network status) and
 * builds the interface frame on them in start. Each start deletes the previous frame and makes a
 * fresh HTTP transport for the base URL. It registers the pages and helpers that share one
 * UserStores, puts the frame into the window, starts it, and connects it to deep links. A frame's
 * reloadRequested calls start again, so the interface is rebuilt over the same services while only
 * the transport is replaced. setDeepLinks must come before start for a build to receive links.
 */
#include "src/InterfaceHost.h"

#include "BuildConfig.h"
#include "src/HostDeepLinks.h"
#include "src/KeychainSecretStore.h"
#include "src/MainWindow.h"
#include "src/PendingSaves.h"
#include "ui/account/AccountPage.h"
#include "ui/admin/AdminPage.h"
#include "ui/admin/ThemeColourDrafts.h"
#include "ui/admin/UnsavedColoursGuard.h"
#include "ui/auth/AuthPages.h"
#include "ui/billing/BillingPages.h"
#include "ui/chart/ChartPage.h"
#include "ui/core/LocalStore.h"
#include "ui/core/NetworkStatus.h"
#include "ui/core/QtTimers.h"
#include "ui/core/SecretStore.h"
#include "ui/developer/DeveloperPage.h"
#include "ui/exports/ExportsCard.h"
#include "ui/exports/ExportsPage.h"
#include "ui/frame/AppFrame.h"
#include "ui/frame/DeepLinkListener.h"
#include "ui/frame/FrameServices.h"
#include "ui/indicators/UserStores.h"
#include "ui/linking/VesperNotice.h"
#include "ui/net/Endpoint.h"
#include "ui/net/QtHttpTransport.h"

namespace talvo::host {

InterfaceHost::InterfaceHost(MainWindow& window, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_timers(std::make_unique<core::QtTimers>())
    , m_store(std::make_unique<core::SettingsLocalStore>())
    , m_secrets(std::make_unique<KeychainSecretStore>(
          QStringLiteral("TALVO"), std::make_unique<core::PrivateFileSecretStore>(core::defaultPrivateSecretsPath())))
    , m_network(std::make_unique<core::QtNetworkStatus>())
{
}

InterfaceHost::~InterfaceHost()
{
    // The frame's children hold references to the service members, and those members are destroyed
    // only after this body runs. Deleting the frame first keeps the references valid while it is
    // torn down. The window's QPointer to the frame becomes null, so the frame is not deleted
    // twice.
    delete m_frame; // before the services it uses
}

void InterfaceHost::start(const QString& location)
{
    // Deleting the frame also deletes everything parented to it: the user stores, pending saves,
    // drafts, guard and listener.
    delete m_frame;
    m_frame = nullptr;

    // The service endpoint is fixed once per build of the interface.
    const QStringList allowedHosts = net::parseAllowedHosts(QString::fromLatin1(build::kAllowedOrigins));
    // Worked out again on every start from the allowed hosts and from what storedAllowedHost finds
    // in the settings store.
    const QString baseUrl =
        net::chooseBaseUrl(net::BuildKind::Desktop, allowedHosts, net::storedAllowedHost(*m_store, allowedHosts));
    // The previous interface's transport goes here: its keep-alive requests may still finish.
    m_transport = std::make_unique<net::QtHttpTransport>(baseUrl, *m_timers);

    // The config hands the frame references to the services, so each of them must outlive the
    // frame. TALVO_DEV_EMAIL is passed through as is and is empty when unset.
    frame::AppFrameConfig config{*m_timers,
                                 *m_store,
                                 *m_network,
                                 *m_transport,
                                 net::BuildKind::Desktop,
                                 allowedHosts,
                                 baseUrl,
                                 qEnvironmentVariable("TALVO_DEV_EMAIL"),
                                 m_secrets.get()};
    m_frame = new frame::AppFrame(std::move(config));
    // A reload always comes back at "/", because start is called with its default location.
    connect(m_frame, &frame::AppFrame::reloadRequested, this, [this] { start(); });
    // The signed-in user's settings live as long as this interface; unsaved ones are sent on hide and quit.
    frame::FrameServices& services = m_frame->services();
    // Parented to the frame, so each build gets new user stores. The page factories capture the
    // raw pointer, which stays valid for as long as the frame lives.
    auto* stores =
        new indicators::UserStores(services.client, services.timers, services.store, services.session, m_frame);
    // Also parented to the frame. It watches the window for hide and the application for quit, so
    // each build has exactly one of these.
    new PendingSaves(*stores, *m_transport, m_window, m_frame);
    // The end of a wallet token's access is announced over whatever page is shown.
    new linking::VesperNoticeHost(services, m_frame, m_frame);
    // Each factory receives the route match and the location; the chart page uses the location,
    // and the account page uses the match.
    m_frame->addPage(QStringLiteral("chart"), [stores](frame::FrameServices& services, const frame::RouteMatch&,
                                                       const frame::Location& location) {
        return new chart::ChartPage(services, *stores, location);
    });
    m_frame->addPage(QStringLiteral("account"),
                     [stores](frame::FrameServices& services, const frame::RouteMatch& match, const frame::Location&) {
                         return new account::AccountPage(services, *stores, match);
                     });
    // The data exports card closes the developer page's "Usage and export" tab.
    m_frame->addPage(QStringLiteral("developer"), [](frame::FrameServices& services, const frame::RouteMatch&,
                                                     const frame::Location&) {
        // The developer page receives a factory instead of a card, so the page chooses when the
        // exports card is made and which parent it gets.
        return new developer::DeveloperPage(services, [](frame::FrameServices& services, QWidget* parent) -> QWidget* {
            return new exports::ExportsCard(services, parent);
        });
    });
    m_frame->addPage(QStringLiteral("exports"),
                     [](frame::FrameServices& services, const frame::RouteMatch&, const frame::Location&) {
                         return new exports::ExportsPage(services);
                     });
    // An administrator's unsaved theme colours outlive the console page, not the signed-in user.
    auto* drafts = new admin::ThemeColourDrafts(services.session, m_frame);
    admin::addAdminPage(*m_frame, admin::AdminDeps{*stores, *drafts});
    new admin::UnsavedColoursGuard(*drafts, m_window, m_frame);
    auth::addAuthPages(*m_frame);
    billing::addBillingPages(*m_frame);
    // setContent deletes any content the window still holds, then adds the frame to the window's
    // layout.
    m_window.setContent(m_frame);
    // Emitted before the frame starts, so a listener can attach to it before the first page is
    // shown.
    emit started(m_frame);
    m_frame->start(location);
    listenToDeepLinks();
}

void InterfaceHost::listenToDeepLinks()
{
    // Without setDeepLinks, no build listens for links.
    if (!m_deepLinks)
        return;
    // Parented to the frame, so each build has its own listener, and it is deleted with that
    // build.
    auto* listener = new frame::DeepLinkListener(m_frame->services().router, net::BuildKind::Desktop, m_frame);
    HostDeepLinks* links = m_deepLinks;
    // The first callback returns the links the program was started with. The second connects a
    // handler to newLink with a context object, so Qt drops the connection when that context is
    // destroyed.
    listener->start(frame::DeepLinkHost{[links] { return links->currentLinks(); },
                                        [links](QObject* context, std::function<void(const QString&)> onLink) {
                                            return QObject::connect(links, &HostDeepLinks::newLink, context,
                                                                    std::move(onLink));
                                        }});
}

} // namespace talvo::host
