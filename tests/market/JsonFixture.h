/*
 * Parses JSON text written inline in tests into a QJsonValue holding its top-level array or
 * object.
 */
#pragma once
// Service answers written inline in tests.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

// Text that parses to neither an array nor an object, including text that fails to parse, yields
// Undefined.
inline QJsonValue jsonValue(const char* text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text));
    if (document.isArray())
        return document.array();
    if (document.isObject())
        return document.object();
    return QJsonValue(QJsonValue::Undefined);
}
