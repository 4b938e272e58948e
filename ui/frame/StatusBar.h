#pragma once
// The shell's status bar: the connection item, the page's status slot, the server switch (only
// with two or more allowed servers) and the build stamp.

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace talvo::frame {

class BuildPoller;
class ServerSwitch;
struct FrameServices;

class StatusBar final : public QWidget {
    Q_OBJECT
public:
    // `poller` may be null: then there is no build stamp.
    StatusBar(FrameServices& services, BuildPoller* poller, QWidget* parent = nullptr);

    QLabel* connectionLabel() const { return m_connection; }
    QLabel* buildStamp() const { return m_stamp; }
    ServerSwitch* serverSwitch() const { return m_server; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refreshConnection();
    void refreshSlot();
    void refreshStamp();

    FrameServices& m_services;
    BuildPoller* m_poller;
    QLabel* m_connectionDot;
    QLabel* m_connection;
    QHBoxLayout* m_slot;
    QWidget* m_slotContent = nullptr;
    ServerSwitch* m_server = nullptr;
    QLabel* m_stamp = nullptr;
};

} // namespace talvo::frame
