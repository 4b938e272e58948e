#pragma once
// The frame's own pages: not found, and the stand-in shown for a route whose screen is not part
// of this build.

#include "ui/frame/Page.h"
#include "ui/widgets/LiveText.h"

namespace talvo::frame {

class NotFoundPage final : public Page {
    Q_OBJECT
public:
    NotFoundPage(FrameServices& services, QWidget* parent = nullptr);
};

// A titled, empty page.
class PendingPage final : public Page {
    Q_OBJECT
public:
    PendingPage(const QString& titleKey, QWidget* parent = nullptr);

    // A button under the title that leads on (to a screen already built elsewhere).
    void addLink(widgets::TextSource label, std::function<void()> onClick);
};

} // namespace talvo::frame
