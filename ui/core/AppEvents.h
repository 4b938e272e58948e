#pragma once
// The four process-wide events any unit may raise or listen to.

#include <QObject>

namespace talvo::core {

class AppEvents final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // A request stayed 401 after renewal, or the session ended; expired when the code was session_expired.
    void unauthenticated(bool expired);
    // A token refresh succeeded.
    void renewed();
    // The first answer after a request that went unanswered or got 502, 503 or 504.
    void reconnected();
    // A market request was answered; back on the first answer after "market unavailable".
    void marketAnswered(bool back);
};

} // namespace talvo::core
