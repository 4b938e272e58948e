#pragma once
// The pricing page (/pricing): the heading with the billing switch, the plan cards, the contact
// line and the comparison table. Signed in it stands in the shell with the title "Plans"; signed
// out it stands alone under the logo and the language switch, with the floating server switch;
// while the session loads it shows a four-line skeleton. Buying opens the checkout in the browser
// (a visitor goes to registration) and arms the return to the subscription tab.

#include "ui/billing/PricingRules.h"
#include "ui/frame/Page.h"

#include <QPointer>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace talvo::net {
class ResourceLoader;
}
namespace talvo::widgets {
class SegmentedControl;
class Skeleton;
} // namespace talvo::widgets

namespace talvo::billing {

class BillingActions;
class CheckoutReturn;
class PlanCard;
class PlanComparison;

class PricingPage final : public frame::Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidthPx = 1240;
    static constexpr int kLogoHeightPx = 44;
    static constexpr int kLoadingCards = 5;
    static constexpr int kLoadingCardLines = 6;
    static constexpr int kSessionSkeletonLines = 4;

    // `checkoutReturn` (may be none) is armed whenever a checkout opens.
    PricingPage(frame::FrameServices& services, CheckoutReturn* checkoutReturn, const frame::RouteMatch& match,
                QWidget* parent = nullptr);

    QWidget* topBarContent() override { return m_topTitle; }
    void routeChanged(const frame::RouteMatch& match, const frame::Location& location) override;

    net::ResourceLoader* loader() const { return m_loader; }
    BillingActions* actions() const { return m_actions; }
    widgets::SegmentedControl* billingSwitch() const { return m_switch; }
    BillingInterval interval() const { return m_interval; }
    QList<PlanCard*> cards() const { return m_cards; }
    PlanComparison* comparison() const { return m_comparison; }
    bool standalone() const { return m_standalone; }
    bool waitingForSession() const;

    // What a card's button does: a visitor registers, a user buys.
    void choose(const QString& planCode);

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeHeader(QWidget* parent);
    void render();
    void renderPlans();
    void clearBody();
    void setInterval(BillingInterval interval);
    void openContact(const QString& address);
    void restyle();

    frame::FrameServices& m_services;
    QPointer<CheckoutReturn> m_checkoutReturn;
    bool m_standalone;
    net::ResourceLoader* m_loader;
    BillingActions* m_actions;
    QLabel* m_topTitle;
    QLabel* m_logo = nullptr;
    widgets::Skeleton* m_sessionSkeleton;
    QWidget* m_content;
    widgets::SegmentedControl* m_switch;
    QVBoxLayout* m_body;
    QList<PlanCard*> m_cards;
    PlanComparison* m_comparison = nullptr; // a child of the body, gone with it
    BillingInterval m_interval = BillingInterval::Month;
};

} // namespace talvo::billing
