/*
 * Produces the pieces for an assistant key: its dated name, the create request body and the JSON
 * file written for it. createdKeyFromJson reads the create answer into CreatedKey, and
 * keyFileBytes then writes that key by hand, so the field order and indentation stay fixed.
 */
#include "ui/developer/KeyFile.h"

#include "ui/developer/ApiKeys.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

namespace talvo::developer {

namespace {

// JSON text of a string, quotes and escapes included.
QByteArray quoted(const QString& text)
{
    // Wrapping the string in a one-element compact array lets QJsonDocument do the escaping, and
    // mid strips the brackets: a"b gives ["a\"b"] and then "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

QString aiKeyName(qint64 nowMs)
{
    // The date is the UTC day of nowMs, so close to midnight it can differ from the user's local
    // date.
    return QStringLiteral("claude-") + QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC).toString(u"yyyy-MM-dd");
}

QJsonObject aiKeyRequest(const QString& name, const QString& code)
{
    // A single scope, kMarketScope, and a lifetime of kAiKeyDays (7) days; the code is sent as the
    // totp field.
    return QJsonObject{
        {"name", name}, {"scopes", QJsonArray{QString(kMarketScope)}}, {"totp", code}, {"expires_in_days", kAiKeyDays}};
}

QString isoUtc(qint64 atMs)
{
    // The time spec is UTC, so the literal Z suffix is accurate, and zzz always gives three
    // millisecond digits.
    return QDateTime::fromMSecsSinceEpoch(atMs, Qt::UTC).toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz'Z'");
}

std::optional<CreatedKey> createdKeyFromJson(const QJsonValue& answer, const QString& name)
{
    const QJsonObject object = answer.toObject();
    const QString secret = object.value("key").toString();
    // A missing, non-string or empty key field means there is no secret to write, so no key is
    // returned.
    if (secret.isEmpty())
        return std::nullopt;
    CreatedKey key{secret, name, static_cast<qint64>(object.value("created_at").toDouble()), std::nullopt};
    // The expiry is set only when the answer carries a number; null or an absent field leaves it
    // empty, and the file then writes null.
    if (object.value("expires_at").isDouble())
        key.expiresAtMs = static_cast<qint64>(object.value("expires_at").toDouble());
    return key;
}

QByteArray keyFileBytes(const CreatedKey& key, const ApiAddresses& addresses)
{
    // QJsonDocument sorts members by name and indents by four: the file keeps its own order and
    // two-space indentation (an array's elements one level deeper), so it is written field by field.
    const QList<QPair<const char*, QByteArray>> fields{
        {"service", quoted(QStringLiteral("TALVO market data API"))},
        {"base_url", quoted(addresses.base)},
        {"api_key", quoted(key.secret)},
        {"note", quoted(QStringLiteral("Secret: never print, log or repeat api_key; send it only as "
                                       "Authorization: Bearer to base_url."))},
        {"key_name", quoted(key.name)},
        {"scopes", QByteArray("[\n    ") + quoted(QString(kMarketScope)) + "\n  ]"},
        {"created_at", quoted(isoUtc(key.createdAtMs))},
        {"expires_at", key.expiresAtMs ? quoted(isoUtc(*key.expiresAtMs)) : QByteArray("null")},
        {"docs", quoted(ApiAddresses::docsOf(addresses.integration))},
    };
    // Each field but the last is followed by a comma, and the closing brace is followed by a final
    // line feed.
    QByteArray bytes("{\n");
    for (qsizetype i = 0; i < fields.size(); ++i) {
        bytes += "  \"" + QByteArray(fields.at(i).first) + "\": " + fields.at(i).second;
        bytes += i + 1 < fields.size() ? ",\n" : "\n";
    }
    bytes += "}\n";
    return bytes;
}

} // namespace talvo::developer
