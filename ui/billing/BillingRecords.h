#pragma once
// The billing answers as plain records: the plans of GET /billing/plans (features, scopes, prices in
// cents, limits, contact address) and the subscription of GET /billing/subscription (plan, status,
// source, period times, add-ons). JSON stops here; a value of the wrong shape reads as absent.

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace talvo::billing {

// One side's limits (web or API); a missing number means none/unlimited.
struct RateLimits final {
    std::optional<double> perSec;
    std::optional<double> burst;
    std::optional<qint64> window10mUnits;
    std::optional<qint64> dailyUnits;
};

struct PlanRecord final {
    QString code;
    QString name;
    QString kind;
    QString interval;
    QStringList features;
    // Per feature, the scopes it covers ("*" covers all); none when the plan names no scopes at all.
    std::optional<QMap<QString, QStringList>> scopes;
    qint64 priceCents = 0;
    std::optional<qint64> priceYearCents;
    QString currency = QStringLiteral("USD");
    std::optional<qint64> historyDays; // none: full
    std::optional<qint64> viewDays;    // none: full
    std::optional<RateLimits> webLimits;
    std::optional<RateLimits> apiLimits;
    QString contactUrl;

    bool isAddon() const { return kind == QStringLiteral("addon"); }
    bool isContract() const { return interval == QStringLiteral("contract"); }
    bool hasFeature(const QString& feature) const { return features.contains(feature); }
    // The feature with this scope: scopes are only asked of a plan that has the feature itself.
    bool hasScopedFeature(const QString& feature, const QString& scope) const;
};

// The plans in the answer's order; elements without a code are skipped.
QList<PlanRecord> plansFromJson(const QJsonValue& value);
// The plans shown to buyers: neither sold by contract nor add-ons, in order.
QList<PlanRecord> shownPlans(const QList<PlanRecord>& plans);
// The first non-empty contact address among all plans, shown or not.
QString contactAddress(const QList<PlanRecord>& plans);

inline const QString kWalletTokenSource = QStringLiteral("vesper");

struct AddonRecord final {
    QString plan;
    QString name;
    QString status;
    std::optional<qint64> currentPeriodEndMs;
    std::optional<qint64> cancelAtMs;
};

// The plan a user pays for beside a plan granted by the wallet token.
struct PaidPlan final {
    QString planName;
    std::optional<qint64> currentPeriodEndMs;
    std::optional<qint64> cancelAtMs;
    std::optional<qint64> graceUntilMs;
};

struct SubscriptionRecord final {
    std::optional<QString> plan;
    QString planName;
    QString status;
    QString source;
    std::optional<qint64> currentPeriodEndMs;
    std::optional<qint64> cancelAtMs;
    std::optional<qint64> graceUntilMs;
    std::optional<PaidPlan> paid;
    QList<AddonRecord> addons;

    bool fromWalletToken() const { return plan && source == kWalletTokenSource; }
    // The plan's shown name: `plan_name`, else the plan itself.
    QString shownPlanName() const { return planName.isEmpty() ? plan.value_or(QString()) : planName; }
    // Whether the plan `code` is held, as the main plan or as an add-on, and is active or in trial.
    bool holdsLive(const QString& code) const;
};

SubscriptionRecord subscriptionFromJson(const QJsonValue& value);

inline const QString kStatusActive = QStringLiteral("active");
inline const QString kStatusTrialing = QStringLiteral("trialing");
bool isLiveStatus(const QString& status);

} // namespace talvo::billing
