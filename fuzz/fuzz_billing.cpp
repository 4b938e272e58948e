// The billing answers: the plan list and the subscription, with the questions the pricing page and
// the subscription card ask of them.

#include "fuzz/FuzzInput.h"
#include "ui/billing/BillingRecords.h"

using namespace talvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QJsonValue value = fuzz::jsonOf(fuzz::bytesOf(data, size));
    const QList<billing::PlanRecord> plans = billing::plansFromJson(value);
    for (const billing::PlanRecord& plan : billing::shownPlans(plans)) {
        plan.hasScopedFeature(QStringLiteral("indicators"), QStringLiteral("basic"));
        plan.hasScopedFeature(QStringLiteral("telegram"), QStringLiteral("fractal"));
    }
    billing::contactAddress(plans);
    const billing::SubscriptionRecord subscription = billing::subscriptionFromJson(value);
    subscription.holdsLive(QStringLiteral("PRO"));
    subscription.shownPlanName();
    subscription.fromWalletToken();
    return 0;
}
