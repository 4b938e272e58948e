#include "src/HostDeepLinks.h"

#include "src/DeepLinkArguments.h"

namespace talvo::host {

HostDeepLinks::HostDeepLinks(QString scheme, const QStringList& startArguments, QObject* parent)
    : QObject(parent)
    , m_scheme(std::move(scheme))
{
    if (const auto link = deepLinkFromArguments(startArguments, m_scheme))
        m_current << *link;
}

void HostDeepLinks::acceptSecondStart(const QStringList& arguments)
{
    if (const auto link = deepLinkFromArguments(arguments, m_scheme))
        emit newLink(*link);
    emit bringForwardRequested();
}

} // namespace talvo::host
