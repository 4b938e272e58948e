#pragma once
// The parts of one service request beside its method and path.

#include "ui/net/AbortSignal.h"

#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace talvo::net {

// Query members in the order they go on the wire. Null, undefined and empty-string values
// are left out.
using Query = QList<QPair<QString, QJsonValue>>;

struct RequestOptions final {
    Query query;
    std::optional<QJsonValue> body;
    AbortSignal signal;
    bool keepAlive = false;
};

} // namespace talvo::net
