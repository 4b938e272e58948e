/*
 * Builds the subscription tab as a margin-free column: the subscription card first, then the
 * linking card added through addSection, which also places any later sections below in the order
 * they are added. The location given at construction, and any later one passed to followLocation,
 * reaches the card only when its query reports a successful checkout with a plan that
 * frame::isPlanCode accepts.
 */
#include "ui/account/SubscriptionTab.h"

#include "ui/account/SubscriptionCard.h"
#include "ui/frame/Location.h"
#include "ui/frame/SignInLinks.h"
#include "ui/linking/VesperCard.h"
#include "ui/widgets/DesignTokens.h"

#include <QVBoxLayout>

namespace talvo::account {

SubscriptionTab::SubscriptionTab(frame::FrameServices& services, const frame::Location& location, QWidget* parent)
    : QWidget(parent)
    , m_card(new SubscriptionCard(services, this))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("subscriptionTab"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(widgets::metrics::kSpace16Px);
    m_layout->addWidget(m_card);
    m_vesper = new linking::VesperCard(services, this);
    // Going through addSection puts the linking card in the same layout, directly under the
    // subscription card and above any section added later.
    addSection(m_vesper);
    followLocation(location);
}

void SubscriptionTab::followLocation(const frame::Location& location)
{
    // A missing or different checkout value leaves the card alone, and so does a plan code that
    // isPlanCode rejects.
    if (location.queryValue(QStringLiteral("checkout")) != QStringLiteral("success"))
        return;
    const QString plan = location.queryValue(QStringLiteral("plan"));
    if (frame::isPlanCode(plan))
        m_card->followCheckout(plan);
}

void SubscriptionTab::addSection(QWidget* section)
{
    m_layout->addWidget(section);
}

} // namespace talvo::account
