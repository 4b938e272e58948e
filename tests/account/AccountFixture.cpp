/*
 * Builds a signed-in account frame for tests over a scripted transport. The constructor fills the
 * user that GET /me returns, and start() installs an automatic answerer, builds the frame with the
 * account and billing pages, records links instead of opening them and routes to the given path.
 * Tests script answers per method and path, call settle() to let queued work run, then read back
 * request counts and bodies. The answerer reads `answers`, `me` and `signedIn` at each request, so
 * changes made after start() still take effect.
 */
#include "AccountFixture.h"

#include "ui/billing/BillingPages.h"
#include "ui/frame/ExternalLinks.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/Router.h"
#include "ui/i18n/Localisation.h"
#include "ui/widgets/Toasts.h"

#include <QApplication>
#include <QJsonDocument>
#include <QTest>

namespace talvo::testing {

namespace {

// Prefix of every service path; requests are matched on the part of the URL path after it.
const QString kApi = QStringLiteral("/api/v1");

// Key of the answers table, the method and path joined by one blank: "GET" and "/me" give "GET
// /me".
QString keyOf(const QByteArray& method, const QString& path)
{
    return QString::fromLatin1(method) + u' ' + path;
}

// Compact JSON of an object or array; any other value, including the default undefined body, gives
// an empty body.
QByteArray bytesOf(const QJsonValue& value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    return {};
}

} // namespace

AccountFixture::AccountFixture()
{
    // The user answered to GET /me; since the answer is built from this object at each request,
    // tests may edit it before or after start().
    me = QJsonObject{{"id", 7},
                     {"email", "trader@talvo.dev"},
                     {"role", "user"},
                     {"plan", "Pro"},
                     {"locale", "en"},
                     {"notify", QJsonObject{{"product_updates", false}, {"weekly_digest", true}}},
                     {"entitlements", QJsonObject{{"features", QJsonObject{}}, {"view_days", 365}}},
                     {"token_expires_in_s", 7200},
                     {"token_age_s", 0}};
}

AccountFixture::~AccountFixture()
{
    // The stores hold references into the frame's services, so they are dropped before the frame.
    stores.reset();
    frame.reset();
}

void AccountFixture::start(const QString& at)
{
    // Every request is answered at once: GET /me gives `me` with 200 while signedIn is true and
    // 401 otherwise; any other method and path gives its scripted answer, or 204 with no body when
    // none is set.
    transport.setAutoAnswer([this](const net::HttpRequest& request) -> net::HttpResult {
        // Strips the prefix by its length, so "/api/v1/me/sessions" becomes "/me/sessions"; the
        // prefix itself is not checked.
        const QString path = request.url.path().mid(kApi.size());
        if (path == u"/me" && request.method == "GET")
            return signedIn ? net::HttpAnswer{200, {}, {}, bytesOf(me)} : net::HttpAnswer{401, {}, {}, {}};
        return answers.value(keyOf(request.method, path), net::HttpAnswer{204, {}, {}, {}});
    });
    // The frame runs on the fixture's manual timers, memory store, network status and scripted
    // transport, as a desktop build against the local base address.
    frame = std::make_unique<frame::AppFrame>(frame::AppFrameConfig{timers,
                                                                    store,
                                                                    network,
                                                                    transport,
                                                                    net::BuildKind::Desktop,
                                                                    {},
                                                                    QStringLiteral("http://127.0.0.1:8080/api/v1"),
                                                                    {}});
    frame::FrameServices& services = frame->services();
    // The stores need the frame's client, timers, store and session, so they can only be made once
    // the frame exists.
    stores =
        std::make_unique<indicators::UserStores>(services.client, services.timers, services.store, services.session);
    // The account page reads *stores when it is built, so the stores must exist before start()
    // routes to it.
    frame->addPage(QStringLiteral("account"),
                   [this](frame::FrameServices& s, const frame::RouteMatch& match, const frame::Location&) {
                       return new account::AccountPage(s, *stores, match);
                   });
    checkoutReturn = billing::addBillingPages(*frame);
    // Addresses the program asks to open are recorded in `opened` and reported as opened, without
    // reaching the system.
    services.links.setOpener([this](const QUrl& url) {
        opened << url;
        return true;
    });
    frame->resize(1100, 900);
    frame->show();
    // Routing is followed by settle() so that GET /me and the first page loads are answered before
    // the test goes on.
    frame->start(at);
    settle();
}

void AccountFixture::answer(const QByteArray& method, const QString& path, int status, const QJsonValue& body)
{
    // Replaces any earlier answer for the same method and path.
    answers.insert(keyOf(method, path), net::HttpAnswer{status, {}, {}, bytesOf(body)});
}

void AccountFixture::answerError(const QByteArray& method, const QString& path, int status, const QString& code,
                                 const QString& message)
{
    // Wraps the code and message in the service's error shape, {"error":{"code":…,"message":…}}.
    answer(method, path, status, QJsonObject{{"error", QJsonObject{{"code", code}, {"message", message}}}});
}

void AccountFixture::settle()
{
    // Ten rounds let a chain of answers, timers and deletions run; each round advances the manual
    // timers by zero, deletes objects queued with deleteLater, then handles the other posted
    // events.
    for (int round = 0; round < 10; ++round) {
        timers.advance(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

int AccountFixture::sentCount(const QByteArray& method, const QString& path) const
{
    int count = 0;
    for (int i = 0; i < transport.sentCount(); ++i) {
        const net::HttpRequest& request = transport.request(i);
        // Compares the method and the full path, prefix included.
        count += request.method == method && request.url.path() == kApi + path ? 1 : 0;
    }
    return count;
}

QJsonObject AccountFixture::lastBody(const QByteArray& method, const QString& path) const
{
    // Walks back from the newest request, so the last matching one wins.
    for (int i = transport.sentCount() - 1; i >= 0; --i) {
        const net::HttpRequest& request = transport.request(i);
        if (request.method == method && request.url.path() == kApi + path)
            return QJsonDocument::fromJson(request.body).object();
    }
    return {};
}

QString AccountFixture::path() const
{
    return frame->services().router.current().toString();
}

account::AccountPage* AccountFixture::page() const
{
    // Null when the current page is not an AccountPage.
    return qobject_cast<account::AccountPage*>(frame->currentPage());
}

QStringList AccountFixture::toastTexts() const
{
    return frame->services().toasts.texts();
}

} // namespace talvo::testing
