/*
 * Builds a signed-in application frame showing the developer page over a scripted transport, so
 * each test decides what the service answers. The transport's answer function strips the API
 * prefix from each request path, serves GET /me from the me object at the moment of the request,
 * and otherwise looks up answers by method and path, falling back to an empty 204. Tests grant
 * features and set answers, call start, then call settle after each action so queued replies,
 * timers and deletions run. sentCount, lastBody and lastQuery read the transport's record of sent
 * requests, and the destructor tears the frame down before any other member.
 */
#include "DeveloperFixture.h"

#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/widgets/Toasts.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>

namespace talvo::testing {

namespace {

// Every request path carries this prefix; the helpers below match paths written without it.
const QString kApi = QStringLiteral("/api/v1");

// Method and prefix-free path joined by one space, for example "DELETE /api-keys/k1".
QString keyOf(const QByteArray& method, const QString& path)
{
    return QString::fromLatin1(method) + u' ' + path;
}

// Only objects and arrays become body bytes; any other value, including the default null body,
// gives an empty body as used for 204 answers.
QByteArray bytesOf(const QJsonValue& value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    return {};
}

} // namespace

DeveloperFixture::DeveloperFixture()
{
    // The signed-in user served on GET /me; grant later replaces its entitlements.
    me = QJsonObject{{"id", 7},
                     {"email", "trader@talvo.dev"},
                     {"role", "user"},
                     {"plan", "Pro"},
                     {"locale", "en"},
                     {"entitlements", QJsonObject{{"features", QJsonObject{}}, {"view_days", 365}}},
                     {"token_expires_in_s", 7200},
                     {"token_age_s", 0}};
    // By default both features are granted so the cards open; tests pass an empty list to lock
    // them.
    grant({"api", "ai"});
}

DeveloperFixture::~DeveloperFixture()
{
    frame.reset();
}

void DeveloperFixture::grant(const QStringList& features)
{
    QJsonObject granted;
    // Each feature maps to a one-element array; the whole features object is replaced, so an
    // earlier grant is dropped rather than extended.
    for (const QString& feature : features)
        granted.insert(feature, QJsonArray{"yes"});
    me.insert("entitlements", QJsonObject{{"features", granted}, {"view_days", 365}});
}

void DeveloperFixture::start(const QString& at)
{
    transport.setAutoAnswer([this](const net::HttpRequest& request) -> net::HttpResult {
        // Drops as many characters as the prefix has without checking them, so "/api/v1/me"
        // becomes "/me".
        const QString path = request.url.path().mid(kApi.size());
        // me is serialized on each request, so a grant made after start is served on the next GET
        // /me.
        if (path == u"/me" && request.method == "GET")
            return net::HttpAnswer{200, {}, {}, bytesOf(me)};
        // Any method and path without a set answer gets 204 with an empty body.
        return answers.value(keyOf(request.method, path), net::HttpAnswer{204, {}, {}, {}});
    });
    // The base URL ends in the same prefix that kApi strips and that the helpers below add back.
    frame = std::make_unique<frame::AppFrame>(frame::AppFrameConfig{timers,
                                                                    store,
                                                                    network,
                                                                    transport,
                                                                    net::BuildKind::Desktop,
                                                                    {},
                                                                    QStringLiteral("http://127.0.0.1:8080/api/v1"),
                                                                    {}});
    // Registers the developer route; the factory hands the page the frame's services.
    frame->addPage(QStringLiteral("developer"), [](frame::FrameServices& s, const frame::RouteMatch&,
                                                   const frame::Location&) { return new developer::DeveloperPage(s); });
    frame->resize(1200, 1000);
    frame->show();
    // Opens the given route, then settle lets the first requests be answered before the test looks
    // at the page.
    frame->start(at);
    settle();
}

void DeveloperFixture::answer(const QByteArray& method, const QString& path, int status, const QJsonValue& body)
{
    // A later answer for the same method and path replaces the earlier one.
    answers.insert(keyOf(method, path), net::HttpAnswer{status, {}, {}, bytesOf(body)});
}

void DeveloperFixture::answerError(const QByteArray& method, const QString& path, int status, const QString& code,
                                   const QString& message)
{
    // Wraps code and message in an "error" object, the body shape the page reads failures from.
    answer(method, path, status, QJsonObject{{"error", QJsonObject{{"code", code}, {"message", message}}}});
}

void DeveloperFixture::settle()
{
    // Ten rounds because each step can queue work for the next, such as a reply arming a
    // zero-delay timer or a closed dialog scheduling its deletion; work chained deeper than that
    // stays pending.
    for (int round = 0; round < 10; ++round) {
        timers.advance(0);
        // processEvents does not run deleteLater outside an event loop, so deferred deletions are
        // sent explicitly; tests that expect a QPointer to turn null rely on this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

int DeveloperFixture::sentCount(const QByteArray& method, const QString& path) const
{
    int count = 0;
    for (int i = 0; i < transport.sentCount(); ++i) {
        const net::HttpRequest& request = transport.request(i);
        // Compares url.path(), so the query string never affects the match, and the path must
        // equal the prefix plus path exactly.
        count += request.method == method && request.url.path() == kApi + path ? 1 : 0;
    }
    return count;
}

QJsonObject DeveloperFixture::lastBody(const QByteArray& method, const QString& path) const
{
    // Scans from the newest request, so the body of the latest matching one is returned.
    for (int i = transport.sentCount() - 1; i >= 0; --i) {
        const net::HttpRequest& request = transport.request(i);
        if (request.method == method && request.url.path() == kApi + path)
            return QJsonDocument::fromJson(request.body).object();
    }
    // No matching request gives an empty object.
    return {};
}

QUrlQuery DeveloperFixture::lastQuery(const QByteArray& method, const QString& path) const
{
    for (int i = transport.sentCount() - 1; i >= 0; --i) {
        const net::HttpRequest& request = transport.request(i);
        if (request.method == method && request.url.path() == kApi + path)
            return QUrlQuery(request.url);
    }
    return {};
}

developer::DeveloperPage* DeveloperFixture::page() const
{
    // qobject_cast gives null when the current page is not the developer page.
    return qobject_cast<developer::DeveloperPage*>(frame->currentPage());
}

QStringList DeveloperFixture::toastTexts() const
{
    return frame->services().toasts.texts();
}

} // namespace talvo::testing
