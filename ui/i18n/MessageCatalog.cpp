/*
 * Loads a flat JSON object of string templates into a key lookup. fromFile() reads the bytes and
 * hands them to fromJson(). fromJson() reports the first problem through the optional error string
 * and returns an empty catalog on any failure.
 */
#include "ui/i18n/MessageCatalog.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace talvo::i18n {
namespace {

void report(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

} // namespace

MessageCatalog::MessageCatalog(QHash<QString, QString> templates)
    : m_templates(std::move(templates))
{
}

MessageCatalog MessageCatalog::fromJson(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // The offset is the byte position in the JSON text where parsing stopped.
        report(error, QStringLiteral("not JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
        return {};
    }
    if (!document.isObject()) {
        report(error, QStringLiteral("not a JSON object"));
        return {};
    }
    const QJsonObject object = document.object();
    QHash<QString, QString> templates;
    templates.reserve(object.size());
    for (auto entry = object.begin(); entry != object.end(); ++entry) {
        // A single non-string value rejects the whole catalog, not just that key.
        if (!entry.value().isString()) {
            report(error, QStringLiteral("the value of %1 is not a string").arg(entry.key()));
            return {};
        }
        templates.insert(entry.key(), entry.value().toString());
    }
    // On success the error is cleared, so callers can test it with isEmpty().
    report(error, {});
    return MessageCatalog(std::move(templates));
}

MessageCatalog MessageCatalog::fromFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        report(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return {};
    }
    return fromJson(file.readAll(), error);
}

std::optional<QString> MessageCatalog::templateOf(const QString& key) const
{
    const auto found = m_templates.constFind(key);
    if (found == m_templates.cend())
        return std::nullopt;
    return *found;
}

} // namespace talvo::i18n
