// The frame end to end over a scripted service: the guard, the shell for each role, the theme
// and the build stamp switch.

#include "BuildConfig.h"
#include "tests/support/ScriptedTransport.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/core/NetworkStatus.h"
#include "ui/frame/AboutDialog.h"
#include "ui/frame/AppFrame.h"
#include "ui/frame/NavRail.h"
#include "ui/frame/Router.h"
#include "ui/frame/ServerSwitch.h"
#include "ui/frame/Shell.h"
#include "ui/frame/StatusBar.h"
#include "ui/frame/StatusSlot.h"
#include "ui/frame/TopBar.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ServiceClient.h"
#include "ui/net/Session.h"
#include "ui/widgets/ErrorBox.h"
#include "ui/widgets/ThemeManager.h"

#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace talvo;
using namespace talvo::frame;

namespace {

// Builds a compact /me body. The role is the only field the tests vary.
QByteArray userJson(const QString& role)
{
    return QJsonDocument(QJsonObject{{"id", 1},
                                     {"email", "anna.kovacs@talvo.dev"},
                                     {"role", role},
                                     {"plan", "Pro"},
                                     {"locale", "en"},
                                     {"token_expires_in_s", 7200},
                                     {"token_age_s", 0}})
        .toJson(QJsonDocument::Compact);
}

// Holds everything the AppFrame is built from. frame is declared after the services it uses, so it
// is destroyed before them.
struct FrameFixture {
    core::ManualTimers timers;
    core::MemoryLocalStore store;
    core::ManualNetworkStatus network;
    testing::ScriptedTransport transport;
    std::unique_ptr<AppFrame> frame;
    QString meAnswer; // "" keeps /me pending; "401"; else a role
    QStringList allowedHosts;
    QString baseUrl = QStringLiteral("http://127.0.0.1:8080/api/v1");
    net::BuildKind build = net::BuildKind::Desktop;
    QStringList built; // the pages made, by route name, in order

    // The answers must be scripted before the frame is built, because starting the frame can send
    // /me at once. Only after that are the pages registered and routing started at `at`.
    void start(const QString& at)
    {
        // Answers by path suffix: build info, /me as meAnswer says, and 404 for anything else.
        transport.setAutoAnswer([this](const net::HttpRequest& request) -> net::HttpResult {
            const QString path = request.url.path();
            if (path.endsWith(QStringLiteral("/meta/build")))
                return net::HttpAnswer{200, {}, {}, R"({"api":{},"markets":[]})"};
            if (path.endsWith(QStringLiteral("/me")) && meAnswer == QStringLiteral("401"))
                return net::HttpAnswer{401, {}, {}, {}};
            if (path.endsWith(QStringLiteral("/me")) && meAnswer == QStringLiteral("unreadable"))
                return net::HttpAnswer{200, {}, {}, "<html>proxy login</html>"};
            if (path.endsWith(QStringLiteral("/me")))
                return net::HttpAnswer{200, {}, {}, userJson(meAnswer)};
            return net::HttpAnswer{404, {}, {}, {}};
        });
        // An empty meAnswer removes the auto-answer. Requests then stay pending until the test
        // answers them by hand, as answer(401) does below.
        if (meAnswer.isEmpty())
            transport.setAutoAnswer({});
        frame = std::make_unique<AppFrame>(
            AppFrameConfig{timers, store, network, transport, build, allowedHosts, baseUrl, {}});
        // Each factory appends its route name to `built` when called, so a test can see which
        // pages were made and in what order.
        for (const QString name : {"login", "register", "chart"}) {
            frame->addPage(name, [this, name](FrameServices&, const RouteMatch&, const Location&) {
                built << name;
                return new Page;
            });
        }
        // A fixed window size gives the status bar geometry checks a known width.
        frame->resize(1440, 900);
        frame->show();
        frame->start(at);
    }
    // The router's current location as text, including any query.
    QString path() const { return frame->services().router.current().toString(); }
};

} // namespace

