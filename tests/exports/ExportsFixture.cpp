/*
 * Builds a signed-in application frame on the exports page over a scripted transport whose answers
 * come from the fixture's own fields. start() installs a router that strips the API prefix from
 * each request path and picks a reply from me, instruments, catalog, coverage, exportList or the
 * estimate and request functions. A test edits those fields, or swaps the two functions, before
 * calling start(). settle() drains timers and queued events so the page's chain of loads can
 * finish. sentCount, card, find and toastTexts then read back what happened.
 */
#include "ExportsFixture.h"

#include "ui/exports/ExportCodes.h"
#include "ui/exports/ExportsPage.h"
#include "ui/frame/FrameServices.h"
#include "ui/widgets/Toasts.h"

#include <QCoreApplication>
#include <QJsonDocument>

namespace talvo::testing {

namespace {

const QString kApi = QStringLiteral("/api/v1");

// Any value that is not an object is serialised as an array, so a value that is neither comes out
// as an empty array; every field routed here is one or the other.
QByteArray bytesOf(const QJsonValue& value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
}

// The status defaults to 200, so most routes pass only the body; the two middle fields stay
// default-constructed.
net::HttpAnswer json(const QJsonValue& value, int status = 200)
{
    return net::HttpAnswer{status, {}, {}, bytesOf(value)};
}

// book_step is 0.01 only for an instrument with a book and null otherwise, so the second
// instrument built below has no order book step.
QJsonObject instrument(const QString& canonical, bool book)
{
    return QJsonObject{{"canonical", canonical}, {"quote", "USDT"},
                       {"price_decimals", 2},    {"history_from_ms", 1'785'542'400'000.0}, // 2026-08-01
                       {"book", book},           {"book_step", book ? QJsonValue(0.01) : QJsonValue()}};
}

} // namespace

ExportsFixture::ExportsFixture()
{
    // The entitlements grant the export feature and a long view window; a test that empties the
    // features gets the locked card instead.
    me = QJsonObject{{"id", 1},
                     {"email", "trader@talvo.dev"},
                     {"role", "user"},
                     {"plan", "Pro"},
                     {"locale", "en"},
                     {"entitlements", QJsonObject{{"features", QJsonObject{{"export", QJsonArray{"indicators"}},
                                                                           {"orderbook", QJsonArray{"heatmap"}}}},
                                                  {"view_days", 3650}}},
                     {"token_expires_in_s", 7200},
                     {"token_age_s", 0}};
    instruments = QJsonArray{instrument(QStringLiteral("BINANCE:BTCUSDT"), true),
                             instrument(QStringLiteral("BINANCE:SOLUSDT"), false)};
    // The catalog lists every code the page knows, so by default no preset needs a code that is
    // missing.
    for (const exports::ExportCode& code : exports::exportCodes())
        catalog.append(QJsonObject{{"code", code.code}, {"type", code.family}});
    // b_ms is null, and the book starts later than the history; a test that needs another coverage
    // replaces this object.
    coverage = QJsonObject{{"history_from_ms", 1'785'542'400'000.0},
                           {"b_ms", QJsonValue()},
                           {"book_from_ms", 1'790'726'400'000.0},     // 2026-09-30
                           {"book_1m_from_ms", 1'794'182'400'000.0}}; // 2026-11-09
    // The default estimate ignores the body; its 1747 columns equal the Ancient preset's width
    // checked in the model tests.
    estimate = [](const QJsonObject&) {
        return json(QJsonObject{{"columns", 1747},
                                {"rows", 21000},
                                {"bytes_estimate", 31'000'000},
                                {"seconds_estimate", 95},
                                {"from_ms", 1'791'158'400'000.0},
                                {"to_ms", 1'797'249'300'000.0}});
    };
    // A 202 carrying an id is the accepted answer to a request.
    request = [](const QJsonObject&) { return json(QJsonObject{{"id", "exp-9"}}, 202); };
}

ExportsFixture::~ExportsFixture()
{
    // The frame goes first, while the transport and the estimate and request functions its pending
    // work may reach are still alive; by reverse declaration order those functions would otherwise
    // be destroyed before it.
    frame.reset();
}

void ExportsFixture::start()
{
    // The router must be in place before the frame exists, since starting the frame sends its
    // first loads through this transport.
    transport.setAutoAnswer([this](const net::HttpRequest& request) -> net::HttpResult {
        // The /api/v1 prefix is cut off before matching; the coverage route matches by suffix, so
        // it answers for any instrument.
        const QString path = request.url.path().mid(kApi.size());
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        if (path == u"/me")
            return json(me);
        if (path == u"/instruments")
            return json(instruments);
        if (path == u"/indicators/catalog")
            return json(catalog);
        if (path.endsWith(u"/coverage"))
            return json(coverage);
        if (path == u"/exports/estimate")
            return estimate(body);
        // POST is checked before the plain path, so only a POST reaches the request function and
        // any other method gets the list.
        if (path == u"/exports" && request.method == "POST")
            return this->request(body);
        if (path == u"/exports")
            return json(exportList);
        // Unrouted paths answer 404 with an empty body.
        return net::HttpAnswer{404, {}, {}, {}};
    });
    frame = std::make_unique<frame::AppFrame>(frame::AppFrameConfig{timers,
                                                                    store,
                                                                    network,
                                                                    transport,
                                                                    net::BuildKind::Desktop,
                                                                    {},
                                                                    QStringLiteral("http://127.0.0.1:8080/api/v1"),
                                                                    {}});
    // Registers the exports route with a factory that builds a fresh page from the frame's
    // services.
    frame->addPage(QStringLiteral("exports"), [](frame::FrameServices& s, const frame::RouteMatch&,
                                                 const frame::Location&) { return new exports::ExportsPage(s); });
    frame->resize(1100, 1000);
    frame->show();
    frame->start(QStringLiteral("/exports"));
    settle();
}

void ExportsFixture::settle()
{
    // A fixed ten rounds of zero-length timer advances, deferred deletes and event processing let
    // each reply trigger its follow-up requests; a chain longer than ten rounds is left
    // unfinished.
    for (int round = 0; round < 10; ++round) {
        timers.advance(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

int ExportsFixture::sentCount(const QByteArray& method, const QString& path) const
{
    int count = 0;
    for (int i = 0; i < transport.sentCount(); ++i) {
        const net::HttpRequest& request = transport.request(i);
        // The path is compared whole with the prefix restored, so counting /exports does not count
        // /exports/estimate.
        count += request.method == method && request.url.path() == kApi + path ? 1 : 0;
    }
    return count;
}

exports::ExportsCard* ExportsFixture::card() const
{
    // Null when the current page is not an exports page.
    auto* page = qobject_cast<exports::ExportsPage*>(frame->currentPage());
    return page ? page->card() : nullptr;
}

QStringList ExportsFixture::toastTexts() const
{
    return frame->services().toasts.texts();
}

} // namespace talvo::testing
