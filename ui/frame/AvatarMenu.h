#pragma once
// The avatar's menu: the user's address and badges (plan, administrator, the linked wallet
// token), then Account, Subscription, Plans and pricing, Help, How to read the signals and Sign
// out. A press outside or Escape closes it.

#include <QFrame>

namespace talvo::frame {

struct FrameServices;

class AvatarMenu final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidthPx = 240;

    AvatarMenu(FrameServices& services, QWidget* parent = nullptr);

    // Opens below the right edge of `anchor`.
    void openBelow(QWidget* anchor);

private:
    void addItem(const QString& key, std::function<void()> action, const QString& iconBody = {});

    FrameServices& m_services;
};

} // namespace talvo::frame
