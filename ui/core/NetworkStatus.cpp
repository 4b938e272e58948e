/*
 * Reports whether the network is reachable through Qt's network information backend, and emits
 * onlineChanged only when the online state flips. If no backend loads, the state is never set or
 * updated here.
 */
#include "ui/core/NetworkStatus.h"

#include <QNetworkInformation>

namespace talvo::core {

namespace {

bool reachable(QNetworkInformation::Reachability reachability)
{
    // Unknown counts as online: a missing backend must not stop the program from trying.
    return reachability != QNetworkInformation::Reachability::Disconnected;
}

} // namespace

QtNetworkStatus::QtNetworkStatus(QObject* parent)
    : NetworkStatus(parent)
{
    if (!QNetworkInformation::loadDefaultBackend())
        return;
    QNetworkInformation* information = QNetworkInformation::instance();
    m_online = reachable(information->reachability());
    connect(information, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                const bool online = reachable(reachability);
                // A move between two states that both count as online, such as local to site,
                // emits nothing.
                if (online == m_online)
                    return;
                m_online = online;
                emit onlineChanged(online);
            });
}

} // namespace talvo::core
