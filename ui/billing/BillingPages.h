#pragma once
// Plugs the billing screens into the frame: the pricing page, with the one checkout-return
// watcher of the interface (owned by the frame).

namespace talvo::frame {
class AppFrame;
}

namespace talvo::billing {

class CheckoutReturn;

CheckoutReturn* addBillingPages(frame::AppFrame& frame);

} // namespace talvo::billing
