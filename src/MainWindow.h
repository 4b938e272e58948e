#pragma once
// The program's one window: the system frame around the interface.

#include "src/AppConfig.h"

#include <QPointer>
#include <QWidget>

namespace talvo::host {

class MainWindow final : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(const AppConfig& config, QWidget* parent = nullptr);

    // Leaves the minimised state, shows the window and asks for the input focus.
    void bringForward();
    // Puts `content` into the window, replacing (and deleting) the previous content.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

private:
    QPointer<QWidget> m_content;
};

} // namespace talvo::host
