#pragma once
// The key file handed to Claude (talvo-api-key.json): the name of a key made for it, the file's
// fields in their fixed order with two-space indentation and one final line feed, and the
// request that creates the key.

#include "ui/developer/ApiAddresses.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace talvo::developer {

inline constexpr QLatin1StringView kKeyFileName{"talvo-api-key.json"};
inline constexpr int kAiKeyDays = 7;

// "claude-" and the UTC date of `nowMs` (e.g. claude-2026-11-20).
QString aiKeyName(qint64 nowMs);
// The body of POST /api-keys for a key made for Claude.
QJsonObject aiKeyRequest(const QString& name, const QString& code);
// An instant as ISO 8601 UTC with milliseconds ("2026-11-20T08:15:00.000Z").
QString isoUtc(qint64 atMs);

// What the create answer gives the key file.
struct CreatedKey final {
    QString secret;
    QString name;
    qint64 createdAtMs = 0;
    std::optional<qint64> expiresAtMs;
};

// The fields of the create answer; none when it carries no key.
std::optional<CreatedKey> createdKeyFromJson(const QJsonValue& answer, const QString& name);
QByteArray keyFileBytes(const CreatedKey& key, const ApiAddresses& addresses);

} // namespace talvo::developer
