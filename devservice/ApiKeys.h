#pragma once
// The users' API keys: issued with a secret that is answered once and kept only as its hash, listed,
// revoked, and checked on the integration API (the key as "Authorization: Bearer" or X-API-Key).

#include "devservice/DevReply.h"

#include <QByteArray>
#include <QHttpServerRequest>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace talvo::devservice {

struct DevApiKey final {
    QString id;
    int userId = 0;
    QString name;
    QString prefix;
    QByteArray secretHash; // SHA-256 of the whole secret
    QStringList scopes;
    qint64 createdAtMs = 0;
    std::optional<qint64> lastUsedAtMs;
    std::optional<qint64> expiresAtMs;
    std::optional<qint64> revokedAtMs;

    // The element of GET /api-keys (no secret, no hash).
    QJsonObject toJson() const;
};

class ApiKeys final {
public:
    // The fixed start of every secret.
    static constexpr char kSecretPrefix[] = "talvo_";
    static constexpr int kPrefixChars = 8;

    struct Issued {
        const DevApiKey* key = nullptr;
        QString secret;
    };
    Issued create(int userId, const QString& name, const QStringList& scopes, std::optional<int> expiresInDays,
                  qint64 nowMs);
    // The user's keys, oldest first.
    std::vector<const DevApiKey*> keysOf(int userId) const;
    const DevApiKey* find(int userId, const QString& id) const;
    // False when the user has no such key that is still not revoked.
    bool revoke(int userId, const QString& id, qint64 nowMs);
    // The live key a request carries, marked as used; else the 401 answer.
    const DevApiKey* authenticate(const QHttpServerRequest& request, qint64 nowMs, DevReply& refusal);

private:
    std::vector<DevApiKey> m_keys;
    int m_nextId = 1;
};

} // namespace talvo::devservice
