#pragma once
// One answer of the substitute service, built by a handler before it is sent.

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

namespace talvo::devservice {

struct DevReply final {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0; // sent this much later, e.g. an answer that waits for progress
    // When set, the body is this file, streamed from disk in pieces instead of `body`.
    QString filePath;

    static DevReply json(const QJsonValue& value, int status = 200);
    // The service's error body: {"error":{"code","message","details"}}.
    static DevReply error(int status, const QString& code, const QString& message,
                          const QJsonValue& details = QJsonValue::Null);
    static DevReply empty(int status = 204);
};

} // namespace talvo::devservice