class AppFrameTest final : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { i18n::setLocale(QStringLiteral("en")); }

    void waitsForTheSessionThenSignsOut()
    {
        FrameFixture f;
        f.start(QStringLiteral("/account/security"));
        // While /me is pending there is no shell and no page, only the guard's card.
        QVERIFY(!f.frame->shell());
        QVERIFY(!f.frame->currentPage()); // the guard's card
        // Answers the pending /me with 401.
        f.transport.answer(401);
        // The sign-in route keeps the start path, percent-encoded, in next.
        QCOMPARE(f.path(), QStringLiteral("/login?next=%2Faccount%2Fsecurity"));
        QVERIFY(!f.frame->shell());
    }

    // A 200 for /me that cannot be read does not sign the user out: the guard keeps its place
    // with the failure and "Try again", and asks again by itself a little later.
    void unreadableUserAnswerKeepsTheGuard()
    {
        FrameFixture f;
        f.meAnswer = QStringLiteral("unreadable");
        f.start(QStringLiteral("/account/security"));
        QCOMPARE(f.path(), QStringLiteral("/account/security"));
        QVERIFY(!f.frame->shell());
        // The unreadable answer keeps the user on the same path and shows the failure in the
        // guard's error box.
        auto* box = f.frame->findChild<widgets::ErrorBox*>(QStringLiteral("sessionError"));
        QVERIFY(box);
        QVERIFY(box->isVisible());
        auto* retry = box->findChild<QPushButton*>();
        QVERIFY(retry);

        // A manual retry sends /me again, and the answer is still unreadable.
        retry->click(); // still unreadable
        QCOMPARE(f.path(), QStringLiteral("/account/security"));
        QVERIFY(!f.frame->shell());

        const auto loadsOfMe = [&f] {
            int loads = 0;
            for (int i = 0; i < f.transport.sentCount(); ++i)
                loads += f.transport.pathOf(i) == QStringLiteral("/me") ? 1 : 0;
            return loads;
        };
        // Two /me requests so far: the one at start and the manual retry.
        QCOMPARE(loadsOfMe(), 2);
        f.meAnswer = QStringLiteral("user");
        // Advancing by kUnreadableRetryMs fires the guard's own retry. The answer now reads as a
        // user, so the shell appears on the original path.
        f.timers.advance(net::Session::kUnreadableRetryMs);
        QCOMPARE(loadsOfMe(), 3);
        QCOMPARE(f.path(), QStringLiteral("/account/security"));
        QVERIFY(f.frame->shell());
    }

    void userGetsTheShellWithThreeEntries()
    {
        FrameFixture f;
        f.meAnswer = QStringLiteral("user");
        f.start(QStringLiteral("/"));
        // "/" resolves to /chart for a user.
        QCOMPARE(f.path(), QStringLiteral("/chart"));
        QVERIFY(f.frame->shell());
        QCOMPARE(f.frame->shell()->rail()->entryTargets(), (QStringList{"/chart", "/account", "/developer"}));
        QCOMPARE(f.frame->shell()->topBar()->avatar()->text(), QStringLiteral("AK"));
        // An admin path is refused for a plain user, and the router stays on /chart.
        f.frame->services().router.navigate(QStringLiteral("/admin/users"));
        QCOMPARE(f.path(), QStringLiteral("/chart"));
    }

    void adminGetsTheAdminEntry()
    {
        FrameFixture f;
        f.meAnswer = QStringLiteral("admin");
        f.start(QStringLiteral("/admin"));
        // /admin resolves to its first section for an admin, and the rail's last entry leads
        // there.
        QCOMPARE(f.path(), QStringLiteral("/admin/sources"));
        QCOMPARE(f.frame->shell()->rail()->entryTargets().last(), QStringLiteral("/admin"));
    }

    // A click on an entry navigates, and the rail rebuilds its entries while that click is still
    // being handled: the clicked entry must outlive its own click.
    void clickOnARailEntryNavigates()
    {
        FrameFixture f;
        f.meAnswer = QStringLiteral("user");
        f.start(QStringLiteral("/chart"));
        NavRail* rail = f.frame->shell()->rail();
        const auto entry = [rail](const QString& label) -> QToolButton* {
            for (QToolButton* button : rail->findChildren<QToolButton*>(QStringLiteral("navEntry"))) {
                if (button->isVisible() && button->text() == label)
                    return button;
            }
            return nullptr;
        };
        // The QPointer becomes null once the button is deleted, which lets the test watch its
        // lifetime.
        QPointer<QToolButton> account = entry(QStringLiteral("Account"));
        QVERIFY(account);
        QTest::mouseClick(account, Qt::LeftButton);
        QCOMPARE(f.path(), QStringLiteral("/account"));
        // Right after its own click, the button is hidden but not yet deleted.
        QVERIFY(account); // still there until the event loop turns
        QVERIFY(!account->isVisible());
        // Deletion is deferred, so QTRY lets the event loop run until the old button is gone.
        QTRY_VERIFY(!account);
        // The rebuilt Account entry is a new button carrying the active property.
        QToolButton* active = entry(QStringLiteral("Account"));
        QVERIFY(active);
        QVERIFY(active->property("active").toBool());
        QVERIFY(!entry(QStringLiteral("Chart"))->property("active").toBool());
        QTest::mouseClick(entry(QStringLiteral("Chart")), Qt::LeftButton);
        QCOMPARE(f.path(), QStringLiteral("/chart"));
    }

    void railStateIsRemembered()
    {
        FrameFixture f;
        f.meAnswer = QStringLiteral("user");
        f.start(QStringLiteral("/chart"));
        NavRail* rail = f.frame->shell()->rail();
        // The rail starts collapsed. The toggle widens it and stores its state as the text "true".
        QCOMPARE(rail->width(), NavRail::kCollapsedPx);
        rail->findChild<QToolButton*>(QStringLiteral("navToggle"))->click();
        QCOMPARE(rail->width(), NavRail::kExpandedPx);
        QCOMPARE(f.store.text(QStringLiteral("talvo.nav.open")).value(), QStringLiteral("true"));
    }

    void themeSwitchRestylesAndIsStored()
    {
        FrameFixture f;
        f.meAnswer = QStringLiteral("user");
        f.start(QStringLiteral("/chart"));
        // The theme is stored as dark from the start, and its palette and top bar rule follow the
        // stored name.
        QCOMPARE(f.store.text(QStringLiteral("talvo.theme")).value(), QStringLiteral("dark"));
        QCOMPARE(f.frame->palette().color(QPalette::Window), QColor(0x0b, 0x0d, 0x10));
        QVERIFY(f.frame->styleSheet().contains(QStringLiteral("#topBar { background: #111419;")));
        // Toggling restyles the palette and the rules, and also stores the new name.
        f.frame->services().theme.toggle();
        QCOMPARE(f.store.text(QStringLiteral("talvo.theme")).value(), QStringLiteral("light"));
        QCOMPARE(f.frame->palette().color(QPalette::Window), QColor(0xf4, 0xf4, 0xf2));
        QVERIFY(f.frame->styleSheet().contains(QStringLiteral("#topBar { background: #ffffff;")));
        // Any leftover '@' in the style sheet means the theme left a token unfilled.
        QVERIFY2(!f.frame->styleSheet().contains(u'@'), "a token of the frame's rules has no value");
    }

    void statusSlotClaimsHideTheConnectionItem()
    {
        FrameFixture f;
        f.meAnswer = QStringLiteral("user");
        f.start(QStringLiteral("/chart"));
        StatusBar* bar = f.frame->shell()->statusBar();
        QVERIFY(bar->connectionLabel()->isVisible());
        QCOMPARE(bar->connectionLabel()->text(), QStringLiteral("Connected"));
        // Going offline changes the label text without restarting anything.
        f.network.setOnline(false);
        QCOMPARE(bar->connectionLabel()->text(), QStringLiteral("Offline"));
        QLabel chip(QStringLiteral("live"));
        // While a page claims the slot, the connection label is hidden. Releasing the slot shows
        // it again.
        f.frame->services().statusSlot.claim(&chip);
        QVERIFY(!bar->connectionLabel()->isVisible());
        f.frame->services().statusSlot.release(&chip);
        QVERIFY(bar->connectionLabel()->isVisible());
        QVERIFY(!bar->serverSwitch()); // one allowed host (or none): no switch
    }

    void statusSlotContentTakesTheFreeRoom()
    {
        FrameFixture f;
        f.meAnswer = QStringLiteral("user");
        f.start(QStringLiteral("/chart"));
        StatusBar* bar = f.frame->shell()->statusBar();
        // The layout settles after show, so QTRY waits until the build stamp sits near the bar's
        // right end.
        QTRY_VERIFY(bar->buildStamp()->geometry().right() > bar->width() - 40);
        QWidget status;
        // Expanding lets the claimed widget grow into the bar's free room.
        status.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        f.frame->services().statusSlot.claim(&status);
        // A page's status may spread up to the build stamp, which keeps to the right end.
        QTRY_VERIFY(status.geometry().right() > bar->buildStamp()->geometry().left() - 40);
        QVERIFY(bar->buildStamp()->geometry().right() > bar->width() - 40);
        f.frame->services().statusSlot.release(&status);
    }

    void firstPageIsTheStartLocationsEvenWhenTheSessionAnswersAtOnce()
    {
        FrameFixture f;
        // The 401 answers /me at once, during start.
        f.meAnswer = QStringLiteral("401");
        f.start(QStringLiteral("/register"));
        QCOMPARE(f.path(), QStringLiteral("/register"));
        // Only the register page is built; no other page is made before it.
        QCOMPARE(f.built, QStringList{QStringLiteral("register")});
    }

    void serverSwitchOffersTheAllowedServers_data()
    {
        QTest::addColumn<QStringList>("hosts");
        QTest::addColumn<net::BuildKind>("build");
        QTest::addColumn<bool>("shown");
        // Two hosts on a desktop build show the switch. One host, or a web build, shows none.
        const QStringList two{"https://talvo.app", "https://eu.talvo.app"};
        QTest::newRow("two servers") << two << net::BuildKind::Desktop << true;
        QTest::newRow("one server") << QStringList{"https://talvo.app"} << net::BuildKind::Desktop << false;
        QTest::newRow("web build") << two << net::BuildKind::Web << false;
    }

    void serverSwitchOffersTheAllowedServers()
    {
        QFETCH(QStringList, hosts);
        QFETCH(net::BuildKind, build);
        QFETCH(bool, shown);
        FrameFixture f;
        f.meAnswer = QStringLiteral("user");
        f.allowedHosts = hosts;
        f.build = build;
        // The base URL is on the first host, so index 0 is the current choice.
        f.baseUrl = QStringLiteral("https://talvo.app/api/v1");
        f.start(QStringLiteral("/chart"));
        ServerSwitch* server = f.frame->shell()->statusBar()->serverSwitch();
        QCOMPARE(server != nullptr, shown);
        if (!shown)
            return;
        QComboBox* choice = server->comboBox();
        QCOMPARE(choice->count(), 2);
        // Items show the host name without its scheme.
        QCOMPARE(choice->itemText(1), QStringLiteral("eu.talvo.app"));
        QCOMPARE(choice->currentIndex(), 0);
        QCOMPARE(server->findChild<QLabel*>()->text(), QStringLiteral("Server"));
    }

    void choosingAnotherServerSignsOutStoresAndReloads()
    {
        FrameFixture f;
        f.meAnswer = QStringLiteral("user");
        f.allowedHosts = QStringList{"https://talvo.app", "https://eu.talvo.app"};
        f.baseUrl = QStringLiteral("https://talvo.app/api/v1");
        f.start(QStringLiteral("/chart"));
        // A token is set so the test can see that choosing another server clears it.
        f.frame->services().client.credentials().setSessionToken(QStringLiteral("session"));
        QSignalSpy reloads(f.frame.get(), &AppFrame::reloadRequested);
        QComboBox* choice = f.frame->shell()->statusBar()->serverSwitch()->comboBox();
        // As in the evaluation view, activated is emitted by hand to stand in for a user's pick.
        choice->setCurrentIndex(1);
        emit choice->activated(1);
        // The last request is the sign-out.
        QCOMPARE(f.transport.pathOf(f.transport.sentCount() - 1), QStringLiteral("/auth/logout"));
        // The chosen host is stored for the desktop build before the reload.
        QCOMPARE(f.store.json(QStringLiteral("talvo.desktop.host")).toString(), QStringLiteral("https://eu.talvo.app"));
        QVERIFY(f.frame->services().client.credentials().sessionToken().isEmpty());
        // The reload request comes later, so QTRY waits for it.
        QTRY_COMPARE(reloads.size(), 1);
    }

    void signOutFromTheMenuLeadsToSignInAfterTheMenuIsGone()
    {
        FrameFixture f;
        f.meAnswer = QStringLiteral("user");
        f.start(QStringLiteral("/chart"));
        // With no auto-answer, the sign-out request stays pending until answered below.
        f.transport.setAutoAnswer({}); // the sign-out stays unanswered for now
        f.frame->shell()->topBar()->avatar()->click();
        const QList<QPushButton*> items = f.frame->findChildren<QPushButton*>(QStringLiteral("avatarMenuItem"));
        QVERIFY(!items.isEmpty());
        // The last menu item is the sign-out.
        items.last()->click();
        QCOMPARE(f.transport.pathOf(f.transport.sentCount() - 1), QStringLiteral("/auth/logout"));
        // Flushes the deferred deletions, so the menu is gone before the sign-out is answered.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(f.frame->findChildren<QPushButton*>(QStringLiteral("avatarMenuItem")).isEmpty());
        // The 204 for the pending sign-out is what leads to /login.
        f.transport.answerAt(f.transport.sentCount() - 1, net::HttpAnswer{204, {}, {}, {}});
        QCOMPARE(f.path(), QStringLiteral("/login"));
    }

    void aboutFromTheMenuShowsTheVersionWithItsRevision()
    {
        FrameFixture f;
        f.meAnswer = QStringLiteral("user");
        f.start(QStringLiteral("/chart"));
        f.frame->shell()->topBar()->avatar()->click();
        QPushButton* about = nullptr;
        for (QPushButton* item : f.frame->findChildren<QPushButton*>(QStringLiteral("avatarMenuItem"))) {
            if (item->text() == QStringLiteral("About TALVO"))
                about = item;
        }
        QVERIFY(about);
        about->click();
        auto* dialog = f.frame->window()->findChild<AboutDialog*>(QStringLiteral("aboutDialog"));
        QVERIFY(dialog && dialog->isOpen());
        const QString version = dialog->findChild<QLabel*>(QStringLiteral("aboutVersion"))->text();
        // The shown version is built from the build's version constant and its own build info.
        QCOMPARE(version,
                 QStringLiteral("Version ") + versionText(QString::fromLatin1(build::kVersion), ownBuildInfo()));
        QVERIFY(version.startsWith(QStringLiteral("Version 1.")));

        // Screenshots are taken only when the variable names a folder; otherwise the test ends
        // here.
        const QString shots = qEnvironmentVariable("TALVO_SHOT_DIR");
        if (shots.isEmpty())
            return;
        dialog->closeDialog();
        // One image for each theme and locale pair, four in all, each with a fresh dialog on the
        // frame's window.
        for (const widgets::ThemeName shade : {widgets::ThemeName::Dark, widgets::ThemeName::Light}) {
            for (const QString& locale : {QStringLiteral("en"), QStringLiteral("hu")}) {
                f.frame->services().theme.setTheme(shade);
                i18n::setLocale(locale);
                AboutDialog shown(f.frame->window());
                shown.open();
                f.frame->window()->grab().save(
                    QDir(shots).filePath(QStringLiteral("about-%1-%2.png").arg(widgets::themeNameText(shade), locale)));
            }
        }
        // Sets the English locale again, since the loop left the last locale set.
        i18n::setLocale(QStringLiteral("en"));
    }

    void hiddenBuildStampAsksNothing()
    {
        FrameFixture f;
        f.meAnswer = QStringLiteral("user");
        // The hide flag is stored before start, so the frame reads it while starting.
        f.store.setJson(QStringLiteral("talvo.build.hide"), true);
        f.start(QStringLiteral("/chart"));
        // Even after an hour of timer time, no /meta/build request has been sent and there is no
        // stamp.
        f.timers.advance(3'600'000);
        for (int i = 0; i < f.transport.sentCount(); ++i)
            QVERIFY(f.transport.pathOf(i) != QStringLiteral("/meta/build"));
        QVERIFY(!f.frame->shell()->statusBar()->buildStamp());
    }

    void buildStampAsksWhenShown()
    {
        FrameFixture f;
        f.meAnswer = QStringLiteral("user");
        f.start(QStringLiteral("/chart"));
        bool asked = false;
        for (int i = 0; i < f.transport.sentCount(); ++i)
            asked = asked || f.transport.pathOf(i) == QStringLiteral("/meta/build");
        QVERIFY(asked);
        // When shown, the stamp asks for build info, and its text begins with "app ".
        QVERIFY(f.frame->shell()->statusBar()->buildStamp()->text().startsWith(QStringLiteral("app ")));
    }
};

// Returns qExec's result for this test class.
int runAppFrameTests(int argc, char** argv)
{
    AppFrameTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_frame.moc"
