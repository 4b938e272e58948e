#pragma once
// The parts of one service request beside its method and path.

#include "ui/net/AbortSignal.h"
#include "ui/net/ApiError.h"

#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

namespace talvo::net {

// Query members in the order they go on the wire. Null, undefined and empty-string values
// are left out.
using Query = QList<QPair<QString, QJsonValue>>;

// Asks the pipeline to wait out the rate-limit pause instead of failing: a request refused by
// the pause, or answered 429, is held until the pause ends and then sent again, as often as it
// takes. Aborting the request ends the wait; a held request never calls back meanwhile.
struct PauseWait final {
    // Each time the request starts waiting, with the 429 (or the pause's refusal) that held it.
    std::function<void(const RequestError&)> onHeld;
    // Each time a held request is sent again, just before it goes.
    std::function<void()> onResent;
};

struct RequestOptions final {
    Query query;
    std::optional<QJsonValue> body;
    AbortSignal signal;
    bool keepAlive = false;
    std::optional<PauseWait> waitOutPause;
    // The answer's bytes go to RequestResult::body unparsed, for a caller that reads them itself.
    bool unparsed = false;
};

} // namespace talvo::net
