/*
 * Keeps one set of per-user stores in step with the session. follow runs once at construction and
 * again on each session change, and rebuilds all three stores only when the user id differs.
 * sendPendingNow and hasPendingWork reach only the chart settings and colour stores, not the theme
 * colours.
 */
#include "ui/indicators/UserStores.h"

#include "ui/indicators/ChartSettingsStore.h"
#include "ui/indicators/ColourStores.h"
#include "ui/net/Session.h"

namespace talvo::indicators {

UserStores::UserStores(net::ServiceClient& client, core::Timers& timers, core::LocalStore& store, net::Session& session,
                       QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_timers(timers)
    , m_store(store)
    , m_session(session)
{
    connect(&m_session, &net::Session::changed, this, &UserStores::follow);
    // Run here too, so a user already signed in gets stores without waiting for a change.
    follow();
}

UserStores::~UserStores() = default;

void UserStores::follow()
{
    const QString userId = m_session.me() ? m_session.me()->idText() : QString();
    // Session changes that keep the same user keep the stores and any unsent work in them.
    if (userId == m_userId)
        return;
    m_userId = userId;
    // Old stores are dropped before new ones are made, so two users' stores never exist at once.
    m_chartSettings.reset();
    m_colours.reset();
    m_themeColours.reset();
    // When signed out the stores stay empty, yet storesChanged still fires.
    if (!userId.isEmpty()) {
        m_chartSettings = std::make_unique<ChartSettingsStore>(m_client, m_timers, m_store, userId);
        m_colours = std::make_unique<ColourStore>(m_client, m_timers, m_store, userId);
        m_themeColours = std::make_unique<ThemeColoursStore>(m_client, m_timers, m_store, userId);
    }
    emit storesChanged();
}

void UserStores::sendPendingNow()
{
    if (m_chartSettings)
        m_chartSettings->sendNow();
    if (m_colours)
        m_colours->flush();
}

bool UserStores::hasPendingWork() const
{
    // True if either store is waiting to send; false when nobody is signed in.
    return (m_chartSettings && m_chartSettings->hasPendingWork()) || (m_colours && m_colours->dirty());
}

} // namespace talvo::indicators
