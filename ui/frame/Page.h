#pragma once
// A screen of the interface, plugged into the frame by route. Pages never draw chrome; a page
// may offer content for the top bar's page slot.

#include "ui/frame/Routes.h"

#include <QWidget>

#include <functional>

namespace talvo::frame {

struct FrameServices;

class Page : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Content for the top bar's page slot (owned by the page), or none.
    virtual QWidget* topBarContent() { return nullptr; }
    // The route changed but still names this page (for example another query).
    virtual void routeChanged(const RouteMatch& /*match*/, const Location& /*location*/) {}
};

using PageFactory = std::function<Page*(FrameServices&, const RouteMatch&, const Location&)>;

} // namespace talvo::frame
