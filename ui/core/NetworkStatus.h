#pragma once
// Whether the computer is online, and when that changes.

#include <QObject>

namespace talvo::core {

class NetworkStatus : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isOnline() const = 0;

signals:
    void onlineChanged(bool online);
};

// Follows Qt's network information; counts as online when it cannot tell.
class QtNetworkStatus final : public NetworkStatus {
    Q_OBJECT
public:
    explicit QtNetworkStatus(QObject* parent = nullptr);
    bool isOnline() const override { return m_online; }

private:
    bool m_online = true;
};

// Set by hand, for tests.
class ManualNetworkStatus final : public NetworkStatus {
    Q_OBJECT
public:
    using NetworkStatus::NetworkStatus;
    bool isOnline() const override { return m_online; }
    void setOnline(bool online)
    {
        if (online == m_online)
            return;
        m_online = online;
        emit onlineChanged(online);
    }

private:
    bool m_online = true;
};

} // namespace talvo::core
