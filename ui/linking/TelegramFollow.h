#pragma once
// The Telegram tab's work without its widgets: the link status (GET /telegram), the one-time link
// code the tab holds, and the requests to get a code or to disconnect. While a code is held and
// has not expired it reads the status every 4 s, drops the code once it expires (a redraw is due
// at that moment, so an expired code never shows), and reports the moment the link is made.

#include "ui/core/Timers.h"
#include "ui/linking/TelegramRecords.h"
#include "ui/net/ApiError.h"

#include <QObject>

#include <optional>

namespace talvo::frame {
struct FrameServices;
}
namespace talvo::net {
class ResourceLoader;
}

namespace talvo::linking {

class TelegramFollow final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kPollMs = 4'000;

    explicit TelegramFollow(frame::FrameServices& services, QObject* parent = nullptr);
    ~TelegramFollow() override;

    // Loads the status (only for a user with the feature).
    void start();
    void reload();

    const std::optional<TelegramStatus>& status() const { return m_status; }
    const std::optional<LinkCode>& code() const { return m_code; }
    TelegramLinkState state() const;
    bool busy() const { return m_busy; }
    net::ResourceLoader* loader() const { return m_loader; }
    bool polling() const { return m_poll != 0; }

    // POST /telegram/link: keeps the new code and reloads the status.
    void requestCode();
    void dropCode();
    // DELETE /telegram/link; `withFeature` false reloads the user instead of the status.
    void disconnect(bool withFeature);

signals:
    void changed();
    // The bot linked the account while a code was held.
    void connected();
    void disconnected();
    void failed(const QString& text);

private:
    void evaluate();
    void armTimers();
    void cancelTimers();
    void setBusy(bool busy);

    frame::FrameServices& m_services;
    net::ResourceLoader* m_loader;
    std::optional<TelegramStatus> m_status;
    std::optional<LinkCode> m_code;
    TelegramLinkState m_lastState = TelegramLinkState::None;
    bool m_busy = false;
    core::TimerId m_poll = 0;
    core::TimerId m_expiry = 0;
    qint64 m_expiryAtMs = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::linking
