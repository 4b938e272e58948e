/*
 * Reads the /me/vesper answer into a VesperStatus, turning any absent or mistyped field into none
 * (state into "none"), and holds the shared copy. SharedVesperStatus watches Session::changed and
 * drops its value whenever the signed-in user id differs from the one it last saw, which includes
 * signing out.
 */
#include "ui/net/VesperStatus.h"

#include "ui/net/Session.h"

#include <QJsonObject>

#include <cmath>

namespace talvo::net {

namespace {

std::optional<QString> textOf(const QJsonValue& value)
{
    // Null, numbers and any other non-string values read as none.
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

} // namespace

std::optional<qint64> epochMsOf(const QJsonValue& value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    // The value is truncated toward zero, so fractional milliseconds are dropped.
    return static_cast<qint64>(value.toDouble());
}

VesperStatus vesperStatusFromJson(const QJsonValue& value)
{
    // A non-object value gives an empty object, so every field reads as absent and the state
    // becomes "none".
    const QJsonObject object = value.toObject();
    VesperStatus status;
    status.state = object.value("state").toString(QStringLiteral("none"));
    status.address = textOf(object.value("address"));
    status.linkedAtMs = epochMsOf(object.value("linked_at"));
    status.verifySigId = epochMsOf(object.value("verify_sig_id"));
    status.lastCheckedAtMs = epochMsOf(object.value("last_checked_at"));
    status.relinkBannedUntilMs = epochMsOf(object.value("relink_banned_until"));
    const QJsonValue notice = object.value("notice");
    if (notice.isObject()) {
        const QJsonObject record = notice.toObject();
        VesperNotice read;
        read.kind = record.value("kind").toString();
        read.address = record.value("address").toString();
        // A notice with no usable time gets 0.
        read.atMs = epochMsOf(record.value("at")).value_or(0);
        const QJsonValue plan = record.value("plan");
        if (plan.isObject())
            read.planName = textOf(plan.toObject().value("name"));
        status.notice = read;
    }
    return status;
}

SharedVesperStatus::SharedVesperStatus(Session& session, QObject* parent)
    : QObject(parent)
    , m_session(session)
{
    // The connection comes before the first followUser(), so no change after construction is
    // missed.
    connect(&m_session, &Session::changed, this, [this] { followUser(); });
    followUser();
}

void SharedVesperStatus::replace(std::optional<VesperStatus> value)
{
    m_value = std::move(value);
    emit changed();
}

void SharedVesperStatus::clearNotice()
{
    // With no value or no notice there is nothing to drop and no signal.
    if (!m_value || !m_value->notice)
        return;
    m_value->notice.reset();
    emit changed();
}

void SharedVesperStatus::followUser()
{
    const std::optional<CurrentUser>& me = m_session.me();
    // When signed out the id is empty. At start, with no user and an empty m_userId, nothing
    // changes; after user A signs out, the empty id differs and the status is dropped.
    const QString id = me ? me->idText() : QString();
    if (id == m_userId)
        return;
    m_userId = id;
    // changed() fires only when there was something to forget.
    if (m_value) {
        m_value.reset();
        emit changed();
    }
}

} // namespace talvo::net
