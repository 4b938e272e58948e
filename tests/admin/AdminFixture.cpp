/*
 * Builds a signed-in administrator's application frame over a scripted transport, for the admin
 * page tests. The constructor sets a default profile and answers for two requests. start then
 * installs an auto-answer, creates the frame with its user stores and theme drafts, adds the admin
 * page, shows the frame at the given path and settles. Each request is answered at the moment it
 * is sent: /me comes from the me object, and every other request comes from the answers table
 * keyed "METHOD path", with an empty 204 when there is no entry. So answers set after start still
 * apply to later requests. The read-back helpers scan the transport's sent requests, matching
 * method and full API path.
 */
#include "AdminFixture.h"

#include "ui/frame/FrameServices.h"
#include "ui/frame/Router.h"
#include "ui/i18n/Localisation.h"
#include "ui/widgets/ThemeManager.h"
#include "ui/widgets/Toasts.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

namespace talvo::testing {

namespace {

// Prefix of every API path. start's base URL ends with it, and the auto-answer strips it, so
// "/api/v1/admin/indicators" is looked up as "/admin/indicators".
const QString kApi = QStringLiteral("/api/v1");

QString keyOf(const QByteArray& method, const QString& path)
{
    // Key shape shared by answer() and the auto-answer, such as "GET /admin/overview".
    return QString::fromLatin1(method) + u' ' + path;
}

QByteArray bytesOf(const QJsonValue& value)
{
    // Objects and arrays become compact JSON. Any other value, including the default null body,
    // gives an empty body, so answer(method, path, 204) sends no content.
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    return {};
}

} // namespace

AdminFixture::AdminFixture()
{
    // The default profile is an admin. Tests may change me before start, because the auto-answer
    // reads it on each /me request.
    me = QJsonObject{{"id", 2},
                     {"email", "admin@talvo.dev"},
                     {"role", "admin"},
                     {"plan", "Max"},
                     {"locale", "en"},
                     {"entitlements", QJsonObject{{"features", QJsonObject{}}, {"view_days", 3650}}},
                     {"token_expires_in_s", 7200},
                     {"token_age_s", 0}};
    // Default bodies for these two requests so they do not get the empty 204 fallback. A test can
    // override either one with answer(), since it replaces by key.
    answer("GET", QStringLiteral("/theme-colors"), 200,
           QJsonObject{{"dark", QJsonValue::Null}, {"light", QJsonValue::Null}});
    answer("GET", QStringLiteral("/indicators/catalog"), 200, QJsonArray{});
}

AdminFixture::~AdminFixture()
{
    // The frame is destroyed explicitly while answers and me still exist. Those two are declared
    // after frame, so they would otherwise be destroyed first, and the auto-answer lambda reads
    // them. stores and drafts have the frame as parent and go with it.
    frame.reset();
}

void AdminFixture::start(const QString& at)
{
    // The lambda captures this and looks up me and answers on every request, never copying them.
    // The prefix is removed by length, so paths are expected to start with kApi.
    transport.setAutoAnswer([this](const net::HttpRequest& request) -> net::HttpResult {
        const QString path = request.url.path().mid(kApi.size());
        // Only GET /me is served from me. Any other method on /me falls through to the table like
        // every other path.
        if (path == u"/me" && request.method == "GET")
            return net::HttpAnswer{200, {}, {}, bytesOf(me)};
        return answers.value(keyOf(request.method, path), net::HttpAnswer{204, {}, {}, {}});
    });
    // The base URL's path is kApi. That is what makes the stripping in the auto-answer and the
    // comparisons in sentCount and lastBody line up.
    frame = std::make_unique<frame::AppFrame>(frame::AppFrameConfig{timers,
                                                                    store,
                                                                    network,
                                                                    transport,
                                                                    net::BuildKind::Desktop,
                                                                    {},
                                                                    QStringLiteral("http://127.0.0.1:8080/api/v1"),
                                                                    {}});
    frame::FrameServices& services = frame->services();
    // Raw pointers owned by the frame through Qt parenting. They stay valid until the frame is
    // reset.
    stores =
        new indicators::UserStores(services.client, services.timers, services.store, services.session, frame.get());
    drafts = new admin::ThemeColourDrafts(services.session, frame.get());
    // Added before start so the router can reach the admin paths when start navigates.
    admin::addAdminPage(*frame, admin::AdminDeps{*stores, *drafts});
    // Sized and shown before starting, so visibility checks such as isVisibleTo and the
    // screenshots in shoot see laid-out widgets.
    frame->resize(1280, 1000);
    frame->show();
    frame->start(at);
    settle();
}

void AdminFixture::answer(const QByteArray& method, const QString& path, int status, const QJsonValue& body)
{
    // QHash::insert replaces any earlier answer for the same method and path. Tests rely on this
    // to go from a refusal to a success on one route.
    answers.insert(keyOf(method, path), net::HttpAnswer{status, {}, {}, bytesOf(body)});
}

void AdminFixture::answerError(const QByteArray& method, const QString& path, int status, const QString& code,
                               const QString& message, const QJsonValue& details)
{
    QJsonObject error{{"code", code}, {"message", message}};
    // details is left out when undefined or null, so the error object then carries only code and
    // message.
    if (!details.isUndefined() && !details.isNull())
        error.insert("details", details);
    answer(method, path, status, QJsonObject{{"error", error}});
}

void AdminFixture::shoot(const QString& prefix, const QString& name)
{
    const QString dir = qEnvironmentVariable("TALVO_SHOT_DIR");
    // Without the variable set, no theme or locale is changed and nothing is saved.
    if (dir.isEmpty())
        return;
    widgets::ThemeManager& theme = frame->services().theme;
    // Two themes times two locales gives four files per call, for example
    // "indicators-list-<theme>-hu.png". The file names are built from widgets::themeNameText.
    for (const widgets::ThemeName shade : {widgets::ThemeName::Dark, widgets::ThemeName::Light}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("hu")}) {
            theme.setTheme(shade);
            i18n::setLocale(locale);
            settle();
            frame->grab().save(QDir(dir).filePath(
                QStringLiteral("%1-%2-%3-%4.png").arg(prefix, name, widgets::themeNameText(shade), locale)));
        }
    }
    // Restores dark and English afterwards, so later checks that compare English texts still pass.
    theme.setTheme(widgets::ThemeName::Dark);
    i18n::setLocale(QStringLiteral("en"));
    settle();
}

