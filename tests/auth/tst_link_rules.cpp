// Sign-in links and page addresses, the manual key, the recovery codes file and the error texts.

#include "ui/auth/AuthRules.h"
#include "ui/auth/LinkVerifications.h"
#include "ui/frame/SignInLinks.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ErrorText.h"
#include "ui/net/HttpStatus.h"

#include <QJsonObject>
#include <QTest>

using namespace talvo;

namespace {
// Sixteen characters of letters, digits, underscore and hyphen: the shortest token a sign-in link
// accepts, since fifteen is rejected below.
const QString kToken16 = QStringLiteral("abcdEFGH1234_-xy");
} // namespace

// Checks the plain rules behind the sign-in screens without a frame or a transport.
class LinkRulesTest final : public QObject {
    Q_OBJECT

private slots:
    void init() { i18n::setLocale(QStringLiteral("en")); }

    void signInLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("token"); // empty: not a sign-in link
        QTest::addColumn<bool>("queryForm");
        QTest::newRow("host form") << "talvo://auth/link#token=" + kToken16 << kToken16 << false;
        QTest::newRow("path form") << "talvo:/auth/link#token=" + kToken16 << kToken16 << false;
        // Extra and trailing slashes still count as the link path.
        QTest::newRow("slashes collapse") << "talvo:///auth//link/#token=" + kToken16 << kToken16 << false;
        QTest::newRow("blanks trimmed") << "  talvo://auth/link#token=" + kToken16 + "\n" << kToken16 << false;
        // queryForm is true only when the token came from the query.
        QTest::newRow("older query form") << "talvo://auth/link?token=" + kToken16 << kToken16 << true;
        // When both parts carry a token, the fragment's is used and the link counts as fragment
        // form.
        QTest::newRow("fragment beats query")
            << "talvo://auth/link?token=queryTOKENqueryTOKEN#token=" + kToken16 << kToken16 << false;
        // Tokens are accepted from 16 to 256 characters; one below or above that is not a sign-in
        // link.
        QTest::newRow("15 characters") << "talvo://auth/link#token=" + kToken16.left(15) << QString() << false;
        QTest::newRow("256 characters") << "talvo://auth/link#token=" + QString(256, u'a') << QString(256, u'a')
                                        << false;
        QTest::newRow("257 characters") << "talvo://auth/link#token=" + QString(257, u'a') << QString() << false;
        // A plus sign is outside the allowed characters, so the whole link is rejected.
        QTest::newRow("plus sign") << "talvo://auth/link#token=abcdEFGH1234+xyz" << QString() << false;
        // The scheme must be the app's own; https with the same path does not count.
        QTest::newRow("other scheme") << "https://auth/link#token=" + kToken16 << QString() << false;
        QTest::newRow("other path") << "talvo://auth/other#token=" + kToken16 << QString() << false;
        QTest::newRow("no token") << "talvo://auth/link" << QString() << false;
        QTest::newRow("not a url") << "::::" << QString() << false;
    }
    void signInLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, token);
        QFETCH(bool, queryForm);
        const std::optional<frame::SignInLink> parsed = frame::parseSignInLink(link);
        // A link parses only for rows with a token, so the empty token column doubles as
        // "rejected".
        QCOMPARE(parsed.has_value(), !token.isEmpty());
        if (parsed) {
            QCOMPARE(parsed->token, token);
            QCOMPARE(parsed->queryForm, queryForm);
        }
    }

    void appLinkEncodesTheToken()
    {
        QCOMPARE(frame::appLinkFor(kToken16), "talvo://auth/link#token=" + kToken16);
        // The token is percent-encoded in the fragment: a blank becomes "%20".
        QCOMPARE(frame::appLinkFor(QStringLiteral("a b")), QStringLiteral("talvo://auth/link#token=a%20b"));
    }

    void addressTokens_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("fromQuery");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("fragment") << "/auth/link#token=abc"
                                  << "abc" << false << "/auth/link";
        // A query token is decoded and trimmed, "%20abc%20" becoming "abc", and removed while the
        // other parameters stay in order.
        QTest::newRow("query, others kept") << "/auth/link?app=1&token=%20abc%20&x=2"
                                            << "abc" << true << "/auth/link?app=1&x=2";
        // With both, the fragment's token wins and both tokens are removed; the fragment keeps its
        // other parameters.
        QTest::newRow("both: the fragment's") << "/auth/link?token=old#token=new&app=1"
                                              << "new" << false << "/auth/link#app=1";
        // With no token the address comes back unchanged.
        QTest::newRow("none") << "/auth/link?app=1"
                              << "" << false << "/auth/link?app=1";
    }
    void addressTokens()
    {
        QFETCH(QString, address);
        QFETCH(QString, token);
        QFETCH(bool, fromQuery);
        QFETCH(QString, cleaned);
        const auth::AddressToken found = auth::takeAddressToken(frame::Location::parse(address));
        QCOMPARE(found.token, token);
        QCOMPARE(found.fromQuery, fromQuery);
        QCOMPARE(found.cleaned.toString(), cleaned);
    }

    void emailCheck_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "anna@talvo.dev" << true;
        // A domain without a dot is rejected.
        QTest::newRow("no dot") << "anna@talvo" << false;
        QTest::newRow("blank inside") << "an na@talvo.dev" << false;
        QTest::newRow("two at signs") << "a@b@c.d" << false;
        // An address that starts with the at sign has no local part and is rejected.
        QTest::newRow("empty local part") << "@talvo.dev" << false;
    }
    void emailCheck()
    {
        QFETCH(QString, email);
        QFETCH(bool, valid);
        QCOMPARE(auth::isEmailAddress(email), valid);
    }

    void manualKey_data()
    {
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("grouped");
        QTest::newRow("sixteen") << "otpauth://totp/TALVO:a@b.c?secret=JBFHX9CSUMMI2IFV&issuer=TALVO"
                                 << "JBFHX9CSUMMI2IFV"
                                 << "JBSW Y3DP EHPK 3PXP";
        // The parameter name matches in any case, and the value is percent-decoded:
        // "ABCDEFGH%32%33" gives "ABCDEFGH23", grouped as "ABCD EFGH 23".
        QTest::newRow("ten, name in any case") << "otpauth://totp/x?issuer=T&SECRET=ABCDEFGH%32%33"
                                               << "ABCDEFGH23"
                                               << "ABCD EFGH 23";
        // Without a secret the key is empty, and grouping an empty key gives an empty string.
        QTest::newRow("no secret") << "otpauth://totp/x?issuer=T"
                                   << ""
                                   << "";
    }
    void manualKey()
    {
        QFETCH(QString, uri);
        QFETCH(QString, key);
        QFETCH(QString, grouped);
        QCOMPARE(auth::manualKeyOf(uri), key);
        QCOMPARE(auth::groupedKey(key), grouped);
    }

    void recoveryCodesFile()
    {
        // The file has a heading line, a blank line, one code per line, another blank line and a
        // closing sentence.
        QCOMPARE(auth::recoveryCodesFileText({QStringLiteral("aaaa-bbbb"), QStringLiteral("cccc-dddd")}),
                 QStringLiteral("TALVO recovery codes\n\naaaa-bbbb\ncccc-dddd\n\nEach code works once. Keep them "
                                "somewhere safe.\n"));
    }

    void codeErrors_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("key"); // empty: the pipeline's own sentence
        // Only a 422 whose message contains "wrong", in any case, becomes the incorrect-code text.
        QTest::newRow("wrong, any case") << 422 << "Wrong code"
                                         << "auth.incorrectCode";
        // A 401 on the code step means the pending sign-in ran out.
        QTest::newRow("timed out") << 401 << "invalid pending token"
                                   << "auth.signInTimedOut";
        // A 422 without the word "wrong" falls back to the general error sentence.
        QTest::newRow("422 without wrong") << 422 << "this code was already used; wait for the next one"
                                           << "";
        // Status 500 uses the general sentence even though its message contains "wrong"; the word
        // only counts on a 422.
        QTest::newRow("server") << 500 << "wrong turn"
                                << "";
    }
    void codeErrors()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(QString, key);
        net::ApiError api;
        api.status = status;
        api.message = message;
        const net::RequestError error = net::RequestError::fromApi(api);
        // Rows with an empty key expect net::errorText's sentence for the same error.
        QCOMPARE(auth::codeErrorText(error), key.isEmpty() ? net::errorText(error) : i18n::text(key));
    }

    void linkErrors_data()
    {
        QTest::addColumn<int>("status"); // 0: no answer at all
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("text");
        QTest::newRow("expired") << 400 << "expired"
                                 << "auth.linkExpired"
                                 << "Links work for 15 minutes. Request a new one.";
        QTest::newRow("used") << 410 << "used"
                              << "auth.linkUsed"
                              << "Each link works once. Request a new one.";
        QTest::newRow("unknown") << 400 << "unknown"
                                 << "auth.linkInvalid"
                                 << "Request a new link.";
        // A 4xx without a known reason is treated as an invalid link.
        QTest::newRow("other 4xx") << 404 << ""
                                   << "auth.linkInvalid"
                                   << "Request a new link.";
        QTest::newRow("rate limited") << 429 << ""
                                      << "error.generic"
                                      << "Too many requests. Try again in 3s.";
        QTest::newRow("server") << 500 << ""
                                << "error.generic"
                                << "X.";
        QTest::newRow("no answer") << 0 << ""
                                   << "error.generic"
                                   << "Connection refused.";
    }
    void linkErrors()
    {
        QFETCH(int, status);
        QFETCH(QString, reason);
        QFETCH(QString, heading);
        QFETCH(QString, text);
        net::ApiError api;
        api.status = status;
        api.message = QStringLiteral("x");
        // Only 429 rows get a Retry-After value, so only they show a wait.
        if (status == net::http::kTooManyRequests)
            api.retryAfterS = 3;
        if (!reason.isEmpty())
            api.details = QJsonObject{{"reason", reason}};
        // Status 0 stands for no answer at all, so it becomes a network error instead of an API
        // error.
        const net::RequestError error = status == 0 ? net::RequestError::network(QStringLiteral("connection refused"))
                                                    : net::RequestError::fromApi(api);
        const auth::LinkErrorTexts texts = auth::linkErrorTexts(error);
        QCOMPARE(texts.headingKey, heading);
        QCOMPARE(texts.text, text);
        // An address without a token is reported with the same heading as an invalid link.
        QCOMPARE(auth::linkErrorTexts(auth::missingTokenError()).headingKey, QStringLiteral("auth.linkInvalid"));
    }

    void linkDecisions_data()
    {
        QTest::addColumn<int>("status"); // 0: no answer at all, 1: a success with an unreadable body
        QTest::addColumn<bool>("decided");
        QTest::newRow("valid") << 200 << true;
        QTest::newRow("expired, used or unknown") << 400 << true;
        QTest::newRow("gone") << 410 << true;
        // Timeouts, rate limits, server errors, no answer and an unreadable body are not verdicts,
        // so the same link may be sent again.
        QTest::newRow("request timeout") << 408 << false;
        QTest::newRow("rate limited") << 429 << false;
        QTest::newRow("server") << 500 << false;
        QTest::newRow("gateway") << 503 << false;
        QTest::newRow("no answer") << 0 << false;
        QTest::newRow("unreadable answer") << 1 << false;
    }
    // Only the service's verdict on a link is kept for its token.
    void linkDecisions()
    {
        QFETCH(int, status);
        QFETCH(bool, decided);
        // A default result carries no error, which stands for a 200 with a readable body.
        net::RequestResult result;
        if (status == 0) {
            result.error = net::RequestError::network(QStringLiteral("down"));
        } else if (status == 1) {
            result.error = net::RequestError::badBody(QStringLiteral("garbage"));
        } else if (!net::http::isSuccess(status)) {
            net::ApiError api;
            api.status = status;
            result.error = net::RequestError::fromApi(api);
        }
        QCOMPARE(auth::isLinkDecision(result), decided);
    }
};

int runLinkRulesTests(int argc, char** argv)
{
    LinkRulesTest test;
    // Runs every slot of the suite and returns QTest's result, zero when all pass.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_link_rules.moc"
