/*
 * Turns the billing JSON into the header's plain records, using small readers that answer absent,
 * empty or a default for any value of the wrong shape. planOf and addonOf build single elements
 * from those readers, and the two public readers walk arrays and skip non-objects. sameCode gives
 * the case-insensitive matching that holdsLive applies to the main plan and to each add-on.
 */
#include "ui/billing/BillingRecords.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace talvo::billing {

namespace {

// Beyond 2^53 a double no longer holds every whole number.
constexpr double kLargestWhole = 9007199254740992.0;

// Reads a JSON number as a whole count, rounded to the nearest integer with halves away from zero
// (2.5 gives 3); any other JSON type reads as absent.
std::optional<qint64> wholeOf(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Finiteness is checked first because a NaN compares false to the bound and would otherwise
    // pass.
    if (!std::isfinite(number) || std::abs(number) > kLargestWhole)
        return std::nullopt;
    return static_cast<qint64>(std::llround(number));
}

std::optional<double> numberOf(const QJsonValue& value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

// A plan id may come as text or as a number.
std::optional<QString> idText(const QJsonValue& value)
{
    // An empty string falls through to wholeOf, which rejects non-numbers, so it reads as absent;
    // the number 42 and 42.0 both give "42".
    if (value.isString() && !value.toString().isEmpty())
        return value.toString();
    if (const std::optional<qint64> number = wholeOf(value))
        return QString::number(*number);
    return std::nullopt;
}

// Returns the strings of an array, skipping other items, or the keys of an object whatever their
// values; any other shape gives an empty list.
QStringList namesOf(const QJsonValue& value)
{
    QStringList names;
    if (value.isArray()) {
        for (const QJsonValue& item : value.toArray()) {
            if (item.isString())
                names << item.toString();
        }
    } else if (value.isObject()) {
        names = value.toObject().keys();
    }
    return names;
}

// A value that is not an object means no limits for that side; each field inside is read on its
// own.
std::optional<RateLimits> limitsOf(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    return RateLimits{numberOf(object.value("per_sec")), numberOf(object.value("burst")),
                      wholeOf(object.value("window_10m_units")), wholeOf(object.value("daily_units"))};
}

PlanRecord planOf(const QJsonObject& object)
{
    PlanRecord plan;
    plan.code = object.value("code").toString();
    plan.name = object.value("name").toString(plan.code);
    plan.kind = object.value("kind").toString();
    plan.interval = object.value("interval").toString();
    plan.features = namesOf(object.value("features"));
    // Scopes stay absent unless given as an object; an empty object yields an empty map, under
    // which hasScopedFeature denies every scope.
    if (object.value("scopes").isObject()) {
        QMap<QString, QStringList> scopes;
        const QJsonObject byFeature = object.value("scopes").toObject();
        for (auto it = byFeature.begin(); it != byFeature.end(); ++it)
            scopes.insert(it.key(), namesOf(it.value()));
        plan.scopes = scopes;
    }
    // A missing monthly price reads as 0, while a missing yearly price stays absent.
    plan.priceCents = wholeOf(object.value("price_cents")).value_or(0);
    plan.priceYearCents = wholeOf(object.value("price_year_cents"));
    const QString currency = object.value("currency").toString();
    if (!currency.isEmpty())
        plan.currency = currency;
    plan.historyDays = wholeOf(object.value("history_days"));
    plan.viewDays = wholeOf(object.value("view_days"));
    const QJsonObject limits = object.value("limits").toObject();
    plan.webLimits = limitsOf(limits.value("web"));
    plan.apiLimits = limitsOf(limits.value("api"));
    // Trimmed so an address of only spaces is empty and contactAddress passes over it.
    plan.contactUrl = object.value("contact_url").toString().trimmed();
    return plan;
}

AddonRecord addonOf(const QJsonObject& object)
{
    AddonRecord addon;
    addon.plan = idText(object.value("plan")).value_or(QString());
    addon.name = object.value("name").toString(addon.plan);
    addon.status = object.value("status").toString();
    addon.currentPeriodEndMs = wholeOf(object.value("current_period_end"));
    addon.cancelAtMs = wholeOf(object.value("cancel_at"));
    return addon;
}

// The comparison ignores case ("Pro" matches "pro"); an empty first argument never matches, so an
// absent plan or a blank name cannot match an empty code.
bool sameCode(const QString& a, const QString& b)
{
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// With features ["export"] and scopes {"export": ["csv"]}, scope "csv" is covered and "pdf" is
// not; a feature missing from the map gets an empty list and so covers no scope.
bool PlanRecord::hasScopedFeature(const QString& feature, const QString& scope) const
{
    if (!hasFeature(feature))
        return false;
    if (!scopes)
        return true;
    const QStringList covered = scopes->value(feature);
    return covered.contains(QStringLiteral("*")) || covered.contains(scope);
}

QList<PlanRecord> plansFromJson(const QJsonValue& value)
{
    QList<PlanRecord> plans;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isObject())
            continue;
        PlanRecord plan = planOf(item.toObject());
        if (!plan.code.isEmpty())
            plans << std::move(plan);
    }
    return plans;
}

QList<PlanRecord> shownPlans(const QList<PlanRecord>& plans)
{
    QList<PlanRecord> shown;
    for (const PlanRecord& plan : plans) {
        if (!plan.isContract() && !plan.isAddon())
            shown << plan;
    }
    return shown;
}

QString contactAddress(const QList<PlanRecord>& plans)
{
    for (const PlanRecord& plan : plans) {
        if (!plan.contactUrl.isEmpty())
            return plan.contactUrl;
    }
    return {};
}

bool isLiveStatus(const QString& status)
{
    return status == kStatusActive || status == kStatusTrialing;
}

// A main plan that matches but is not live does not end the search; an add-on with the same code
// can still count.
bool SubscriptionRecord::holdsLive(const QString& code) const
{
    if (plan && (sameCode(*plan, code) || sameCode(planName, code)) && isLiveStatus(status))
        return true;
    for (const AddonRecord& addon : addons) {
        if ((sameCode(addon.plan, code) || sameCode(addon.name, code)) && isLiveStatus(addon.status))
            return true;
    }
    return false;
}

SubscriptionRecord subscriptionFromJson(const QJsonValue& value)
{
    // A non-object value reads as an empty object, giving a record with every field empty or
    // absent.
    const QJsonObject object = value.toObject();
    SubscriptionRecord record;
    record.plan = idText(object.value("plan"));
    record.planName = object.value("plan_name").toString();
    record.status = object.value("status").toString();
    record.source = object.value("source").toString();
    record.currentPeriodEndMs = wholeOf(object.value("current_period_end"));
    record.cancelAtMs = wholeOf(object.value("cancel_at"));
    record.graceUntilMs = wholeOf(object.value("grace_until"));
    if (object.value("paid").isObject()) {
        const QJsonObject paid = object.value("paid").toObject();
        record.paid = PaidPlan{paid.value("plan_name").toString(), wholeOf(paid.value("current_period_end")),
                               wholeOf(paid.value("cancel_at")), wholeOf(paid.value("grace_until"))};
    }
    for (const QJsonValue& item : object.value("addons").toArray()) {
        if (item.isObject())
            record.addons << addonOf(item.toObject());
    }
    return record;
}

} // namespace talvo::billing
