#pragma once
// The account's subscription tab: the subscription card, the wallet-token card, and room for the
// sections that follow them. Opened as the return from a checkout (`checkout=success` with the
// bought plan), the card follows the purchase.

#include <QWidget>

class QVBoxLayout;

namespace talvo::frame {
struct FrameServices;
struct Location;
} // namespace talvo::frame

namespace talvo::linking {
class VesperCard;
}

namespace talvo::account {

class SubscriptionCard;

class SubscriptionTab final : public QWidget {
    Q_OBJECT
public:
    SubscriptionTab(frame::FrameServices& services, const frame::Location& location, QWidget* parent = nullptr);

    // The address changed while the tab is shown (a checkout return on the open tab).
    void followLocation(const frame::Location& location);
    // A section of another unit, under the card.
    void addSection(QWidget* section);

    SubscriptionCard* card() const { return m_card; }
    linking::VesperCard* vesperCard() const { return m_vesper; }

private:
    SubscriptionCard* m_card;
    linking::VesperCard* m_vesper = nullptr;
    QVBoxLayout* m_layout;
};

} // namespace talvo::account
