// The substitute service as a client sees it: started as its own process on a free port.

#include "devservice/QrSvg.h"
#include "tests/support/DevServiceProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using talvo::testing::DevServiceProcess;

class DevServiceTest final : public QObject {
    Q_OBJECT

private:
    // A reply as the tests see it. A request that gets no answer within the time limit yields the
    // default, status 0 with an empty body, which then fails any status comparison.
    struct Answer {
        int status = 0;
        QByteArray contentType;
        QJsonObject body;
    };

    // Asks for a full path from the service's origin, without a token, and blocks on the spied
    // finished signal for up to 10 s while the event loop runs. The unique_ptr deletes the reply
    // on every return. A body that is not a JSON object reads as an empty object.
    Answer get(const QString& path)
    {
        QNetworkRequest request(QUrl(m_service.origin() + path));
        std::unique_ptr<QNetworkReply> reply(m_network.get(request));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!finished.wait(10000))
            return {};
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                QJsonDocument::fromJson(reply->readAll()).object()};
    }

    // Unlike get, the path is relative to the service's API base, and every request carries the
    // bearer token. The JSON body goes out with every verb, as {} when none is given;
    // sendCustomRequest lets PATCH and DELETE carry it.
    Answer send(const QByteArray& verb, const QString& path, const QString& token, const QJsonObject& body = {})
    {
        QNetworkRequest request(QUrl(m_service.baseUrl() + path));
        request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        std::unique_ptr<QNetworkReply> reply(
            m_network.sendCustomRequest(request, verb, QJsonDocument(body).toJson(QJsonDocument::Compact)));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!finished.wait(10000))
            return {};
        // An empty reply, as with 204, does not parse and yields an empty object.
        const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
        // A list answer is handed over as {"items": [...]}.
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                document.isArray() ? QJsonObject{{"items", document.array()}} : document.object()};
    }

    // One process serves all the tests and is started once in initTestCase. Sessions and account
    // changes made by one test therefore remain for the tests that follow.
    DevServiceProcess m_service;
    QNetworkAccessManager m_network;

