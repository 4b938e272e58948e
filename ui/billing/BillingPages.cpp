/*
 * Creates the frame-owned checkout-return watcher and returns it, then registers the pricing
 * route, whose factory gives each new page that watcher.
 */
#include "ui/billing/BillingPages.h"

#include "ui/billing/CheckoutReturn.h"
#include "ui/billing/PricingPage.h"
#include "ui/frame/AppFrame.h"
#include "ui/frame/Router.h"

#include <QPointer>

namespace talvo::billing {

CheckoutReturn* addBillingPages(frame::AppFrame& frame)
{
    auto* checkoutReturn = new CheckoutReturn(frame.services().router, &frame);
    // Guarded, so a page built after the watcher is destroyed gets null.
    QPointer<CheckoutReturn> watcher(checkoutReturn);
    frame.addPage(QStringLiteral("pricing"),
                  [watcher](frame::FrameServices& services, const frame::RouteMatch& match, const frame::Location&) {
                      return new PricingPage(services, watcher.data(), match);
                  });
    return checkoutReturn;
}

} // namespace talvo::billing
