#pragma once
// What the fuzz targets share: the input as bytes and as the JSON value the request pipeline hands
// a converter (any JSON value, undefined when the text is not JSON), and a way to cut an input
// into a short head and a body.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cstddef>
#include <cstdint>
#include <utility>

namespace talvo::fuzz {

inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Read as the pipeline reads a successful answer: wrapped, so that scalars parse too.
inline QJsonValue jsonOf(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + bytes + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return document.array().first();
}

// The input up to its first line feed, and the rest.
inline std::pair<QByteArray, QByteArray> splitFirstLine(const QByteArray& bytes)
{
    const qsizetype end = bytes.indexOf('\n');
    if (end < 0)
        return {bytes, {}};
    return {bytes.left(end), bytes.mid(end + 1)};
}

} // namespace talvo::fuzz
