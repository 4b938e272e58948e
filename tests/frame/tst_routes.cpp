// Routes and guards, the router's history, initials, help links and external links.

#include "ui/frame/ExternalLinks.h"
#include "ui/frame/HelpLinks.h"
#include "ui/frame/Router.h"
#include "ui/frame/Routes.h"

#include <QTest>

using namespace talvo::frame;

// Checks route resolution against session state, route parameters, Location parsing, the Router's
// back and forward history, initials from an email address, help page URLs for each build kind,
// and which URL schemes ExternalLinks opens. Table-driven slots pair a _data slot of rows with a
// slot that checks them. resolve flattens each RouteMatch into a short string so that one column
// can hold redirects, the loading state and pages.
class RouteTest final : public QObject {
    Q_OBJECT

private slots:
    void resolve_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("session");      // 0 loading, 1 signed out, 2 user, 3 admin
        QTest::addColumn<QString>("expected"); // "page:name[+shell]", "redirect:target", "loading"

        QTest::newRow("root") << "/" << 2 << "redirect:/chart";
        QTest::newRow("login needs nobody") << "/login?next=%2Fchart" << 1 << "page:login";
        QTest::newRow("pricing standalone") << "/pricing" << 1 << "page:pricing";
        // Pricing is shown on its own while the session loads or when signed out, but inside the
        // shell for a signed-in user. Its query does not change the match.
        QTest::newRow("pricing while the session loads") << "/pricing" << 0 << "page:pricing";
        QTest::newRow("pricing in the shell") << "/pricing?x=1" << 2 << "page:pricing+shell";
        QTest::newRow("chart waits for session") << "/chart" << 0 << "loading";
        // A signed-out visit to a guarded page redirects to login, with the whole path and query
        // percent-encoded into next.
        QTest::newRow("chart signed out")
            << "/chart?i=BINANCE:BTCUSDT" << 1 << "redirect:/login?next=%2Fchart%3Fi%3DBINANCE%3ABTCUSDT";
        QTest::newRow("account tab signed out")
            << "/account/security" << 1 << "redirect:/login?next=%2Faccount%2Fsecurity";
        QTest::newRow("chart signed in") << "/chart" << 2 << "page:chart+shell";
        QTest::newRow("account tab") << "/account/profile" << 2 << "page:account+shell";
        // A trailing slash resolves the same as the path without it.
        QTest::newRow("trailing slash") << "/developer/" << 2 << "page:developer+shell";
        // A plain user on an admin page is sent to /chart. An admin with no section or an unknown
        // section goes to /admin/sources.
        QTest::newRow("admin for a user") << "/admin/users" << 2 << "redirect:/chart";
        QTest::newRow("admin section") << "/admin/users" << 3 << "page:admin+shell";
        QTest::newRow("admin item") << "/admin/users/42" << 3 << "page:admin+shell";
        QTest::newRow("admin without section") << "/admin" << 3 << "redirect:/admin/sources";
        QTest::newRow("admin unknown section") << "/admin/nope" << 3 << "redirect:/admin/sources";
        // An unknown path, or one with more segments than any route, gives the notFound page
        // rather than a redirect.
        QTest::newRow("unknown") << "/nowhere" << 2 << "page:notFound";
        QTest::newRow("too deep") << "/account/a/b" << 2 << "page:notFound";
    }

    void resolve()
    {
        QFETCH(QString, location);
        QFETCH(int, session);
        QFETCH(QString, expected);
        // Maps the session code onto SessionView's three flags: loading only for 0, signed in for
        // 2 and 3, admin only for 3. A signed-out session (1) sets all three false.
        const SessionView view{session == 0, session >= 2, session == 3};
        const RouteMatch match = resolveRoute(Location::parse(location), view);
        QString actual;
        switch (match.kind) {
        // Redirect targets are compared through Location::toString, so the encoded next value must
        // survive the round trip.
        case RouteKind::Redirect: actual = QStringLiteral("redirect:") + match.target.toString(); break;
        case RouteKind::SessionLoading: actual = QStringLiteral("loading"); break;
        case RouteKind::Page:
            actual = QStringLiteral("page:") + match.name + (match.shell ? QStringLiteral("+shell") : QString());
            break;
        }
        QCOMPARE(actual, expected);
    }

    void routeParameters()
    {
        // The percent-encoded id is decoded when it is put into params, so a%20b arrives as "a b".
        const RouteMatch match =
            resolveRoute(Location::parse(QStringLiteral("/admin/users/a%20b")), SessionView{false, true, true});
        QCOMPARE(match.params.value("section"), QStringLiteral("users"));
        QCOMPARE(match.params.value("id"), QStringLiteral("a b"));
    }

    void locationParsing()
    {
        // The fragment after the query is kept in its own field, and toString puts path, query and
        // fragment back together in that order. queryValue decodes the percent escapes in a value.
        const Location location = Location::parse(QStringLiteral("/auth/link?x=1#token=abc"));
        QCOMPARE(location.path, QStringLiteral("/auth/link"));
        QCOMPARE(location.query, QStringLiteral("x=1"));
        QCOMPARE(location.fragment, QStringLiteral("token=abc"));
        QCOMPARE(location.toString(), QStringLiteral("/auth/link?x=1#token=abc"));
        QCOMPARE(Location::parse(QStringLiteral("/login?next=%2Fchart%3Fi%3DX")).queryValue("next"),
                 QStringLiteral("/chart?i=X"));
    }

    void historyPushReplaceBackForward()
    {
        // Trace: push /chart, push /account, then replace it with /account/profile, so the history
        // holds /chart and /account/profile. Back goes to /chart and forward returns. Navigating
        // after back drops the forward entry.
        Router router;
        router.navigate(QStringLiteral("/chart"));
        router.navigate(QStringLiteral("/account"));
        router.navigate(QStringLiteral("/account/profile"), true);
        QVERIFY(router.canGoBack());
        router.back();
        QCOMPARE(router.current().path, QStringLiteral("/chart"));
        router.forward();
        QCOMPARE(router.current().path, QStringLiteral("/account/profile"));
        router.back();
        router.navigate(QStringLiteral("/developer"));
        QVERIFY(!router.canGoForward());
    }

    void initials_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("initials");
        // Initials come from the part before @, split on runs of dots, underscores and hyphens.
        // Two or more parts give the first letters of the first two parts. A single part gives its
        // first two letters, and a one-letter part gives one letter. All are upper-cased, and with
        // no letters the result is ?.
        QTest::newRow("two parts") << "anna.kovacs@x.hu"
                                   << "AK";
        QTest::newRow("one letter") << "x@y.z"
                                    << "X";
        QTest::newRow("two letters") << "jo@y.z"
                                     << "JO";
        QTest::newRow("runs of separators") << "a__-b.c@y.z"
                                            << "AB";
        QTest::newRow("leading separator") << ".kim@y.z"
                                           << "KI";
        QTest::newRow("nothing") << "@y.z"
                                 << "?";
        QTest::newRow("only separators") << "._-@y.z"
                                         << "?";
    }

    void initials()
    {
        QFETCH(QString, email);
        QFETCH(QString, initials);
        QCOMPARE(initialsOf(email), initials);
    }

    void helpLinks()
    {
        using talvo::net::BuildKind;
        // The desktop build links to the public site for the hosted API and to a local host and
        // port for a loopback API. In that loopback case a de request yields lang=en. The web
        // build uses a relative path.
        QCOMPARE(helpPageUrl(HelpPage::Guide, "hu", BuildKind::Desktop, "https://talvo.app/api/v1"),
                 QStringLiteral("https://talvo.app/guide.html?lang=hu"));
        QCOMPARE(helpPageUrl(HelpPage::Signals, "de", BuildKind::Desktop, "http://127.0.0.1:8080/api/v1"),
                 QStringLiteral("http://127.0.0.1:5173/signals.html?lang=en"));
        QCOMPARE(helpPageUrl(HelpPage::Guide, "en", BuildKind::Web, "/api/v1"), QStringLiteral("/guide.html?lang=en"));
    }

    void externalLinksOnlyForSafeSchemes_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        // Among these rows only https, mailto and tel are opened. file, javascript, the app's own
        // talvo scheme and an unparsable URL are refused.
        QTest::newRow("https") << "https://etherscan.io/x" << true;
        QTest::newRow("mailto") << "mailto:help@talvo.app" << true;
        QTest::newRow("tel") << "tel:+3612345678" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("own scheme") << "talvo://auth/link" << false;
        QTest::newRow("garbage") << "ht tp://x" << false;
    }

    void externalLinksOnlyForSafeSchemes()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        ExternalLinks links;
        bool called = false;
        // The injected opener records that it was called and returns true. A refused URL must
        // therefore both return false and never reach the opener.
        links.setOpener([&called](const QUrl&) { return called = true; });
        QCOMPARE(links.openExternal(url), opened);
        QCOMPARE(called, opened);
    }
};

int runRouteTests(int argc, char** argv)
{
    // Returns qExec's result for this suite, which main adds to its failure total.
    RouteTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_routes.moc"
