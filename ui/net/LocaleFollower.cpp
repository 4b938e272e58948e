/*
 * Applies the signed-in user's locale each time the session changes. Any locale other than "en" or
 * "hu" is ignored, and so is a missing user.
 */
#include "ui/net/LocaleFollower.h"

#include "ui/i18n/Localisation.h"
#include "ui/net/Session.h"

namespace talvo::net {

LocaleFollower::LocaleFollower(Session& session, core::LocalStore& store, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_store(store)
{
    connect(&m_session, &Session::changed, this, &LocaleFollower::follow);
    // Runs once at construction, so a session that is already signed in is followed without
    // waiting for a change.
    follow();
}

void LocaleFollower::follow()
{
    if (!m_session.me())
        return;
    const QString locale = m_session.me()->locale;
    if (locale != QStringLiteral("en") && locale != QStringLiteral("hu"))
        return;
    i18n::chooseLocale(m_store, locale);
}

} // namespace talvo::net
