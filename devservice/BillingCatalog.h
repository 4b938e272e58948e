#pragma once
// The substitute service's plans as GET /billing/plans lists them (five plans for sale, a plan
// sold by contract and an add-on), with what each plan grants a user.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace talvo::devservice {

inline const QString kSalesAddress = QStringLiteral("mailto:sales@talvo.dev");
// The plan that a linked wallet token grants.
inline const QString kWalletPlanCode = QStringLiteral("VEVEZ");

// The plan records, in the order of display.
const QJsonArray& billingPlans();
// The record of a plan code (case ignored), or none.
std::optional<QJsonObject> billingPlan(const QString& code);
// What the plan grants, as /me's `entitlements.features` names it: feature -> scopes.
QJsonObject grantedFeatures(const QJsonObject& plan);
// Days of chart history the plan shows (a large number for "full").
int grantedViewDays(const QJsonObject& plan);

} // namespace talvo::devservice
