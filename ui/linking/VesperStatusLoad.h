#pragma once
// Loads GET /me/vesper into the shared wallet-token status: an answer replaces it, a 404 (the
// token is not offered to this user) empties it, a failure leaves it. An answer that arrives after
// the signed-in user changed is dropped.

#include "ui/net/AbortSignal.h"
#include "ui/net/ApiError.h"

#include <QObject>

#include <optional>

namespace talvo::frame {
struct FrameServices;
}

namespace talvo::linking {

class VesperStatusLoad final : public QObject {
    Q_OBJECT
public:
    explicit VesperStatusLoad(frame::FrameServices& services, QObject* parent = nullptr);
    ~VesperStatusLoad() override;

    // Starts a load; a load still running is abandoned.
    void load();

    bool loading() const { return m_loading; }
    // The last load's failure (none after a good answer or a 404).
    const std::optional<net::RequestError>& error() const { return m_error; }
    // False once the service answered 404.
    bool offered() const { return m_offered; }
    // At least one load has ended.
    bool answered() const { return m_answered; }

signals:
    void finished();

private:
    frame::FrameServices& m_services;
    std::optional<net::AbortController> m_inFlight;
    std::optional<net::RequestError> m_error;
    bool m_loading = false;
    bool m_offered = true;
    bool m_answered = false;
};

} // namespace talvo::linking
