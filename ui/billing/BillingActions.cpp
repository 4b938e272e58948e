/*
 * Runs billing's checkout and portal calls, plus the URL checks that gate opening service
 * addresses. checkout and openPortal each set a busy state (the plan code or the portal flag),
 * post to the service and clear that state in the reply; each refuses while either state is set. A
 * checkout refusal with code plan_change_in_portal and a true portal detail goes on to the portal
 * request, whose reply clears the checkout state. Every reply callback holds a QPointer and does
 * nothing once the object is gone.
 */
#include "ui/billing/BillingActions.h"

#include "ui/billing/BillingLog.h"
#include "ui/frame/ExternalLinks.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ErrorText.h"
#include "ui/net/ServiceClient.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QPointer>

namespace talvo::billing {

namespace {

const QString kPlanChangeInPortal = QStringLiteral("plan_change_in_portal");

bool isLoopbackHost(const QString& host)
{
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool asksForPortal(const net::RequestError& error)
{
    // A missing or non-boolean portal detail reads as false, so the refusal is then reported as a
    // plain failure.
    return error.isApi() && error.api.code == kPlanChangeInPortal &&
           error.api.details.toObject().value("portal").toBool(false);
}

} // namespace

bool isServicePageAllowed(const QUrl& url, bool development)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("https"))
        return true;
    return development && scheme == QStringLiteral("http") && isLoopbackHost(url.host());
}

bool isContactAllowed(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    // A mailto address needs a non-empty path; https needs a host and no user info.
    if (scheme == QStringLiteral("mailto"))
        return !url.path().isEmpty();
    return scheme == QStringLiteral("https") && !url.host().isEmpty() && url.userInfo().isEmpty();
}

BillingActions::BillingActions(net::ServiceClient& client, frame::ExternalLinks& links, bool development,
                               QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_links(links)
    , m_development(development)
{
}

void BillingActions::checkout(const QString& planCode, BillingInterval interval)
{
    // An empty plan code is ignored, as is any call while a request runs.
    if (busy() || planCode.isEmpty())
        return;
    m_buyingCode = planCode;
    emit busyChanged();
    const QJsonObject body{{"plan_code", planCode}, {"interval", intervalName(interval)}};
    QPointer<BillingActions> self(this);
    m_client.post(QStringLiteral("/billing/checkout"), body, [self, planCode](const net::RequestResult& result) {
        if (!self)
            return;
        // Guards again, because requestPortal may call it later from the portal reply.
        const auto finish = [self] {
            if (!self)
                return;
            self->m_buyingCode.clear();
            emit self->busyChanged();
        };
        if (result.ok()) {
            // checkoutOpened fires only when the page opened; the busy state clears either way.
            if (self->openServicePage(result.value.toObject().value("url").toString()))
                emit self->checkoutOpened(planCode);
            finish();
            return;
        }
        if (asksForPortal(*result.error)) {
            // The plan is changed where the subscription is managed.
            self->requestPortal([finish](bool) { finish(); });
            return;
        }
        self->fail(*result.error);
        finish();
    });
}

void BillingActions::openPortal()
{
    if (busy())
        return;
    m_portalBusy = true;
    emit busyChanged();
    QPointer<BillingActions> self(this);
    requestPortal([self](bool) {
        if (!self)
            return;
        self->m_portalBusy = false;
        emit self->busyChanged();
    });
}

void BillingActions::requestPortal(std::function<void(bool opened)> done)
{
    QPointer<BillingActions> self(this);
    m_client.post(QStringLiteral("/billing/portal"), std::nullopt,
                  [self, done = std::move(done)](const net::RequestResult& result) {
                      if (!self)
                          return;
                      bool opened = false;
                      if (!result.ok()) {
                          self->fail(*result.error);
                      } else if (self->openServicePage(result.value.toObject().value("url").toString())) {
                          opened = true;
                          emit self->portalOpened();
                      }
                      // done runs on every reply that arrives while the object exists, whether or
                      // not a page opened.
                      done(opened);
                  });
}

bool BillingActions::openServicePage(const QString& address)
{
    // Strict parsing turns a malformed address into an invalid URL. A missing url field gives an
    // empty string, which the check refuses.
    const QUrl url(address, QUrl::StrictMode);
    // A refusal from goExternal counts like a failed check; the log records only the scheme, not
    // the address.
    if (!isServicePageAllowed(url, m_development) || !m_links.goExternal(url.toString(QUrl::FullyEncoded))) {
        qCWarning(lcBilling) << "refused to open a billing page of scheme" << url.scheme();
        emit failed(i18n::text(QStringLiteral("billing.cannotOpen")));
        return false;
    }
    return true;
}

void BillingActions::fail(const net::RequestError& error)
{
    emit failed(net::errorText(error));
}

} // namespace talvo::billing
