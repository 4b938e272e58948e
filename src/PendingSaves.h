#pragma once
// Unsaved settings must not be lost: when the window is hidden they are sent at once, and when
// the program closes it waits a short, bounded time for those saves, and every other keep-alive
// request, to finish.

#include <QObject>

class QWidget;

namespace talvo::indicators {
class UserStores;
}
namespace talvo::net {
class QtHttpTransport;
}

namespace talvo::host {

class PendingSaves final : public QObject {
    Q_OBJECT
public:
    static constexpr int kQuitWaitMs = 1500;

    PendingSaves(indicators::UserStores& stores, const net::QtHttpTransport& transport, QWidget& window,
                 QObject* parent = nullptr);

    // Sends what waits and keeps the event loop turning until it is saved or the bound has passed.
    void flushBeforeQuit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool hasPendingWork() const;

    indicators::UserStores& m_stores;
    const net::QtHttpTransport& m_transport;
    QWidget& m_window;
};

} // namespace talvo::host
