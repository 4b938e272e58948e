/*
 * Owns every shared service and turns the router's current location into the widget on screen. The
 * constructor builds the services in dependency order and bundles references to them in
 * FrameServices for the pages. It then wires router, session, rate-limit gate, theme and network
 * changes to render or to token renewal. start() must be called before anything shows: it loads
 * the stored credentials, starts the session and navigates to the first location. render()
 * resolves the location against the session state and shows a redirect, the waiting card, or a
 * page, either standalone or inside the shell. Window visibility and activation are forwarded to
 * the renewal and build poller.
 */
#include "ui/frame/AppFrame.h"

#include "ui/core/AppEvents.h"
#include "ui/core/LocalStore.h"
#include "ui/core/NetworkStatus.h"
#include "ui/frame/BasicPages.h"
#include "ui/frame/BuildPoller.h"
#include "ui/frame/ExternalLinks.h"
#include "ui/frame/FileSaver.h"
#include "ui/frame/FrameStyle.h"
#include "ui/frame/Router.h"
#include "ui/frame/Shell.h"
#include "ui/frame/StatusSlot.h"
#include "ui/frame/TopBar.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/LocaleFollower.h"
#include "ui/net/RateLimitCountdown.h"
#include "ui/net/RateLimitGate.h"
#include "ui/net/ServiceClient.h"
#include "ui/net/Session.h"
#include "ui/net/TokenRenewal.h"
#include "ui/net/VesperStatus.h"
#include "ui/widgets/ErrorBox.h"
#include "ui/widgets/RateLimitLine.h"
#include "ui/widgets/Skeleton.h"
#include "ui/widgets/ThemeManager.h"
#include "ui/widgets/Toasts.h"

#include <QEvent>
#include <QFrame>
#include <QJsonObject>
#include <QVBoxLayout>