private slots:
    // A failure here stops the remaining tests, since each of them needs the running service.
    void initTestCase() { QVERIFY(m_service.start()); }

    void buildInformation()
    {
        const Answer answer = get(QStringLiteral("/api/v1/meta/build"));
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.contentType, QByteArray("application/json"));
        const QJsonObject api = answer.body.value("api").toObject();
        // The commit must be exactly 40 characters, and built_at must be a positive time.
        QCOMPARE(api.value("commit").toString().size(), 40);
        QVERIFY(api.value("built_at").toDouble() > 0);
        QVERIFY(answer.body.value("markets").isArray());
        // At least one market must be listed.
        QVERIFY(!answer.body.value("markets").toArray().isEmpty());
    }

    // The set-up's QR code: a square symbol of 21 + 4k modules inside a quiet zone of four.
    void qrCodeOfAnAuthenticatorUri()
    {
        const QString svg = talvo::devservice::qrSvg(QStringLiteral(
            "otpauth://totp/TALVO:trader%40talvo.dev?secret=JBMRJ6EKCWZR0FQOGWITP2VPTILP1DCI&issuer=TALVO"));
        const QRegularExpressionMatch box = QRegularExpression(QStringLiteral("viewBox=\"0 0 (\\d+) ")).match(svg);
        QVERIFY(box.hasMatch());
        // The viewBox side includes a quiet zone of four on each side, so 8 is taken off. A
        // version-1 symbol would give 29 − 8 = 21; this URI needs a larger symbol, so the count
        // exceeds 21 in steps of four.
        const int modules = box.captured(1).toInt() - 8;
        QVERIFY(modules > 21);
        QCOMPARE((modules - 21) % 4, 0);
        // The first dark module sits at (4, 4), just inside the quiet zone: the top-left corner of
        // a finder pattern.
        QVERIFY(svg.contains(QStringLiteral("<path fill=\"#000\" d=\"M4 4h1v1h-1z"))); // finder pattern corner
    }

    // A renewal keeps the session (and its row in the list); signing out one session ends only it.
    void sessionsKeepTheirIdAcrossRenewals()
    {
        // Two sign-ins for one account make two sessions. The count of 2 below relies on this
        // account having no earlier sessions in the shared service.
        const QString first = m_service.sessionToken(QStringLiteral("kereskedo@talvo.dev"));
        const QString second = m_service.sessionToken(QStringLiteral("kereskedo@talvo.dev"));
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        const QJsonArray before = send("GET", QStringLiteral("/me/sessions"), first).body.value("items").toArray();
        QCOMPARE(before.size(), 2);
        QString sid;
        QString other;
        for (const QJsonValue& row : before)
            (row.toObject().value("current").toBool() ? sid : other) = row.toObject().value("sid").toString();
        QVERIFY(!sid.isEmpty() && !other.isEmpty());

        // Renewing with first returns a new token and retires first, which then gets 401.
        const Answer renewed = send("POST", QStringLiteral("/auth/refresh"), first);
        QCOMPARE(renewed.status, 200);
        const QString token = renewed.body.value("token").toString();
        QCOMPARE(send("GET", QStringLiteral("/me"), first).status, 401);
        const QJsonArray after = send("GET", QStringLiteral("/me/sessions"), token).body.value("items").toArray();
        // There are still two rows, because the renewal kept the session. It has the same sid, a
        // refresh count of 1, and a renewal limit later than the new token's expiry.
        QCOMPARE(after.size(), 2);
        for (const QJsonValue& row : after) {
            const QJsonObject session = row.toObject();
            if (session.value("current").toBool()) {
                QCOMPARE(session.value("sid").toString(), sid);
                QCOMPARE(session.value("refresh_count").toInt(), 1);
                QVERIFY(session.value("renew_until").toDouble() > session.value("token_expires_at").toDouble());
            }
        }

        // Ending the other session makes second's token get 401. A second delete of the same sid
        // gives 404, and one session is left.
        QCOMPARE(send("DELETE", QStringLiteral("/me/sessions/") + other, token).status, 204);
        QCOMPARE(send("GET", QStringLiteral("/me"), second).status, 401);
        QCOMPARE(send("DELETE", QStringLiteral("/me/sessions/") + other, token).status, 404);
        QCOMPARE(send("GET", QStringLiteral("/me/sessions"), token).body.value("items").toArray().size(), 1);
    }

    // Each row is a refusal. A notify that is not an object, or an unknown locale, gives 422. A
    // malformed new address gives 422 before the code is looked at, and a taken address gives 409.
    // This account has no authenticator, so recovery codes and deletion both give 409.
    void accountChangesAreChecked_data()
    {
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("notify must be an object")
            << QByteArray("PATCH") << "/me" << QJsonObject{{"notify", true}} << 422;
        QTest::newRow("unknown locale") << QByteArray("PATCH") << "/me" << QJsonObject{{"locale", "de"}} << 422;
        QTest::newRow("new address checked first")
            << QByteArray("POST") << "/me/email" << QJsonObject{{"new_email", "x@y"}, {"totp", "123456"}} << 422;
        QTest::newRow("address in use") << QByteArray("POST") << "/me/email"
                                        << QJsonObject{{"new_email", "admin@talvo.dev"}, {"totp", "123456"}} << 409;
        QTest::newRow("codes need an authenticator")
            << QByteArray("POST") << "/me/recovery-codes" << QJsonObject{{"totp", "123456"}} << 409;
        QTest::newRow("deletion needs an authenticator")
            << QByteArray("DELETE") << "/me" << QJsonObject{{"totp", "123456"}} << 409;
    }

    void accountChangesAreChecked()
    {
        QFETCH(QByteArray, verb);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        // Each row gets a fresh session. The GET that follows shows that a refused change leaves
        // the session usable.
        const QString token = m_service.sessionToken(QStringLiteral("free@talvo.dev"));
        QCOMPARE(send(verb, path, token, body).status, status);
        QCOMPARE(send("GET", QStringLiteral("/me"), token).status, 200);
    }

    // Refusals come back as {"error": {"code": …}}. The code tells apart cases that share a
    // status, such as the four 409s here.
    void billingRefusals_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        const QString checkout = QStringLiteral("/billing/checkout");
        QTest::newRow("a plan change belongs in the portal")
            << "trader@talvo.dev" << checkout << QJsonObject{{"plan_code", "CORE"}, {"interval", "month"}} << 409
            << "plan_change_in_portal";
        QTest::newRow("an add-on needs a plan")
            << "free@talvo.dev" << checkout << QJsonObject{{"plan_code", "BOOK"}, {"interval", "month"}} << 409
            << "addon_needs_plan";
        QTest::newRow("no yearly price") << "free@talvo.dev" << checkout
                                         << QJsonObject{{"plan_code", "MAX"}, {"interval", "year"}} << 422
                                         << "no_price";
        QTest::newRow("sold by contract")
            << "free@talvo.dev" << checkout << QJsonObject{{"plan_code", "ENTERPRISE"}, {"interval", "month"}} << 409
            << "plan_by_contract";
        QTest::newRow("unknown plan") << "free@talvo.dev" << checkout
                                      << QJsonObject{{"plan_code", "NOPE"}, {"interval", "month"}} << 422
                                      << "unknown_plan";
        QTest::newRow("no portal before a first purchase")
            << "free@talvo.dev"
            << "/billing/portal" << QJsonObject{} << 409 << "no_customer";
    }

    void billingRefusals()
    {
        QFETCH(QString, email);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        const Answer answer = send("POST", path, m_service.sessionToken(email), body);
        QCOMPARE(answer.status, status);
        const QJsonObject error = answer.body.value("error").toObject();
        QCOMPARE(error.value("code").toString(), code);
        // For a plan change, the details must also point to the portal.
        if (code == u"plan_change_in_portal")
            QCOMPARE(error.value("details").toObject().value("portal").toBool(), true);
    }

    void checkoutHandsOverTheServicesOwnPage()
    {
        const QString token = m_service.sessionToken(QStringLiteral("free@talvo.dev"));
        const Answer answer = send("POST", QStringLiteral("/billing/checkout"), token,
                                   QJsonObject{{"plan_code", "PRO"}, {"interval", "year"}});
        QCOMPARE(answer.status, 200);
        const QUrl page(answer.body.value("url").toString());
        QCOMPARE(page.scheme(), QStringLiteral("http"));
        QCOMPARE(page.host(), QStringLiteral("127.0.0.1"));
        QVERIFY(page.path().startsWith(QStringLiteral("/api/v1/dev/billing/checkout/")));
        // Asking for a checkout buys nothing yet.
        QCOMPARE(send("GET", QStringLiteral("/billing/subscription"), token).body.value("plan"), QJsonValue());
        // Both plan fields must be JSON null. QJsonValue() is null, and a missing key, which reads
        // as undefined, would not match it.
        QCOMPARE(send("GET", QStringLiteral("/me"), token).body.value("plan_code"), QJsonValue());
    }

    void notifyIsKeptWhole()
    {
        const QString token = m_service.sessionToken(QStringLiteral("free@talvo.dev"));
        // The object mixes booleans with a string. It must come back unchanged, both from /me and
        // under user in the export.
        const QJsonObject notify{{"product_updates", true}, {"security", true}, {"digest", "weekly"}};
        // PATCH answers 204 with no body.
        QCOMPARE(send("PATCH", QStringLiteral("/me"), token, QJsonObject{{"notify", notify}}).status, 204);
        QCOMPARE(send("GET", QStringLiteral("/me"), token).body.value("notify").toObject(), notify);
        QCOMPARE(
            send("GET", QStringLiteral("/me/export"), token).body.value("user").toObject().value("notify").toObject(),
            notify);
    }

    // Each path must get a 404 with the JSON error body, even outside the API. The /api/v10 row
    // shows that /api/v1 is matched as a whole segment, not as a text prefix.
    void unknownPathsGetTheErrorBody_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("unknown under the api") << QStringLiteral("/api/v1/no/such/thing");
        QTest::newRow("outside the api") << QStringLiteral("/index.html");
        QTest::newRow("prefix lookalike") << QStringLiteral("/api/v10/meta/build");
    }

    void unknownPathsGetTheErrorBody()
    {
        QFETCH(QString, path);
        const Answer answer = get(path);
        QCOMPARE(answer.status, 404);
        const QJsonObject error = answer.body.value("error").toObject();
        QCOMPARE(error.value("code").toString(), QStringLiteral("not_found"));
        QVERIFY(!error.value("message").toString().isEmpty());
    }
};

int runMarketAccessTests(int argc, char** argv);
int runMarketArchiveTests(int argc, char** argv);
int runForwardLinesTests(int argc, char** argv);

// A QCoreApplication is needed for the event loop and the network manager. The failure counts of
// this suite and the three others are summed into the exit status.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    DevServiceTest test;
    int failures = QTest::qExec(&test, argc, argv);
    failures += runMarketAccessTests(argc, argv);
    failures += runMarketArchiveTests(argc, argv);
    failures += runForwardLinesTests(argc, argv);
    return failures;
}

#include "tst_devservice.moc"