void AdminFixture::settle()
{
    // Ten fixed rounds. Each round fires zero-delay manual timers, runs pending deferred deletes,
    // then processes events. Repeating the rounds lets chained work run, such as a reply that
    // starts a reload whose reply then updates widgets.
    for (int round = 0; round < 10; ++round) {
        timers.advance(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

int AdminFixture::sentCount(const QByteArray& method, const QString& path) const
{
    int count = 0;
    for (int i = 0; i < transport.sentCount(); ++i) {
        const net::HttpRequest& request = transport.request(i);
        // Matches the URL path only, so requests that differ only in their query string count
        // together.
        count += request.method == method && request.url.path() == kApi + path ? 1 : 0;
    }
    return count;
}

QJsonObject AdminFixture::lastBody(const QByteArray& method, const QString& path) const
{
    // Scans from the newest request, so the body returned is the last one sent to that method and
    // path. The result is an empty object when nothing matches or when the body is not a JSON
    // object.
    for (int i = transport.sentCount() - 1; i >= 0; --i) {
        const net::HttpRequest& request = transport.request(i);
        if (request.method == method && request.url.path() == kApi + path)
            return QJsonDocument::fromJson(request.body).object();
    }
    return {};
}

QUrlQuery AdminFixture::lastQuery(const QByteArray& method, const QString& path) const
{
    // Same newest-first scan as lastBody, returning the query of the last matching request. The
    // result is empty when nothing matches.
    for (int i = transport.sentCount() - 1; i >= 0; --i) {
        const net::HttpRequest& request = transport.request(i);
        if (request.method == method && request.url.path() == kApi + path)
            return QUrlQuery(request.url);
    }
    return {};
}

QString AdminFixture::currentPath() const
{
    return frame->services().router.current().path;
}

admin::AdminPage* AdminFixture::page() const
{
    return qobject_cast<admin::AdminPage*>(frame->currentPage());
}

QStringList AdminFixture::toastTexts() const
{
    return frame->services().toasts.texts();
}

} // namespace talvo::testing
