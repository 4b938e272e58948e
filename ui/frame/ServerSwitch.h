#pragma once
// The server switch: a drop-down labelled "Server" with one entry per allowed server. Choosing
// another signs out here, forgets both tokens, stores the choice and reloads the interface.

#include <QWidget>

class QComboBox;
class QLabel;

namespace talvo::frame {

struct FrameServices;

class ServerSwitch final : public QWidget {
    Q_OBJECT
public:
    explicit ServerSwitch(FrameServices& services, QWidget* parent = nullptr);

    QComboBox* comboBox() const { return m_choice; }

private:
    FrameServices& m_services;
    QLabel* m_label;
    QComboBox* m_choice;
};

// Only the desktop build with two or more allowed servers offers a choice.
bool serverSwitchShown(const FrameServices& services);

// Signs out (errors ignored), forgets both tokens, stores the origin and reloads at "/".
void switchServer(FrameServices& services, const QString& origin);

// Keeps a server switch at the bottom left of its parent, 12 px from the edges, above the
// parent's other children (the sign-in screens).
class FloatingServerSwitch final : public QObject {
    Q_OBJECT
public:
    static constexpr int kEdgePx = 12;
    // Null when the switch is not shown; else owned by `page`.
    static FloatingServerSwitch* attach(FrameServices& services, QWidget* page);

    ServerSwitch* widget() const { return m_switch; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FloatingServerSwitch(FrameServices& services, QWidget* page);
    void place();

    QWidget* m_page;
    ServerSwitch* m_switch;
};

} // namespace talvo::frame
