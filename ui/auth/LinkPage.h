#pragma once
// The link verification screen (/auth/link): takes the token from the address (and removes it
// there), then shows the view of each state of its LinkFlow.

#include "ui/auth/LinkFlow.h"
#include "ui/auth/SignInFrame.h"

#include <functional>
#include <memory>

namespace talvo::auth {

class LinkPage final : public SignInPage {
    Q_OBJECT
public:
    LinkPage(frame::FrameServices& services, const frame::Location& location, QWidget* parent = nullptr);

    LinkFlow* flow() const { return m_flow.get(); }
    void routeChanged(const frame::RouteMatch& match, const frame::Location& location) override;

private:
    void begin(const frame::Location& location);
    void render();
    void showOpenInApp();
    void showCodeEntry();
    void showRecovery();

    std::unique_ptr<LinkFlow> m_flow;
    std::optional<LinkState> m_shown;
    std::function<void()> m_refresh;
    bool m_openedApp = false;
};

} // namespace talvo::auth
