#pragma once
// The two billing calls that hand back an address to open: a checkout for a plan (a refusal that
// says the change belongs in the billing portal opens the portal instead) and the billing portal.
// Addresses from the service open in the system browser through the frame's URL opener, and only
// when they are safe: https, or the development service's own loopback pages in a development
// build. One call at a time; failures are reported as a sentence for an error toast.

#include "ui/billing/PricingRules.h"

#include <QObject>
#include <QUrl>

namespace talvo::frame {
class ExternalLinks;
}
namespace talvo::net {
class ServiceClient;
struct RequestError;
} // namespace talvo::net

namespace talvo::billing {

// An address from the service that the program may open: https; plain http only to the loopback
// development service, and only when `development` allows it.
bool isServicePageAllowed(const QUrl& url, bool development);
// A contact address the pricing page may offer: mailto or https.
bool isContactAllowed(const QUrl& url);

class BillingActions final : public QObject {
    Q_OBJECT
public:
    BillingActions(net::ServiceClient& client, frame::ExternalLinks& links, bool development,
                   QObject* parent = nullptr);

    // POST /billing/checkout for `planCode` and open the answer's address.
    void checkout(const QString& planCode, BillingInterval interval);
    // POST /billing/portal and open the answer's address.
    void openPortal();

    bool busy() const { return !m_buyingCode.isEmpty() || m_portalBusy; }
    // The plan whose checkout runs, or empty.
    const QString& buyingCode() const { return m_buyingCode; }
    bool portalBusy() const { return m_portalBusy; }

signals:
    void busyChanged();
    // The checkout page of `planCode` is open in the browser.
    void checkoutOpened(const QString& planCode);
    void portalOpened();
    // A sentence for an error toast.
    void failed(const QString& text);

private:
    void requestPortal(std::function<void(bool opened)> done);
    bool openServicePage(const QString& address);
    void fail(const net::RequestError& error);

    net::ServiceClient& m_client;
    frame::ExternalLinks& m_links;
    bool m_development;
    QString m_buyingCode;
    bool m_portalBusy = false;
};

} // namespace talvo::billing
