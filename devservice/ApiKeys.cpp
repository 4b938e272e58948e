/*
 * Keeps every issued API key in one in-memory list and checks incoming requests against it. create
 * builds a secret from the fixed start, a random visible prefix and random text, stores only the
 * secret's SHA-256 and hands the secret back once. authenticate later hashes whatever secret a
 * request carries and looks for a stored key with the same hash. Listing, lookup and revocation
 * scan the list by user id and key id, so a key id belonging to another user is not found.
 * Revoking only stamps a time and keeps the key in the list.
 */
#include "devservice/ApiKeys.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QRandomGenerator>

namespace talvo::devservice {

namespace {

// Milliseconds in one day, used to turn expiresInDays into an absolute expiry: 30 days adds
// 2,592,000,000 ms to the creation time.
constexpr qint64 kDayMs = 86'400'000;
// 24 random bytes encode to exactly 32 base64 characters, so the secret's random tail has a fixed
// length.
constexpr int kSecretBytes = 24;

QJsonValue timeOrNull(const std::optional<qint64>& atMs)
{
    // Absent times become JSON null rather than 0, so a key that was never used, never expires or
    // is still live stays distinguishable.
    return atMs ? QJsonValue(static_cast<double>(*atMs)) : QJsonValue(QJsonValue::Null);
}

QByteArray hashOf(const QString& secret)
{
    return QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256);
}

QString randomText(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(raw.begin(), raw.end());
    // Base64url output holds only letters, digits, '-' and '_'; swapping '-' for 'x' and '_' for
    // 'y' leaves letters and digits only.
    return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
        .replace(u'-', u'x')
        .replace(u'_', u'y');
}

QString secretOf(const QHttpServerRequest& request)
{
    // A non-empty X-API-Key header takes precedence over Authorization when both are sent.
    const QByteArray header = request.value("X-API-Key").trimmed();
    if (!header.isEmpty())
        return QString::fromLatin1(header);
    const QByteArray authorization = request.value("Authorization");
    // Only the exact "Bearer " spelling is recognised; mid(7) skips those seven characters and
    // trims what follows.
    if (authorization.startsWith("Bearer "))
        return QString::fromLatin1(authorization.mid(7).trimmed());
    return {};
}

} // namespace

QJsonObject DevApiKey::toJson() const
{
    return QJsonObject{
        {"id", id},
        {"name", name},
        {"prefix", prefix},
        {"scopes", QJsonArray::fromStringList(scopes)},
        {"created_at", static_cast<double>(createdAtMs)},
        {"last_used_at", timeOrNull(lastUsedAtMs)},
        {"expires_at", timeOrNull(expiresAtMs)},
        {"revoked_at", timeOrNull(revokedAtMs)},
    };
}

ApiKeys::Issued ApiKeys::create(int userId, const QString& name, const QStringList& scopes,
                                std::optional<int> expiresInDays, qint64 nowMs)
{
    DevApiKey key;
    // Ids come from a counter that only increases, so they stay unique after revocation: key_1,
    // key_2 and so on.
    key.id = QStringLiteral("key_") + QString::number(m_nextId++);
    key.userId = userId;
    key.name = name;
    // randomText(8) draws 8 bytes, which encode to 11 characters; left() keeps the first 8 as the
    // visible prefix.
    key.prefix = randomText(kPrefixChars).left(kPrefixChars);
    // The secret is the fixed start, the prefix, '_' and 32 random characters; only its hash is
    // stored, so the returned Issued is the only place the secret appears.
    const QString secret = QString::fromLatin1(kSecretPrefix) + key.prefix + u'_' + randomText(kSecretBytes);
    key.secretHash = hashOf(secret);
    key.scopes = scopes;
    key.createdAtMs = nowMs;
    if (expiresInDays)
        key.expiresAtMs = nowMs + *expiresInDays * kDayMs;
    m_keys.push_back(std::move(key));
    return Issued{&m_keys.back(), secret};
}

std::vector<const DevApiKey*> ApiKeys::keysOf(int userId) const
{
    std::vector<const DevApiKey*> keys;
    for (const DevApiKey& key : m_keys) {
        if (key.userId == userId)
            keys.push_back(&key);
    }
    return keys;
}

const DevApiKey* ApiKeys::find(int userId, const QString& id) const
{
    for (const DevApiKey& key : m_keys) {
        if (key.userId == userId && key.id == id)
            return &key;
    }
    return nullptr;
}

bool ApiKeys::revoke(int userId, const QString& id, qint64 nowMs)
{
    for (DevApiKey& key : m_keys) {
        // An already revoked key is skipped, so revoking the same id twice returns false and keeps
        // the first revocation time.
        if (key.userId == userId && key.id == id && !key.revokedAtMs) {
            key.revokedAtMs = nowMs;
            return true;
        }
    }
    return false;
}

const DevApiKey* ApiKeys::authenticate(const QHttpServerRequest& request, qint64 nowMs, DevReply& refusal)
{
    const QString secret = secretOf(request);
    const QByteArray hash = hashOf(secret);
    for (DevApiKey& key : m_keys) {
        // An empty secret fails this test for every key, so the loop ends with the generic
        // invalid-key 401.
        if (secret.isEmpty() || key.secretHash != hash || key.revokedAtMs)
            continue;
        // Expiry is checked only after the hash matched, so an expired key gets its own
        // api_key_expired answer with expires_at; the >= means a key stops working at its exact
        // expiry millisecond.
        if (key.expiresAtMs && nowMs >= *key.expiresAtMs) {
            refusal = DevReply::error(401, QStringLiteral("api_key_expired"), QStringLiteral("the API key has expired"),
                                      QJsonObject{{"expires_at", static_cast<double>(*key.expiresAtMs)}});
            return nullptr;
        }
        // The use time is recorded only on a successful check.
        key.lastUsedAtMs = nowMs;
        return &key;
    }
    refusal = DevReply::error(401, QStringLiteral("unauthenticated"), QStringLiteral("invalid API key"));
    return nullptr;
}

} // namespace talvo::devservice
