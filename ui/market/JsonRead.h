#pragma once
// Tolerant readers of single JSON values from service answers: each gives nothing for a value
// of the wrong kind, so callers drop that one value and keep the rest.

#include <QJsonValue>
#include <QString>

#include <optional>

namespace talvo::market::json {

// A finite number.
std::optional<double> number(const QJsonValue& value);
// A finite number that is a whole number within the safe integer range.
std::optional<qint64> integer(const QJsonValue& value);
// A finite number floored to whole milliseconds (times on the wire).
std::optional<qint64> epochMs(const QJsonValue& value);
// A text, or nothing.
std::optional<QString> text(const QJsonValue& value);

// The rules for numbers read, shared with the readers of JsonBody.h: a whole number within the
// safe integer range, and a number floored to whole milliseconds.
std::optional<qint64> wholeNumber(std::optional<double> number);
std::optional<qint64> flooredMs(std::optional<double> number);

} // namespace talvo::market::json