namespace talvo::frame {

namespace {
// When this stored flag is true, no build poller is created.
const QString kBuildHideKey = QStringLiteral("talvo.build.hide");
// Fixed width of the waiting card shown while the session loads.
constexpr int kGuardCardWidthPx = 320;
} // namespace

AppFrame::AppFrame(AppFrameConfig config, QWidget* parent)
    : QWidget(parent)
    , m_config(std::move(config))
{
    setObjectName(QStringLiteral("appFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // Start-up order: locale, theme, toasts, session (with its followers), routes.
    i18n::restoreLocale(m_config.store);
    m_theme = std::make_unique<widgets::ThemeManager>(m_config.store);
    m_toasts = std::make_unique<widgets::Toasts>(this, m_config.timers);
    m_events = std::make_unique<core::AppEvents>();
    m_gate = std::make_unique<net::RateLimitGate>(m_config.timers);
    m_client = std::make_unique<net::ServiceClient>(
        net::ServiceClientDeps{m_config.transport, m_config.timers, m_config.store, *m_events, *m_gate, m_config.build,
                               m_config.baseUrl, m_config.secrets});
    // The renewal needs the client and the client needs the renewal, so the client is built first
    // and handed the renewal afterwards.
    m_renewal = std::make_unique<net::TokenRenewal>(*m_client, m_config.timers);
    m_client->setTokenRenewal(m_renewal.get());
    m_session = std::make_unique<net::Session>(*m_client, *m_renewal);
    m_vesper = std::make_unique<net::SharedVesperStatus>(*m_session);
    m_countdown = std::make_unique<net::RateLimitCountdown>(*m_gate, m_config.timers);
    m_router = std::make_unique<Router>();
    m_links = std::make_unique<ExternalLinks>();
    m_files = std::make_unique<FileSaver>(m_config.build);
    m_statusSlot = std::make_unique<StatusSlot>();
    m_localeFollower = std::make_unique<net::LocaleFollower>(*m_session, m_config.store);
    // With the flag set, m_poller stays null. The shell gets null and the window handlers skip the
    // poller.
    if (!m_config.store.json(kBuildHideKey, false).toBool())
        m_poller = std::make_unique<BuildPoller>(*m_client, m_config.timers);
    // FrameServices holds references to the objects above, so it is built after them. The reload
    // callback is queued, so reloadRequested is emitted only after the current call returns to the
    // event loop.
    m_services = std::make_unique<FrameServices>(FrameServices{
        m_config.timers, m_config.store, *m_events, m_config.network, *m_client, *m_session, *m_vesper, *m_countdown,
        *m_theme, *m_toasts, *m_router, *m_links, *m_files, *m_statusSlot, m_config.build, m_config.allowedHosts,
        [this] { QMetaObject::invokeMethod(this, &AppFrame::reloadRequested, Qt::QueuedConnection); }});

    // The frame registers its own not-found page. A later addPage with the same name replaces it,
    // because QHash::insert overwrites.
    addPage(QStringLiteral("notFound"),
            [](FrameServices& services, const RouteMatch&, const Location&) { return new NotFoundPage(services); });

    // The session learns of the new path and query before the page for it is rendered.
    connect(m_router.get(), &Router::changed, this, [this](const Location& location) {
        m_session->routeChanged(location.path, location.query);
        render();
    });
    connect(m_session.get(), &net::Session::changed, this, [this] {
        render();
        if (m_shell)
            m_shell->refresh();
    });
    // Gate changes only affect the waiting card, which shows the rate-limit line and hides the
    // error box while blocked. So they re-render only while the session is loading.
    connect(m_gate.get(), &net::RateLimitGate::changed, this, [this] {
        if (m_session->loading())
            render();
    });
    connect(m_theme.get(), &widgets::ThemeManager::themeChanged, this, &AppFrame::restyle);
    // Coming back online prompts the token renewal. Going offline does nothing here.
    connect(&m_config.network, &core::NetworkStatus::onlineChanged, this, [this](bool online) {
        if (online)
            m_renewal->nudge();
    });
    // Applies the initial theme's stylesheet.
    restyle();
}

// The body runs before the unique_ptr members are destroyed. Deleting the view and the direct
// child widgets here removes every page while the services they refer to still exist. m_view is a
// QPointer, so it is null if the view is already gone.
AppFrame::~AppFrame()
{
    // Pages hold references to the services: they go first, with any view still waiting for its
    // deferred deletion.
    delete m_view;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
}

void AppFrame::addPage(const QString& routeName, PageFactory factory)
{
    m_factories.insert(routeName, std::move(factory));
}

void AppFrame::start(const QString& initialLocation)
{
    // The filter watches the top-level window's show, hide and state changes.
    if (window())
        window()->installEventFilter(this);
    // The session starts once the stored token is known (a platform credential store answers
    // later); the credentials never call back once the frame, their owner's owner, is gone.
    m_client->credentials().load([this] { startSession(); });
    // Nothing renders before the first location is in place: a session that answers at once
    // would otherwise render the default "/" and build a page only to drop it.
    m_started = true;
    m_router->navigate(initialLocation, true);
}

void AppFrame::startSession()
{
    // "Development" here means a desktop build with no allowed-hosts list.
    const bool development = m_config.allowedHosts.isEmpty() && m_config.build == net::BuildKind::Desktop;
    // Outside development, or with no sign-in email configured, the session starts straight away.
    if (!development || m_config.devSignInEmail.isEmpty()) {
        m_session->start();
        return;
    }
    // The session starts whatever the answer is. A token is stored only when the reply carries a
    // non-empty one, so a failed sign-in still starts the session, just without a token.
    m_client->post(QStringLiteral("/dev/session"), QJsonObject{{"email", m_config.devSignInEmail}},
                   [this](const net::RequestResult& result) {
                       const QString token = result.value.toObject().value("token").toString();
                       if (!token.isEmpty())
                           m_client->credentials().setSessionToken(token);
                       m_session->start();
                   });
}

void AppFrame::render()
{
    if (m_rendering || !m_started)
        return; // a redirect below renders the new location itself; start() renders the first
    const Location location = m_router->current();
    const std::optional<net::CurrentUser>& me = m_session->me();
    // The route resolver sees three facts: whether the session is loading, whether a user is
    // known, and whether that user is an administrator.
    const RouteMatch match =
        resolveRoute(location, SessionView{m_session->loading(), me.has_value(), me && me->isAdmin()});
    if (match.kind == RouteKind::Redirect) {
        m_router->navigate(match.target, true);
        return;
    }
    // While this flag is set, a render triggered from inside page or card construction returns
    // without doing anything.
    m_rendering = true;
    if (match.kind == RouteKind::SessionLoading)
        showGuardCard();
    else
        showPage(match, location);
    m_rendering = false;
}

Page* AppFrame::makePage(const RouteMatch& match, const Location& location)
{
    // A registered factory wins. Otherwise a titled empty page is built, with its title key looked
    // up by route name. For example, "register" gives "common.signIn", and an unlisted name gives
    // "nav.main".
    const auto factory = m_factories.constFind(match.name);
    if (factory != m_factories.cend())
        return (*factory)(*m_services, match, location);
    static const QHash<QString, QString> titles{
        {"chart", "nav.chart"},        {"account", "nav.account"},     {"developer", "nav.api"},
        {"admin", "nav.admin"},        {"login", "common.signIn"},     {"register", "common.signIn"},
        {"authLink", "common.signIn"}, {"authEmail", "common.signIn"}, {"pricing", "common.comparePlans"}};
    return new PendingPage(titles.value(match.name, QStringLiteral("nav.main")));
}

void AppFrame::showPage(const RouteMatch& match, const Location& location)
{
    // The same route name with the same shell-or-standalone layout keeps the existing page and
    // passes it the new match and location instead of rebuilding it.
    const bool samePage = m_page && m_pageName == match.name && (m_shell != nullptr) == match.shell;
    if (samePage) {
        m_page->routeChanged(match, location);
        return;
    }
    Page* page = makePage(match, location);
    m_pageName = match.name;
    m_page = page;
    if (match.shell) {
        // An existing shell is reused, so moving between shell pages swaps only the page and the
        // top bar content.
        if (!m_shell) {
            auto* shell = new Shell(*m_services, m_poller.get());
            setView(shell);
            m_shell = shell;
        }
        m_shell->setPage(page);
        m_shell->topBar()->setPageContent(page->topBarContent());
    } else {
        // Replacing the view with a standalone page schedules the old shell for deletion, and
        // setView forgets it.
        setView(page);
    }
}

void AppFrame::showGuardCard()
{
    // Clearing the page means the next page render always builds a fresh page.
    m_page = nullptr;
    m_pageName.clear();
    auto* holder = new QWidget;
    auto* outer = new QVBoxLayout(holder);
    auto* card = new QFrame(holder);
    card->setObjectName(QStringLiteral("guardCard"));
    card->setFixedWidth(kGuardCardWidthPx);
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(16, 16, 16, 16);
    // The error box appears only when loading failed and the gate is open. While the gate is
    // blocked, the skeleton is shown with the rate-limit line under the card.
    if (const std::optional<net::RequestError>& failure = m_session->loadError(); failure && !m_gate->blocked()) {
        // The user's answer could not be read: say so, and offer to ask again at once.
        auto* box = new widgets::ErrorBox(*m_countdown, m_config.network, card);
        box->setObjectName(QStringLiteral("sessionError"));
        box->setError(*failure);
        // Retrying reloads the session. The session's change signal then drives the next render.
        box->setRetryAction([this] { m_session->reload(); });
        inner->addWidget(box);
    } else {
        inner->addWidget(new widgets::Skeleton(QList<int>{40, 85, 70}, card));
    }
    outer->addStretch();
    outer->addWidget(card, 0, Qt::AlignHCenter);
    if (m_gate->blocked())
        outer->addWidget(new widgets::RateLimitLine(*m_countdown, holder), 0, Qt::AlignHCenter);
    outer->addStretch();
    setView(holder);
}

// The old view is deleted later rather than at once, so a view whose own handler led here is not
// destroyed in the middle of that call.
void AppFrame::setView(QWidget* view)
{
    if (m_view == view)
        return;
    if (m_view)
        m_view->deleteLater();
    // This compares the outgoing view with the shell before m_view is replaced. m_shell must be
    // cleared by hand because the deferred deletion has not yet nulled the QPointer, and showPage
    // would otherwise reuse a dying shell.
    if (m_view == m_shell)
        m_shell = nullptr;
    m_view = view;
    layout()->addWidget(view);
    view->show();
}

void AppFrame::restyle()
{
    // The whole stylesheet is rebuilt from the active theme's tokens, and the shell repaints its
    // own parts.
    setStyleSheet(frameStyleSheet(m_theme->tokens()));
    if (m_shell)
        m_shell->refresh();
}

bool AppFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window()) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange: {
            // The window counts as in view only when it is visible and not minimised. For example,
            // a minimised window reports false, and both the renewal and the poller are told.
            const bool inView = window()->isVisible() && !window()->isMinimized();
            m_renewal->setInView(inView);
            if (m_poller)
                m_poller->setWindowVisible(inView);
            break;
        }
        default: break;
        }
    }
    // The event always continues to the base handling, so the window still receives it.
    return QWidget::eventFilter(watched, event);
}

void AppFrame::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Only gaining activation counts; losing focus is ignored.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        m_renewal->nudge();
        if (m_poller)
            m_poller->windowFocused();
    }
}

} // namespace talvo::frame
