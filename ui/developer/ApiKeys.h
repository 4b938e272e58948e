#pragma once
// The user's API keys as the service lists them, and the rules the keys card shows them by: the
// status of a key at a moment, the list order, the display prefix that stands in for the secret,
// the scope names, and the checks of the new-key form.

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace talvo::developer {

// The fixed start of every key the service issues; the secret itself begins with it too.
inline constexpr QLatin1StringView kKeyPrefix{"talvo_"};
// The only scope a key can have.
inline constexpr QLatin1StringView kMarketScope{"read:market"};
inline constexpr int kMaxKeyNameChars = 64;

struct ApiKey final {
    QString id;
    QString name;
    QString prefix;
    QStringList scopes;
    qint64 createdAtMs = 0;
    std::optional<qint64> lastUsedAtMs;
    std::optional<qint64> expiresAtMs;
    std::optional<qint64> revokedAtMs;
};

enum class KeyStatus { Active, Expired, Revoked };

// Revoked wins over expired; a key expires at the instant of `expires_at`.
KeyStatus keyStatus(const ApiKey& key, qint64 nowMs);
// Active keys first, then the others; each group newest first.
QList<ApiKey> orderedKeys(QList<ApiKey> keys, qint64 nowMs);
// The keys of a GET /api-keys answer (elements without an id are skipped).
QList<ApiKey> apiKeysFromJson(const QJsonValue& value);

// "talvo_" + prefix + "_…": how a key is shown wherever its secret must not appear.
QString displayPrefix(const QString& prefix);
// "talvo_…": the key in examples.
QString placeholderKey();
// "Market data" for the market scope, else the raw scope.
QString scopeName(const QString& scope);

// The catalog key of what stops the new-key form from being sent, or none: the name is checked
// after trimming, the code must be exactly six characters.
std::optional<QString> newKeyProblem(const QString& name, const QString& code);

} // namespace talvo::developer
