#pragma once
// The wallet-token ("Vesper") status of the signed-in user as GET /me/vesper describes it, and the
// one process-wide copy of it that the avatar menu, the subscription tab and the end-of-access
// notice read. The copy is replaced by every load, patched after a link, an unlink or an
// acknowledged notice, and forgotten when the signed-in user changes or signs out.

#include <QJsonValue>
#include <QObject>
#include <QString>

#include <optional>

namespace talvo::net {

class Session;

// An unacknowledged end of the access the token gave.
struct VesperNotice final {
    QString kind; // "lost" or "admin"; anything else reads as lost
    QString address;
    qint64 atMs = 0;                 // identifies the notice
    std::optional<QString> planName; // the plan that applies now

    bool byAdmin() const { return kind == QStringLiteral("admin"); }
};

struct VesperStatus final {
    QString state; // "linked" or "none"
    std::optional<QString> address;
    std::optional<qint64> linkedAtMs;
    std::optional<qint64> verifySigId;
    std::optional<qint64> lastCheckedAtMs;
    std::optional<qint64> relinkBannedUntilMs;
    std::optional<VesperNotice> notice;

    bool linked() const { return state == QStringLiteral("linked"); }
};

// The status of an answer; a value that is not an object reads as the unlinked state.
VesperStatus vesperStatusFromJson(const QJsonValue& value);
// An epoch time in milliseconds, or none for null, absent or not a number.
std::optional<qint64> epochMsOf(const QJsonValue& value);

class SharedVesperStatus final : public QObject {
    Q_OBJECT
public:
    // Follows `session`: a change of the signed-in user, or signing out, forgets the status.
    explicit SharedVesperStatus(Session& session, QObject* parent = nullptr);

    // None: not loaded yet, or the service does not offer the token to this user.
    const std::optional<VesperStatus>& value() const { return m_value; }
    bool linked() const { return m_value && m_value->linked(); }

    void replace(std::optional<VesperStatus> value);
    // Drops the notice once it is acknowledged.
    void clearNotice();

signals:
    void changed();

private:
    void followUser();

    Session& m_session;
    std::optional<VesperStatus> m_value;
    QString m_userId;
};

} // namespace talvo::net
