/*
 * Turns the key list JSON into ApiKey values and applies the card's display rules: status at a
 * moment, sort order, prefix text, scope names and the new-key form checks.
 */
#include "ui/developer/ApiKeys.h"

#include "ui/i18n/Localisation.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace talvo::developer {

namespace {

constexpr int kCodeChars = 6;

std::optional<qint64> timeOf(const QJsonValue& value)
{
    // Times are JSON numbers in milliseconds. Anything else, including null or a string, counts as
    // absent, and fractions are truncated by the cast.
    if (!value.isDouble())
        return std::nullopt;
    return static_cast<qint64>(value.toDouble());
}

QString idOf(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    // A numeric id becomes its decimal text, so 42 and "42" give the same id. Any other kind gives
    // an empty id, and the parser skips that element.
    if (value.isDouble())
        return QString::number(static_cast<qint64>(value.toDouble()));
    return {};
}

} // namespace

KeyStatus keyStatus(const ApiKey& key, qint64 nowMs)
{
    // Any revokedAtMs value, whatever its time, makes the key revoked before expiry is looked at.
    if (key.revokedAtMs)
        return KeyStatus::Revoked;
    if (key.expiresAtMs && nowMs >= *key.expiresAtMs)
        return KeyStatus::Expired;
    return KeyStatus::Active;
}

QList<ApiKey> orderedKeys(QList<ApiKey> keys, qint64 nowMs)
{
    // Expired and revoked keys share the second group. stable_sort keeps the server's order for
    // keys with the same group and creation time.
    std::stable_sort(keys.begin(), keys.end(), [nowMs](const ApiKey& a, const ApiKey& b) {
        const bool aActive = keyStatus(a, nowMs) == KeyStatus::Active;
        const bool bActive = keyStatus(b, nowMs) == KeyStatus::Active;
        if (aActive != bActive)
            return aActive;
        return a.createdAtMs > b.createdAtMs;
    });
    return keys;
}

QList<ApiKey> apiKeysFromJson(const QJsonValue& value)
{
    QList<ApiKey> keys;
    const QJsonArray list = value.toArray();
    for (const QJsonValue& each : list) {
        const QJsonObject object = each.toObject();
        ApiKey key;
        key.id = idOf(object.value("id"));
        if (key.id.isEmpty())
            continue;
        key.name = object.value("name").toString();
        key.prefix = object.value("prefix").toString();
        const QJsonArray scopes = object.value("scopes").toArray();
        // A scope that is not a string becomes an empty string instead of being dropped.
        for (const QJsonValue& scope : scopes)
            key.scopes << scope.toString();
        // A missing creation time becomes 0, which sorts last within its group.
        key.createdAtMs = timeOf(object.value("created_at")).value_or(0);
        key.lastUsedAtMs = timeOf(object.value("last_used_at"));
        key.expiresAtMs = timeOf(object.value("expires_at"));
        key.revokedAtMs = timeOf(object.value("revoked_at"));
        keys << key;
    }
    return keys;
}

QString displayPrefix(const QString& prefix)
{
    return QString(kKeyPrefix + prefix + u"_…");
}

QString placeholderKey()
{
    return QString(kKeyPrefix + u'…');
}

QString scopeName(const QString& scope)
{
    if (scope == kMarketScope)
        return i18n::text(QStringLiteral("apiPage.marketData"));
    return scope;
}

std::optional<QString> newKeyProblem(const QString& name, const QString& code)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("apiPage.nameRequired");
    // size() counts UTF-16 code units and any characters pass, so "12ab56" is accepted here;
    // digits are not checked.
    if (code.size() != kCodeChars)
        return QStringLiteral("common.enterCode");
    return std::nullopt;
}

} // namespace talvo::developer
