#pragma once
// Builds the interface inside the main window with the program's services (system clock,
// settings store, credential store, network status, HTTP transport to the chosen service) and
// builds it anew when the user switches servers.

#include <QObject>
#include <QString>

#include <memory>

namespace talvo::core {
class LocalStore;
class NetworkStatus;
class QtTimers;
} // namespace talvo::core
namespace talvo::net {
class QtHttpTransport;
}
namespace talvo::frame {
class AppFrame;
}

namespace talvo::host {

class HostDeepLinks;
class KeychainSecretStore;
class MainWindow;

class InterfaceHost final : public QObject {
    Q_OBJECT
public:
    explicit InterfaceHost(MainWindow& window, QObject* parent = nullptr);
    ~InterfaceHost() override;

    // Builds the interface and shows `location` (normally "/").
    void start(const QString& location = QStringLiteral("/"));
    frame::AppFrame* frame() const { return m_frame; }
    // The sign-in links the host receives; each build of the interface listens to them.
    void setDeepLinks(HostDeepLinks* links) { m_deepLinks = links; }

signals:
    void started(talvo::frame::AppFrame* frame);

private:
    void listenToDeepLinks();

    MainWindow& m_window;
    std::unique_ptr<core::QtTimers> m_timers;
    std::unique_ptr<core::LocalStore> m_store;
    std::unique_ptr<KeychainSecretStore> m_secrets;
    std::unique_ptr<core::NetworkStatus> m_network;
    std::unique_ptr<net::QtHttpTransport> m_transport;
    frame::AppFrame* m_frame = nullptr; // owned by the window
    HostDeepLinks* m_deepLinks = nullptr;
};

} // namespace talvo::host
