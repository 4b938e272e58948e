/*
 * Parses the /me answer into a CurrentUser, accepting only an object with a string email. Other
 * members fall back to empty, false or none when they are missing or of the wrong type. idText
 * renders the id as text, so numeric ids compare the way the service writes them.
 */
#include "ui/net/CurrentUser.h"

#include <QJsonArray>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace talvo::net {

namespace {

// Doubles hold every whole number up to 2^53 exactly.
constexpr double kExactIntegerLimit = 9007199254740992.0;

std::optional<double> nonNegative(const QJsonValue& value)
{
    // Rejects non-numbers, NaN, infinities and negatives, so callers get none instead of an
    // unusable number.
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || value.toDouble() < 0)
        return std::nullopt;
    return value.toDouble();
}

// A number of days as an int: none unless a finite number at or above 0; beyond int's range capped.
std::optional<int> wholeDays(const QJsonValue& value)
{
    const auto days = nonNegative(value);
    if (!days)
        return std::nullopt;
    // For example, 3e10 days becomes INT_MAX, and a fraction like 2.7 truncates to 2.
    return static_cast<int>(std::min<double>(*days, std::numeric_limits<int>::max()));
}

} // namespace

QString CurrentUser::idText() const
{
    if (id.isString())
        return id.toString();
    if (!id.isDouble())
        return {};
    // Whole numbers as the service writes them; anything else (a fraction, beyond 2^53) as read.
    const double number = id.toDouble();
    // Integral values within 2^53 convert to qint64 exactly and print with no exponent or
    // fraction, e.g. 1234567.0 gives 1234567.
    if (number == std::floor(number) && std::abs(number) <= kExactIntegerLimit)
        return QString::number(static_cast<qint64>(number));
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

std::optional<CurrentUser> currentUserFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    if (!object.value("email").isString())
        return std::nullopt;
    CurrentUser user;
    user.id = object.value("id");
    user.email = object.value("email").toString();
    user.role = object.value("role").toString();
    if (object.value("plan").isString())
        user.plan = object.value("plan").toString();
    // An empty plan_code string counts as absent, leaving planCode as none.
    if (object.value("plan_code").isString() && !object.value("plan_code").toString().isEmpty())
        user.planCode = object.value("plan_code").toString();
    user.locale = object.value("locale").toString();
    user.notify = object.value("notify").toObject();
    // A missing notify object or product_updates member gives false.
    user.productUpdates = user.notify.value("product_updates").toBool();
    const QJsonObject entitlements = object.value("entitlements").toObject();
    const QJsonObject features = entitlements.value("features").toObject();
    for (auto it = features.begin(); it != features.end(); ++it) {
        QStringList scopes;
        // Non-string scopes are dropped. A feature whose value is an empty array or not an array
        // is still inserted with no scopes, so hasFeature reports it as not granted.
        for (const QJsonValue& scope : it.value().toArray()) {
            if (scope.isString())
                scopes << scope.toString();
        }
        user.features.insert(it.key(), scopes);
    }
    user.viewDays = wholeDays(entitlements.value("view_days"));
    user.historyDays = wholeDays(entitlements.value("history_days"));
    user.telegram = object.value("telegram");
    user.tokenExpiresInS = nonNegative(object.value("token_expires_in_s"));
    user.tokenAgeS = nonNegative(object.value("token_age_s"));
    return user;
}

} // namespace talvo::net
