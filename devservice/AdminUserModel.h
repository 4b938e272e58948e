#pragma once
// What the substitute service keeps about users for the administrators, in memory: the account
// status (blocked; active otherwise), limit overrides, Stripe customers, subscriptions granted by
// hand, and the Stripe price ids of the plans. Also the pure rules of the users endpoints: the
// users page (search, filters, sort, offset cursors), the check of a limit override and the
// limits in effect from a plan and an override.

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace talvo::devservice {

struct ManualSubscription final {
    QString planCode;
    qint64 periodEndMs = 0;
    qint64 grantedAtMs = 0;
};

struct PlanPrices final {
    std::optional<QString> monthly;
    std::optional<QString> yearly;
};

// One row as the users page filters and sorts it.
struct UserListEntry final {
    int id = 0;
    QString email;
    QString role;
    QString status;
    QStringList planCodes;
    qint64 createdAtMs = 0;
    std::optional<qint64> lastLoginAtMs;
    QJsonObject json;
};

struct UsersQuery final {
    QString q;
    QString role;
    std::optional<bool> blocked;
    QString plan;
    QString sort = QStringLiteral("created_at");
    QString order = QStringLiteral("desc");
    int limit = 50;
    int offset = 0;
};

struct UsersPageResult final {
    QJsonArray users;
    int total = 0;
    std::optional<QString> nextCursor;
};

class AdminUserModel final {
public:
    static constexpr int kMaxLimit = 200;
    static constexpr int kMaxNoteChars = 500;
    static constexpr qint64 kMaxLimitNumber = 9'007'199'254'740'991;

    QString status(int userId) const
    {
        return m_blocked.contains(userId) ? QStringLiteral("blocked") : QStringLiteral("active");
    }
    bool isBlocked(int userId) const { return m_blocked.contains(userId); }
    void setBlocked(int userId, bool blocked);

    std::optional<QJsonObject> limitsOverride(int userId) const;
    void setLimitsOverride(int userId, const QJsonObject& override);
    bool removeLimitsOverride(int userId);

    std::optional<QString> stripeCustomer(int userId) const;
    QString createStripeCustomer(int userId);
    static QString stripeCustomerUrl(const QString& customerId);

    const std::vector<ManualSubscription>& manualSubscriptions(int userId) const;
    void grant(int userId, ManualSubscription subscription);

    PlanPrices prices(const QString& planCode) const;
    void setPrices(const QString& planCode, PlanPrices prices);

    // The cursor of the row after `offset` rows, and back.
    static QString cursorFor(int offset);
    static std::optional<int> offsetOf(const QString& cursor);
    // Search (e-mail part, case ignored, or the exact id), filters, sort, then one page.
    static UsersPageResult page(std::vector<UserListEntry> entries, const UsersQuery& query);

    // The reason an override request is refused, or empty; `nowMs` bounds `until`.
    static QString overrideProblem(const QJsonObject& request, qint64 nowMs);
    // The override as kept: only the keys sent, the note trimmed.
    static QJsonObject overrideOf(const QJsonObject& request);
    // The profile in effect: the plan's keys with the override's in place (none without a plan profile).
    static QJsonValue effectiveProfile(const QJsonValue& planProfile, const QJsonValue& overrideProfile);
    static bool overrideActive(const QJsonObject& override, qint64 nowMs);

private:
    QHash<int, bool> m_blocked;
    QHash<int, QJsonObject> m_overrides;
    QHash<int, QString> m_customers;
    QHash<int, std::vector<ManualSubscription>> m_manual;
    QHash<QString, PlanPrices> m_prices;
    int m_nextCustomer = 1;
};

} // namespace talvo::devservice
