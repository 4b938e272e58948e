#pragma once
// The account's subscription card: "Current plan" with the plan and status badges, the renewal or
// end date, a failed payment's grace date, the add-ons, "Change plan" or "Choose a plan" (to the
// pricing page) and "Billing and invoices" (the billing portal in the browser). After a checkout
// it follows the purchase: the subscription is read again until the bought plan is live. Other
// units may add sections of their own between the lines and the buttons. A linked wallet token
// adds its line (and names the plan it grants); linking or unlinking it reads the subscription
// again.

#include "ui/billing/BillingRecords.h"

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace talvo::frame {
struct FrameServices;
}
namespace talvo::net {
class ResourceLoader;
}
namespace talvo::widgets {
class PageState;
}
namespace talvo::billing {
class BillingActions;
class CheckoutPoll;
} // namespace talvo::billing

namespace talvo::account {

class SubscriptionCard final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kSkeletonLines = 4;

    explicit SubscriptionCard(frame::FrameServices& services, QWidget* parent = nullptr);

    // Reads the subscription again every 2 s until `planCode` is live (at most 15 times).
    void followCheckout(const QString& planCode);
    // A section of another unit, shown under the plan's lines (the card does not manage it).
    void addSection(QWidget* section);

    const std::optional<billing::SubscriptionRecord>& subscription() const { return m_subscription; }
    net::ResourceLoader* loader() const { return m_loader; }
    billing::CheckoutPoll* poll() const { return m_poll; }
    billing::BillingActions* actions() const { return m_actions; }
    widgets::PageState* state() const { return m_state; }
    QPushButton* planButton() const { return m_planButton; }
    QPushButton* billingButton() const { return m_billingButton; }
    // The badge texts and lines shown, in order.
    QStringList badgeTexts() const;
    QStringList lineTexts() const;

private:
    void render();
    void addBadge(const QString& text, const QString& tone = {});
    QLabel* addLine(const QString& text, const QString& tone = QStringLiteral("secondary"));
    void addRenewalLine(QVBoxLayout* layout, std::optional<qint64> periodEndMs, std::optional<qint64> cancelAtMs);

    frame::FrameServices& m_services;
    net::ResourceLoader* m_loader;
    billing::BillingActions* m_actions;
    billing::CheckoutPoll* m_poll;
    widgets::PageState* m_state;
    QHBoxLayout* m_badges;
    QWidget* m_body;
    QVBoxLayout* m_lines;
    QVBoxLayout* m_sections;
    QPushButton* m_planButton;
    QPushButton* m_billingButton;
    std::optional<billing::SubscriptionRecord> m_subscription;
    bool m_tokenLinked = false;
};

// "YYYY-MM-DD" of an epoch time in the computer's zone.
QString subscriptionDate(qint64 atMs);
// The key of a status badge, or empty for a status shown as it is.
QString statusKey(const QString& status);

} // namespace talvo::account
