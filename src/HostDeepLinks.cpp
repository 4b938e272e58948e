/*
 * Keeps the deep links of one URL scheme. The link found in the start arguments is stored for
 * currentLinks, and each later start's link is emitted as newLink.
 */
#include "src/HostDeepLinks.h"

#include "src/DeepLinkArguments.h"
#include "src/HostLog.h"

namespace talvo::host {

HostDeepLinks::HostDeepLinks(QString scheme, const QStringList& startArguments, QObject* parent)
    : QObject(parent)
    , m_scheme(std::move(scheme))
{
    // At most one link comes from the start arguments; when there is none, m_current stays empty.
    if (const auto link = deepLinkFromArguments(startArguments, m_scheme))
        m_current << *link;
}

void HostDeepLinks::acceptSecondStart(const QStringList& arguments)
{
    // The link itself is not logged: a sign-in link carries its token.
    if (const auto link = deepLinkFromArguments(arguments, m_scheme)) {
        qCInfo(lcHost) << "a second start handed over a link of the" << m_scheme << "scheme";
        emit newLink(*link);
    } else {
        qCInfo(lcHost) << "a second start asked for the window";
    }
    // Emitted even when no link was found, so starting the program again raises the window that is
    // already open.
    emit bringForwardRequested();
}

} // namespace talvo::host
