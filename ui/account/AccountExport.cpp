#include "ui/account/AccountExport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace talvo::account {

namespace {

// QJsonDocument indents by four blanks per level.
constexpr int kQtIndent = 4;
constexpr int kExportIndent = 2;

QJsonDocument documentOf(const QJsonValue& value)
{
    if (value.isArray())
        return QJsonDocument(value.toArray());
    if (value.isObject())
        return QJsonDocument(value.toObject());
    // A bare value: wrapped and unwrapped again below.
    return QJsonDocument(QJsonArray{value});
}

} // namespace

QByteArray exportText(const QJsonValue& value)
{
    const QByteArray indented = documentOf(value).toJson(QJsonDocument::Indented);
    QByteArray text;
    text.reserve(indented.size());
    for (const QByteArray& line : indented.split('\n')) {
        qsizetype blanks = 0;
        while (blanks < line.size() && line.at(blanks) == ' ')
            ++blanks;
        // Strings never hold a raw line break, so leading blanks are always indentation.
        text += QByteArray(blanks / kQtIndent * kExportIndent, ' ') + line.mid(blanks) + '\n';
    }
    while (text.endsWith("\n\n"))
        text.chop(1);
    if (!value.isArray() && !value.isObject())
        return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1) + '\n';
    return text;
}

} // namespace talvo::account
