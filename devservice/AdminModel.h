#pragma once
// The substitute service's administration model, in memory: the audit log (every administrative
// change, sign-in and registration, newest first, paged with opaque cursors), the service
// settings, and the overview figures counted from the users, live sessions and the audit log.
// Seeded with 30 days of synthetic sign-ins and registrations so that the overview and the log's
// paging have something to show.

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>
#include <vector>

namespace talvo::devservice {

class Accounts;

struct AuditEntry final {
    qint64 id = 0;
    qint64 atMs = 0;
    QString actor; // "user:<id>", "admin:<id>" or "system"
    QString action;
    std::optional<QString> target;
    std::optional<QString> ip;
    QJsonObject data;
};

struct AuditQuery final {
    QString actor;
    QString action;
    QString target;
    std::optional<qint64> fromMs;
    std::optional<qint64> toMs;
    int limit = 50;
    std::optional<qint64> beforeId; // from the cursor
};

struct AuditPage final {
    std::vector<AuditEntry> entries;
    std::optional<QString> nextCursor;
};

struct Setting final {
    QJsonValue value;
    qint64 updatedAtMs = 0;
    QString updatedBy;
};

class AdminModel final {
public:
    static constexpr int kMaxAuditLimit = 200;
    static constexpr int kOverviewDays = 30;
    static constexpr qint64 kDayMs = 86'400'000;

    explicit AdminModel(qint64 nowMs);

    void record(QString actor, QString action, std::optional<QString> target, std::optional<QString> ip,
                QJsonObject data, qint64 atMs);
    AuditPage audit(const AuditQuery& query) const;
    std::size_t auditSize() const { return m_audit.size(); }

    const QMap<QString, Setting>& settings() const { return m_settings; }
    // The previous value, none for a new key.
    std::optional<QJsonValue> putSetting(const QString& key, const QJsonValue& value, const QString& by, qint64 atMs);

    QJsonObject overview(const Accounts& accounts, qint64 nowMs) const;

    // A cursor is opaque to the client; it names the last entry of the page.
    static QString cursorFor(qint64 entryId);
    static std::optional<qint64> entryIdOf(const QString& cursor);
    // Letters, digits, ".", "-" and "_".
    static bool isSettingKey(const QString& key);
    static QJsonObject entryJson(const AuditEntry& entry);

private:
    void seed(qint64 nowMs);

    std::vector<AuditEntry> m_audit; // oldest first; ids rise with it
    qint64 m_nextId = 1;
    QMap<QString, Setting> m_settings;
};

} // namespace talvo::devservice
