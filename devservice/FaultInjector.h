#pragma once
// Development-only fault switch: the next N answers for a path prefix get a given status,
// headers and error body, or come late. Lets tests and people see every error path.
//
//   POST   /api/v1/dev/faults  {"path": "/candles", "count": 2, "status": 429,
//                                "headers": {"Retry-After": "3"},
//                                "error": {"code": "rate_limited", "message": "too many requests"},
//                                "body": "raw text instead of an error body", "delay_ms": 1500}
//   POST   /api/v1/dev/faults  {"path": "/me", "stall": true}   accepts and never answers
//   POST   /api/v1/dev/faults  {"path": "/exports/", "cut_after_bytes": 1000}   the normal answer,
//                               its connection cut after that much of the body
//   GET    /api/v1/dev/faults/stalled  {"count": n}: requests held unanswered, still connected
//   DELETE /api/v1/dev/faults  clears every fault.

#include "devservice/DevRouter.h"

#include <QHttpServerResponder>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>

#include <memory>
#include <optional>
#include <vector>

namespace talvo::devservice {

class FaultInjector final {
public:
    struct Fault {
        QString pathPrefix;
        int remaining = 1;
        // The injected answer; null: the normal answer, only delayed. Shared, so that copying a fault
        // copies no optional answer (GCC 12 reports such copies as maybe-uninitialized at -O3).
        std::shared_ptr<const DevReply> reply;
        int delayMs = 0;
        bool stall = false; // accept the request and never answer it
        // Cut the connection after this many bytes of the answer's body (-1: never).
        qint64 cutAfterBytes = -1;
    };

    // The fault for this request, consuming one of its uses; none for development paths.
    std::optional<Fault> take(const QString& path);

    void addRoutes(DevRouter& router);

    // Keeps a stalled request's responder, unanswered, for as long as its client stays.
    void hold(QHttpServerResponder&& responder);

private:
    struct Stalled {
        std::shared_ptr<QHttpServerResponder> responder;
        QPointer<QTcpSocket> socket;
    };
    int stalledCount();

    static std::optional<Fault> parse(const QJsonObject& body, QString& problem);

    std::vector<Fault> m_faults;
    std::vector<Stalled> m_stalled;
};

} // namespace talvo::devservice
