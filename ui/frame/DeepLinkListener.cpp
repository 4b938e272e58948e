/*
 * Routes links from the host to sign-in, e-mail confirmation or checkout-return locations through
 * the Router. Every link text it sees goes into a set shared by the whole process. start() runs
 * once, and only in the desktop build, and it connects to the host before reading the host's
 * current links. Each call to handle() acts on at most one new link.
 */
#include "ui/frame/DeepLinkListener.h"

#include "ui/frame/RoutePaths.h"
#include "ui/frame/Router.h"
#include "ui/frame/SignInLinks.h"

#include <QSet>
#include <QUrl>

namespace talvo::frame {

namespace {

// Process-wide: the interface may be built anew, a link still counts as handled.
QSet<QString>& seenLinks()
{
    static QSet<QString> seen;
    return seen;
}

} // namespace

DeepLinkListener::DeepLinkListener(Router& router, net::BuildKind build, QObject* parent)
    : QObject(parent)
    , m_router(router)
    , m_build(build)
{
}

DeepLinkListener::~DeepLinkListener()
{
    stop();
}

void DeepLinkListener::start(const DeepLinkHost& host)
{
    if (m_build != net::BuildKind::Desktop || m_started)
        return;
    m_started = true;
    if (host.subscribe)
        m_subscription = host.subscribe(this, [this](const QString& url) { handle({url}); });
    if (host.currentLinks)
        handle(host.currentLinks());
}

void DeepLinkListener::stop()
{
    QObject::disconnect(m_subscription);
    m_subscription = {};
}

void DeepLinkListener::handle(const QStringList& urls)
{
    for (const QString& url : urls) {
        const std::optional<SignInLink> link = parseAppLink(url);
        // This warning pass runs before any link is marked seen. A query-form sign-in link
        // therefore warns on its first arrival, even though the second loop records it right
        // after.
        if (link && link->queryForm && !seenLinks().contains(url.trimmed())) {
            warnAboutQueryToken();
            break;
        }
    }
    for (const QString& url : urls) {
        const QString trimmed = url.trimmed();
        if (seenLinks().contains(trimmed))
            continue;
        // The text is marked seen before it is parsed, so a link that does not parse is never
        // tried again either.
        seenLinks().insert(trimmed);
        if (const std::optional<SignInLink> link = parseAppLink(trimmed)) {
            m_router.navigate(link->route + QStringLiteral("#token=") +
                                  QString::fromLatin1(QUrl::toPercentEncoding(link->token)),
                              true);
            // Returning after the first link that parses leaves the remaining links unseen, so a
            // later call can still act on them.
            return;
        }
        if (const std::optional<Location> back = parseCheckoutReturnLink(trimmed)) {
            m_router.navigate(*back);
            return;
        }
    }
}

} // namespace talvo::frame
