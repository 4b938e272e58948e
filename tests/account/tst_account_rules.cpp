// The account page's plain rules: the device text of a session, the renewals, the code error, the
// export text, the tab ids, and the program's links for e-mail change confirmations.

#include "ui/account/AccountExport.h"
#include "ui/account/AccountTabs.h"
#include "ui/account/CodeDialog.h"
#include "ui/account/SessionRows.h"
#include "ui/frame/DeepLinkListener.h"
#include "ui/frame/Router.h"
#include "ui/frame/SignInLinks.h"
#include "ui/i18n/Localisation.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace talvo;

// Checks the account page's plain functions and the link parsing, without the account fixture.
class AccountRulesTest final : public QObject {
    Q_OBJECT

private slots:
    // Texts are compared in English unless a test switches the language itself.
    void init() { i18n::setLocale(QStringLiteral("en")); }

    // The rows show which match wins in the device text: the desktop client names the app before
    // any browser, Edge and Opera win over Chrome, Chrome over Safari, Android over Linux and
    // iPhone over Mac OS X.
    void deviceText_data()
    {
        QTest::addColumn<QString>("agent");
        QTest::addColumn<bool>("hasAgent");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("expected");
        const QString chromeOnWindows = QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 "
                                                       "(KHTML, like Gecko) Chrome/120.0 Safari/537.36");
        QTest::newRow("desktop client on Windows") << chromeOnWindows << true << "desktop"
                                                   << "TALVO app on Windows";
        QTest::newRow("Chrome before Safari") << chromeOnWindows << true << "web"
                                              << "Chrome on Windows";
        QTest::newRow("Edge before Chrome")
            << "Mozilla/5.0 (Windows NT 10.0) Chrome/120.0 Safari/537.36 Edg/120.0" << true << "web"
            << "Edge on Windows";
        QTest::newRow("Opera before Chrome")
            << "Mozilla/5.0 (X11; Linux x86_64) Chrome/119.0 Safari/537.36 OPR/105.0" << true << "web"
            << "Opera on Linux";
        QTest::newRow("Firefox on Android before Linux")
            << "Mozilla/5.0 (Android 14; Mobile; rv:121.0) Gecko/121.0 Firefox/121.0" << true << "web"
            << "Firefox on Android";
        QTest::newRow("iPhone before Mac OS X")
            << "Mozilla/5.0 (iPhone; CPU iPhone OS 17_1 like Mac OS X) Version/17.1 Mobile Safari/604.1" << true
            << "web"
            << "Safari on iOS";
        // Upper-case WINDOWS still finds the system, but a lower-case firefox token is not taken
        // as the browser, which gives the generic "Browser".
        QTest::newRow("system tests ignore case") << "something WINDOWS something" << true << "web"
                                                  << "Browser on Windows";
        QTest::newRow("browser tests keep case") << "agent firefox/1.0 on linux" << true << "web"
                                                 << "Browser on Linux";
        QTest::newRow("ChromeOS") << "Mozilla/5.0 (X11; CrOS x86_64 14541.0.0) Chrome/120.0" << true << "web"
                                  << "Chrome on ChromeOS";
        QTest::newRow("Macintosh") << "Mozilla/5.0 (Macintosh; Intel) Version/17.0 Safari/605.1.15" << true << "web"
                                   << "Safari on macOS";
        // A known browser with no known system gives the browser name alone.
        QTest::newRow("program alone") << "Firefox/121.0" << true << "web"
                                       << "Firefox";
        // Without an agent the desktop client is still named, while a web client becomes "Unknown
        // device".
        QTest::newRow("desktop client without an agent") << QString() << false << "desktop"
                                                         << "TALVO app";
        QTest::newRow("no user agent") << QString() << false << "web"
                                       << "Unknown device";
    }

    void deviceText()
    {
        QFETCH(QString, agent);
        QFETCH(bool, hasAgent);
        QFETCH(QString, client);
        QFETCH(QString, expected);
        // The agent column becomes an absent optional when hasAgent is false, so both kinds of
        // input reach deviceText.
        const std::optional<QString> userAgent = hasAgent ? std::optional<QString>(agent) : std::nullopt;
        QCOMPARE(account::deviceText(userAgent, client), expected);
    }

    // In Hungarian the system goes in brackets after the app name.
    void deviceTextInHungarian()
    {
        i18n::setLocale(QStringLiteral("hu"));
        QCOMPARE(account::deviceText(QStringLiteral("Mozilla/5.0 (Windows NT 10.0)"), QStringLiteral("desktop")),
                 QStringLiteral("TALVO alkalmazás (Windows)"));
    }

    // Zero and negative counts both read "Not yet", and one has its own word.
    void renewals_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("negative") << -1 << "Not yet";
        QTest::newRow("zero") << 0 << "Not yet";
        QTest::newRow("one") << 1 << "Once";
        QTest::newRow("more") << 3 << "3 times";
    }

    void renewals()
    {
        QFETCH(int, count);
        QFETCH(QString, expected);
        QCOMPARE(account::renewalsText(count), expected);
    }

    // Rows without a sid are dropped, null fields become empty optionals, and the same rows are
    // read when an object wraps them under "items".
    void sessionRowsKeepOnlyRowsWithASid()
    {
        const QJsonArray answer{QJsonObject{{"sid", "a"},
                                            {"current", true},
                                            {"client", "desktop"},
                                            {"refresh_count", 2},
                                            {"user_agent", QJsonValue::Null},
                                            {"token_expires_at", 1000}},
                                QJsonObject{{"current", false}},
                                QJsonObject{{"sid", "b"}, {"client", "web"}, {"refresh_count", QJsonValue::Null}}};
        const QList<account::SessionRow> rows = account::sessionRowsFromJson(answer);
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows[0].current);
        QCOMPARE(rows[0].refreshCount, std::optional<int>(2));
        QVERIFY(!rows[0].userAgent);
        QCOMPARE(rows[0].tokenExpiresAtMs, std::optional<qint64>(1000));
        QVERIFY(!rows[1].refreshCount);
        QCOMPARE(account::sessionRowsFromJson(QJsonObject{{"items", answer}}).size(), 2);
    }

    // A code error counts as incorrect only with status 422 and "wrong" anywhere in the message,
    // in any case; every other error still gives some text.
    void codeError_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("incorrect");
        QTest::newRow("wrong code") << 422 << "wrong code" << true;
        QTest::newRow("any case") << 422 << "That code is WRONG" << true;
        QTest::newRow("422 without wrong") << 422 << "invalid e-mail address" << false;
        QTest::newRow("wrong but not 422") << 400 << "wrong code" << false;
        QTest::newRow("server error") << 500 << "internal error" << false;
    }

    void codeError()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(bool, incorrect);
        const net::RequestError error =
            net::RequestError::fromApi(net::ApiError{status, QStringLiteral("x"), message, {}, std::nullopt});
        const QString text = account::codeErrorText(error);
        QCOMPARE(text == QStringLiteral("Incorrect code. Try again."), incorrect);
        QVERIFY(!text.isEmpty());
    }

    // The export text uses two blanks per level and reads back as the same object.
    void exportIsIndentedByTwoBlanks()
    {
        const QJsonObject value{{"user", QJsonObject{{"email", "a@b.c"}, {"list", QJsonArray{1, 2}}}}};
        const QByteArray text = account::exportText(value);
        QVERIFY2(text.contains("\n  \"user\": {\n    \"email\": \"a@b.c\""), text.constData());
        QVERIFY(text.contains("\n      1,\n"));
        QVERIFY(!text.contains("\n   \"")); // never four-blank steps
        QCOMPARE(QJsonDocument::fromJson(text).object(), value);
    }

    // The profile tab has the empty id and the plain /account path; the other tabs use /account/
    // followed by their id.
    void tabIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("tab"); // -1: unknown
        QTest::newRow("profile") << "" << int(account::AccountTab::Profile);
        QTest::newRow("security") << "security" << int(account::AccountTab::Security);
        QTest::newRow("chart settings") << "chart-settings" << int(account::AccountTab::ChartSettings);
        QTest::newRow("colours") << "colors" << int(account::AccountTab::Colours);
        // Only the spelling "colors" is an id, so "colours" is unknown.
        QTest::newRow("unknown") << "colours" << -1;
    }

    void tabIds()
    {
        QFETCH(QString, id);
        QFETCH(int, tab);
        const std::optional<account::AccountTab> found = account::tabFromId(id);
        QCOMPARE(found ? int(*found) : -1, tab);
        if (found)
            QCOMPARE(account::tabPath(*found), id.isEmpty() ? QStringLiteral("/account") : "/account/" + id);
    }

    // Only the auth/link and auth/email routes of the program's scheme with a long enough token
    // are accepted, with the token in the fragment or the query and with one slash or two.
    void appLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("route"); // empty: refused
        // Thirty-two characters of letters, digits, underscore and hyphen, accepted in every
        // well-formed row.
        const QString token = QStringLiteral("abcdefghijklmnopqrstuvwxyz_-0123");
        QTest::newRow("sign-in link") << "talvo://auth/link#token=" + token << "/auth/link";
        QTest::newRow("e-mail confirmation") << "talvo://auth/email#token=" + token << "/auth/email";
        QTest::newRow("path form") << "talvo:/auth/email#token=" + token << "/auth/email";
        QTest::newRow("query form") << "talvo://auth/email?token=" + token << "/auth/email";
        // Three characters are too short to pass.
        QTest::newRow("short token") << "talvo://auth/email#token=abc"
                                     << "";
        // A percent-escaped character added to the token makes the link refused.
        QTest::newRow("bad characters") << "talvo://auth/email#token=" + token + "%24"
                                        << "";
        QTest::newRow("other route") << "talvo://auth/other#token=" + token << "";
        // The same route on a web address is refused: only the program's own scheme counts.
        QTest::newRow("web address") << "http://127.0.0.1/auth/email#token=" + token << "";
    }

    // parseAppLink accepts both routes, while parseSignInLink accepts only /auth/link.
    void appLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, route);
        const std::optional<frame::SignInLink> parsed = frame::parseAppLink(link);
        QCOMPARE(parsed ? parsed->route : QString(), route);
        // A sign-in link stays what it was: the e-mail form is not a sign-in.
        QCOMPARE(frame::parseSignInLink(link).has_value(), route == QStringLiteral("/auth/link"));
    }

    // The listener routes an e-mail link to /auth/email and keeps "token=" with the token as the
    // route's fragment.
    void emailLinkOpensTheConfirmation()
    {
        frame::Router router;
        frame::DeepLinkListener listener(router, net::BuildKind::Desktop);
        const QString token = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
        listener.handle({QStringLiteral("talvo://auth/email#token=") + token});
        QCOMPARE(router.current().path, QStringLiteral("/auth/email"));
        QCOMPARE(router.current().fragment, QStringLiteral("token=") + token);
    }
};

// Runner called by the shared main; returns the number of failed tests.
int runAccountRulesTests(int argc, char** argv)
{
    AccountRulesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_account_rules.moc"
