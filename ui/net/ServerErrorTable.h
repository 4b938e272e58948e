#pragma once
// The service's English error messages and the catalog keys that translate them: exact messages
// first, then patterns whose captured parts fill the key's placeholders.

#include <QString>
#include <QVariantHash>

#include <optional>

namespace talvo::net {

struct ServerErrorMatch final {
    QString key;
    QVariantHash values; // captured parts by placeholder name
};

// The entry for a (trimmed) service message, if the table has one.
std::optional<ServerErrorMatch> matchServerError(const QString& message);

} // namespace talvo::net
