#pragma once
// The chrome around a signed-in page: top bar, navigation rail, content area and status bar.

#include <QWidget>

class QScrollArea;

namespace talvo::frame {

class BuildPoller;
class NavRail;
class StatusBar;
class TopBar;
struct FrameServices;

class Shell final : public QWidget {
    Q_OBJECT
public:
    Shell(FrameServices& services, BuildPoller* poller, QWidget* parent = nullptr);

    // Shows `page` in the content area; the shell takes ownership.
    void setPage(QWidget* page);
    QWidget* page() const { return m_page; }
    void refresh();

    TopBar* topBar() const { return m_topBar; }
    NavRail* rail() const { return m_rail; }
    StatusBar* statusBar() const { return m_statusBar; }

private:
    TopBar* m_topBar;
    NavRail* m_rail;
    StatusBar* m_statusBar;
    QWidget* m_content;
    QWidget* m_page = nullptr;
};

} // namespace talvo::frame
