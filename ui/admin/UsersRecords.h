#pragma once
// The users answers of the console as plain records: a user row of GET /admin/users (also the
// `user` of a detail), the page with its total and cursor, a user's detail (authenticator,
// Telegram, limits in effect, sessions, API keys, the wallet-token link), the limits answer, and
// the admin plan records with their Stripe prices. JSON stops here; a value of the wrong shape
// reads as absent.

#include "ui/account/SessionRows.h"
#include "ui/billing/BillingRecords.h"
#include "ui/developer/ApiKeys.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace talvo::admin {

// One side's limits; each number may be absent (null).
struct LimitProfile final {
    std::optional<qint64> perSec;
    std::optional<qint64> burst;
    std::optional<qint64> window10mUnits;
    std::optional<qint64> dailyUnits;
};
std::optional<LimitProfile> limitProfileFromJson(const QJsonValue& value);

struct LimitsOverride final {
    QJsonObject raw; // as the service keeps it: only the keys the administrator set
    std::optional<qint64> untilMs;
    QString note;
};

struct UserSubscription final {
    QString plan;
    QString status;
    QString source;
    std::optional<qint64> currentPeriodEndMs;
};

inline const QString kStatusBlocked = QStringLiteral("blocked");
inline const QString kStatusDeleted = QStringLiteral("deleted");
inline const QString kRoleAdmin = QStringLiteral("admin");

struct UserRow final {
    QString id;
    QJsonValue idValue; // the id as the service sent it (a number or a text)
    QString email;
    QString role;
    QString status;
    QString locale;
    std::optional<qint64> createdAtMs;
    std::optional<qint64> lastLoginAtMs;
    QList<UserSubscription> subscriptions;
    std::optional<LimitsOverride> limitsOverride;
    std::optional<QString> stripeCustomerId;
    std::optional<QString> stripeCustomerUrl;

    bool isAdmin() const { return role == kRoleAdmin; }
    bool isBlocked() const { return status == kStatusBlocked; }
    bool isDeleted() const { return status == kStatusDeleted; }
};
UserRow userRowFromJson(const QJsonValue& value);

struct UsersPage final {
    QList<UserRow> users;
    qint64 total = 0;
    std::optional<QString> nextCursor;
};
UsersPage usersPageFromJson(const QJsonValue& value);

struct TelegramChannelRow final {
    QString channel;
    QString status;
};
struct TelegramLink final {
    std::optional<QString> status;
    std::optional<qint64> linkedAtMs;
    QList<TelegramChannelRow> channels;
};

struct VesperLinkRow final {
    QString address;
    QString state;
    std::optional<QString> endReason;
    std::optional<qint64> verifySigId;
    bool pageChecked = false;
    std::optional<qint64> linkedAtMs;
    std::optional<qint64> endedAtMs;
    std::optional<qint64> lastCheckedAtMs;
};
struct VesperAdminView final {
    QString state;
    std::optional<qint64> relinkBannedUntilMs;
    std::optional<qint64> noticeAtMs;
    bool hasNotice = false;
    QList<VesperLinkRow> links;
    bool linked() const { return state == QStringLiteral("linked"); }
};

struct UserDetail final {
    UserRow user;
    bool authenticator = false;
    TelegramLink telegram;
    std::optional<LimitProfile> effectiveWeb;
    std::optional<LimitProfile> effectiveApi;
    QList<account::SessionRow> sessions;
    QList<developer::ApiKey> apiKeys;
    std::optional<VesperAdminView> vesper;
};
UserDetail userDetailFromJson(const QJsonValue& value);

struct LimitsAnswer final {
    std::optional<LimitsOverride> limitsOverride;
    bool overrideActive = false;
    std::optional<LimitProfile> planWeb;
    std::optional<LimitProfile> planApi;
    std::optional<LimitProfile> effectiveWeb;
    std::optional<LimitProfile> effectiveApi;
};
LimitsAnswer limitsAnswerFromJson(const QJsonValue& value);

struct AdminPlan final {
    billing::PlanRecord plan;
    bool active = true;
    std::optional<QString> stripePriceId;
    std::optional<QString> stripePriceYearId;
};
QList<AdminPlan> adminPlansFromJson(const QJsonValue& value);

} // namespace talvo::admin
