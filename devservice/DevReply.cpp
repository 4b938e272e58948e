/*
 * Builds replies: compact JSON bodies, the service's error envelope, and bodiless status replies.
 */
#include "devservice/DevReply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace talvo::devservice {

DevReply DevReply::json(const QJsonValue& value, int status)
{
    DevReply reply;
    reply.status = status;
    if (value.isArray())
        reply.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else if (value.isObject())
        reply.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else
        reply.body = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    return reply;
}

DevReply DevReply::error(int status, const QString& code, const QString& message, const QJsonValue& details)
{
    QJsonObject error{{"code", code}, {"message", message}};
    // Null or undefined details leave the "details" key out.
    if (!details.isNull() && !details.isUndefined())
        error.insert("details", details);
    return json(QJsonObject{{"error", error}}, status);
}

DevReply DevReply::empty(int status)
{
    DevReply reply;
    reply.status = status;
    // The cleared content type makes the sender skip the Content-Type header.
    reply.contentType.clear();
    return reply;
}

} // namespace talvo::devservice
