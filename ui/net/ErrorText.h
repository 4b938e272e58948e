#pragma once
// The user-facing sentence of any failed request, in the current locale.

#include "ui/net/ApiError.h"

#include <QString>

#include <optional>

namespace talvo::net {

// The catalog key of a service error code ("not_found" -> "api.code.notFound"), if it has one.
QString codeKeyOf(const QString& code);

// A service message through the error table; without a hit, the code key's text when the
// locale is not English; else none.
std::optional<QString> translateServerMessage(const QString& message, const QString& codeKey = {});

// Trimmed, first character upper-cased, a full stop added unless it ends in . ! ? or ….
QString sentence(const QString& text);

// A service message translated, or sentence-cased when the table does not know it.
QString messageText(const QString& text);

QString errorText(const RequestError& error);

} // namespace talvo::net
