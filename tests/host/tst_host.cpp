// The desktop host: deep-link arguments, single instance (in process and with the built
// program), the window's geometry rules, the URL scheme registration and the context.

#include "src/AppContext.h"
#include "src/DeepLinkArguments.h"
#include "src/HostDeepLinks.h"
#include "src/MainWindow.h"
#include "src/PendingSaves.h"
#include "src/SingleInstance.h"
#include "src/StartupFailure.h"
#include "src/UrlSchemeRegistration.h"
#include "tests/support/DevServiceProcess.h"
#include "ui/core/AppEvents.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/core/QtTimers.h"
#include "ui/indicators/ChartSettingsStore.h"
#include "ui/indicators/UserStores.h"
#include "ui/net/QtHttpTransport.h"
#include "ui/net/RateLimitGate.h"
#include "ui/net/ServiceClient.h"
#include "ui/net/Session.h"
#include "ui/net/TokenRenewal.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocalSocket>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <optional>

using namespace talvo;
using namespace talvo::host;

namespace {

// Stands as the first, program entry in the argument lists below.
const QString kProgram = QStringLiteral("/opt/talvo/talvo");
// A link of the scheme in its fragment form.
const QString kLink = QStringLiteral("talvo://auth/link#token=abcdefghijklmnopqrstuvwxyz");

QString uniqueServerName()
{
    // A fresh random name per test keeps the local servers of separate tests, and of any running
    // copy, apart.
    return QStringLiteral("talvo-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace

class HostTest final : public QObject {
    Q_OBJECT

private:
    // Temporary home whose data and config directories the started program is pointed at, so its
    // scheme registration writes there.
    QTemporaryDir m_home;

    // Environment for a started copy of the program: its own instance name and a private
    // home for the URL scheme registration.
    QProcessEnvironment programEnvironment(const QString& serverName) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program start without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The instance name points the started program at this test's own local server.
        env.insert(QStringLiteral("TALVO_INSTANCE_NAME"), serverName);
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        return env;
    }

    // Runs the program as a second start and returns its exit code (or -1 if it did not end).
    int runSecondStart(const QString& serverName, const QStringList& arguments)
    {
        QProcess second;
        second.setProcessEnvironment(programEnvironment(serverName));
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        QSignalSpy finished(&second, &QProcess::finished);
        // TALVO_BINARY is a string macro holding the built program's path.
        second.start(QStringLiteral(TALVO_BINARY), arguments);
        // The primary answers on this thread's event loop, so keep it turning while waiting.
        if (!finished.wait(20000))
            return -1;
        // A crash returns -1, the same as a timeout; only a normal exit returns its exit code.
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }

private slots:
    void deepLinkArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("link");
        // A link is found only as the lone argument after the program, with the scheme compared
        // case-insensitively. Query and fragment forms come back unchanged.
        QTest::newRow("link") << QStringList{kProgram, kLink} << kLink;
        QTest::newRow("older query form") << QStringList{kProgram, QStringLiteral("talvo://auth/link?token=x")}
                                          << QStringLiteral("talvo://auth/link?token=x");
        QTest::newRow("scheme in capitals")
            << QStringList{kProgram, QStringLiteral("TALVO://auth/link")} << QStringLiteral("TALVO://auth/link");
        QTest::newRow("no argument") << QStringList{kProgram} << QString();
        // Two links are rejected as a whole; the first is not picked.
        QTest::newRow("two arguments") << QStringList{kProgram, kLink, kLink} << QString();
        QTest::newRow("other scheme") << QStringList{kProgram, QStringLiteral("https://talvo.app/auth/link")}
                                      << QString();
        QTest::newRow("not a url") << QStringList{kProgram, QStringLiteral("--help")} << QString();
        QTest::newRow("plain path") << QStringList{kProgram, QStringLiteral("/tmp/file.txt")} << QString();
        // The space makes the URL invalid, so it is dropped despite the right scheme.
        QTest::newRow("malformed url") << QStringList{kProgram, QStringLiteral("talvo://a b")} << QString();
        // An empty list, with no program entry at all, yields nothing.
        QTest::newRow("empty") << QStringList{} << QString();
    }

    void deepLinkArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, link);
        const std::optional<QString> found = deepLinkFromArguments(arguments, QStringLiteral("talvo"));
        QCOMPARE(found.value_or(QString()), link);
    }

    void secondStartArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("links");
        QTest::newRow("one link") << QStringList{kProgram, kLink} << 1;
        QTest::newRow("two extra arguments") << QStringList{kProgram, kLink, QStringLiteral("x")} << 0;
        QTest::newRow("not a url") << QStringList{kProgram, QStringLiteral("hello")} << 0;
        QTest::newRow("nothing") << QStringList{kProgram} << 0;
    }

    // Every second start brings the window forward; only a lone link is announced.
    void secondStartArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, links);
        HostDeepLinks deepLinks(QStringLiteral("talvo"), {kProgram});
        QSignalSpy announced(&deepLinks, &HostDeepLinks::newLink);
        QSignalSpy forward(&deepLinks, &HostDeepLinks::bringForwardRequested);
        // The arguments arrive as a full list with the program first.
        deepLinks.acceptSecondStart(arguments);
        QCOMPARE(announced.size(), links);
        QCOMPARE(forward.size(), 1);
    }

    void startLinkIsKeptAsCurrent()
    {
        // Start arguments follow the same rule: one lone link becomes the current link, while two
        // links give none.
        QCOMPARE(HostDeepLinks(QStringLiteral("talvo"), {kProgram, kLink}).currentLinks(), QStringList{kLink});
        QVERIFY(HostDeepLinks(QStringLiteral("talvo"), {kProgram, kLink, kLink}).currentLinks().isEmpty());
    }

    void singleInstanceInProcess()
    {
        const QString name = uniqueServerName();
        SingleInstance first(name);
        // The first claim on a free name becomes primary.
        QCOMPARE(first.claim({kProgram}), SingleInstance::Role::Primary);
        QSignalSpy received(&first, &SingleInstance::argumentsReceived);
        SingleInstance second(name);
        // A second claim on the taken name turns secondary and hands its arguments to the primary.
        QCOMPARE(second.claim({kProgram, kLink}), SingleInstance::Role::Secondary);
        // Delivery goes through the local socket, so QTRY keeps the event loop turning until the
        // signal arrives.
        QTRY_COMPARE(received.size(), 1);
        // The signal carries the whole argument list, program path included.
        QCOMPARE(received.first().first().toStringList(), (QStringList{kProgram, kLink}));
    }

    void garbageFromAPeerIsIgnored()
    {
        const QString name = uniqueServerName();
        SingleInstance primary(name);
        QCOMPARE(primary.claim({kProgram}), SingleInstance::Role::Primary);
        QSignalSpy received(&primary, &SingleInstance::argumentsReceived);
        QLocalSocket peer;
        peer.connectToServer(name);
        QVERIFY(peer.waitForConnected(2000));
        // Sends 100 KiB of 0xff bytes, which is not a valid message.
        peer.write(QByteArray(100 * 1024, '\xff'));
        peer.flush();
        // The primary is expected to drop the connection without emitting anything.
        QTRY_COMPARE(peer.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(received.size(), 0);
    }

    // The built program, started while a copy runs, hands its link over and exits at once.
    void secondStartOfTheProgramDeliversItsLink()
    {
        QVERIFY(m_home.isValid());
        const QString name = uniqueServerName();
        SingleInstance primary(name);
        QCOMPARE(primary.claim({kProgram}), SingleInstance::Role::Primary);
        HostDeepLinks deepLinks(QStringLiteral("talvo"), {kProgram});
        connect(&primary, &SingleInstance::argumentsReceived, &deepLinks, &HostDeepLinks::acceptSecondStart);
        QSignalSpy announced(&deepLinks, &HostDeepLinks::newLink);
        QSignalSpy forward(&deepLinks, &HostDeepLinks::bringForwardRequested);

        // Exit code 0 shows the secondary handed its link over and quit. The link is then
        // announced exactly once.
        QCOMPARE(runSecondStart(name, {kLink}), 0);
        QTRY_COMPARE(forward.size(), 1);
        QCOMPARE(announced.size(), 1);
        QCOMPARE(announced.first().first().toString(), kLink);

        // An extra argument still brings the window forward but announces no link, so the count
        // stays at 1.
        QCOMPARE(runSecondStart(name, {kLink, QStringLiteral("extra")}), 0);
        QTRY_COMPARE(forward.size(), 2);
        QCOMPARE(announced.size(), 1);
    }

    // Two real copies: the first keeps running with its window, the second ends with 0.
    void programRunsOnce()
    {
        QVERIFY(m_home.isValid());
        const QString name = uniqueServerName();
        QProcess first;
        first.setProcessEnvironment(programEnvironment(name));
        first.setProcessChannelMode(QProcess::ForwardedChannels);
        first.start(QStringLiteral(TALVO_BINARY), {});
        QVERIFY(first.waitForStarted(10000));
        // Waits until the first copy's server accepts connections. Starting the second copy
        // earlier could let it claim primary itself.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QLocalSocket probe;
                probe.connectToServer(name);
                return probe.waitForConnected(100);
            }(),
            20000);

        // The second copy exits with 0 while the first keeps running.
        QCOMPARE(runSecondStart(name, {kLink}), 0);
        QCOMPARE(first.state(), QProcess::Running);

        first.terminate();
        QVERIFY(first.waitForFinished(10000));
    }

    void startupFailureShowsWhereThereIsADisplay_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("shown");
        // Only platforms with a real display can show the failure box. Offscreen, minimal and an
        // empty name cannot.
        QTest::newRow("windows") << "windows" << true;
        QTest::newRow("macOS") << "cocoa" << true;
        QTest::newRow("X11") << "xcb" << true;
        QTest::newRow("Wayland") << "wayland" << true;
        QTest::newRow("offscreen") << "offscreen" << false;
        QTest::newRow("minimal") << "minimal" << false;
        QTest::newRow("none") << "" << false;
    }
    void startupFailureShowsWhereThereIsADisplay()
    {
        QFETCH(QString, platform);
        QFETCH(bool, shown);
        QCOMPARE(canShowWindows(platform), shown);
    }

    // The box a user without a console sees: the error icon, the product as title, the message.
    void startupFailureBoxSaysWhy()
    {
        // couldNotStart adds the prefix that the box text is expected to show below.
        const QString message = couldNotStart(QStringLiteral("the settings cannot be read"));
        const std::unique_ptr<QMessageBox> box = startupFailureBox(QStringLiteral("TALVO"), message);
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->windowTitle(), QStringLiteral("TALVO"));
        QCOMPARE(box->text(), QStringLiteral("the TALVO client could not start: the settings cannot be read"));
        // A single OK button is the only choice.
        QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    // The window closes with a chart setting not yet saved: hiding sends it (keep-alive), and the
    // quit wait turns the event loop until the service has answered it.
    void unsavedSettingIsSavedWhileQuitting()
    {
        // Starts a local service process for the save round trip.
        testing::DevServiceProcess service;
        QVERIFY(service.start());
        core::QtTimers timers;
        core::MemoryLocalStore store;
        core::AppEvents events;
        net::RateLimitGate gate(timers);
        net::QtHttpTransport transport(service.baseUrl(), timers);
        net::ServiceClient client(
            net::ServiceClientDeps{transport, timers, store, events, gate, net::BuildKind::Desktop, service.baseUrl()});
        net::TokenRenewal renewal(client, timers);
        client.setTokenRenewal(&renewal);
        // Logs in with a token the service issues for a test user. The test then waits for the
        // session's user before building the stores.
        client.credentials().setSessionToken(service.sessionToken(QStringLiteral("trader@talvo.dev")));
        net::Session session(client, renewal);
        session.start();
        QTRY_VERIFY(session.me().has_value());
        indicators::UserStores stores(client, timers, store, session);
        QVERIFY(stores.chartSettings());
        QWidget window;
        window.show();
        // PendingSaves watches the stores, the transport and the window, so it must exist before
        // the window is hidden.
        PendingSaves saves(stores, transport, window);

        // Queues a change to the 12h chart settings that has not reached the service yet.
        stores.chartSettings()->update(market::TimeFrame::H12, {}, [](indicators::ChartSettings settings) {
            settings.fan = 2;
            return settings;
        });
        // Hiding the window sends the pending change as exactly one keep-alive request in flight.
        window.hide();
        QCOMPARE(transport.keepAliveInFlight(), 1);
        // Turns the event loop until no keep-alive request is left and the stores have no pending
        // work.
        saves.flushBeforeQuit();
        QCOMPARE(transport.keepAliveInFlight(), 0);
        QVERIFY(!stores.hasPendingWork());

        std::optional<net::RequestResult> rows;
        // Reads the settings back from the service to show the change arrived.
        client.get(QStringLiteral("/me/chart-settings"), {}, {}, [&rows](const net::RequestResult& r) { rows = r; });
        QTRY_VERIFY(rows.has_value());
        bool saved = false;
        // The saved row is the one with tf 12h and fan 2; other rows may exist alongside it.
        for (const QJsonValue& row : rows->value.toObject().value("items").toArray())
            saved |= row.toObject().value("tf") == QStringLiteral("12h") &&
                     row.toObject().value("settings").toObject().value("fan").toInt() == 2;
        QVERIFY(saved);
    }

    void windowGeometryRules()
    {
        MainWindow window(defaultAppConfig());
        QCOMPARE(window.windowTitle(), QStringLiteral("TALVO"));
        // The window is 1440 × 900 by default, before it is shown.
        QCOMPARE(window.size(), QSize(1440, 900));
        window.show();
        // The size limits are checked on an exposed window.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(800, 500);
        // The 1024 × 640 minimum applies per side: 800 × 500 becomes 1024 × 640, while 1100 × 300
        // keeps its width.
        QCOMPARE(window.size(), QSize(1024, 640));
        window.resize(1100, 300);
        QCOMPARE(window.size(), QSize(1100, 640));
        // No upper limit shows up at 3000 × 2000.
        window.resize(3000, 2000);
        QCOMPARE(window.size(), QSize(3000, 2000));
    }

    void minimisedWindowComesForward()
    {
        MainWindow window(defaultAppConfig());
        window.show();
        window.setWindowState(Qt::WindowMinimized);
        // bringForward clears the minimised state and leaves the window visible.
        window.bringForward();
        QVERIFY(!(window.windowState() & Qt::WindowMinimized));
        QVERIFY(window.isVisible());
    }

    void contextIsBuiltOnTheStartupThread()
    {
        // On failure the context is empty and the error text says why; QVERIFY2 prints it.
        const AppContextResult result = buildAppContextOnStartupThread();
        QVERIFY2(result.context.has_value(), qPrintable(result.error));
        // Every required asset must be present with a positive value.
        for (const QString& asset : requiredAssets())
            QVERIFY2(result.context->assets.value(asset) > 0, qPrintable(asset));
        QCOMPARE(result.context->config.version, QStringLiteral("1.0.0"));
    }

    void desktopEntryQuotesTheProgramPath()
    {
        // The path contains a space, a dollar sign and a percent sign.
        const QString entry = desktopEntryText(QStringLiteral("TALVO"), QStringLiteral("/home/a b/$x/100%/talvo"),
                                               QStringLiteral("talvo"));
        // The Exec line quotes the path, escapes $ with a backslash and doubles %, then appends
        // the %u field for the URL.
        QVERIFY(entry.contains(QStringLiteral("Exec=\"/home/a b/\\$x/100%%/talvo\" %u\n")));
        QVERIFY(entry.contains(QStringLiteral("MimeType=x-scheme-handler/talvo;\n")));
    }

    void schemeHandlerInMimeapps_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        const QString entry = QStringLiteral("x-scheme-handler/talvo=talvo.desktop");
        // With no file content, a Default Applications section holding the handler is created.
        QTest::newRow("empty file") << QString() << QStringLiteral("[Default Applications]\n") + entry + u'\n';
        // Other sections stay as they were, and the new section follows after a blank line.
        QTest::newRow("other sections kept")
            << QStringLiteral("[Added Associations]\ntext/plain=kate.desktop\n")
            << QStringLiteral("[Added Associations]\ntext/plain=kate.desktop\n\n[Default Applications]\n") + entry +
                   u'\n';
        // The handler goes at the end of the existing section, before the blank line that ends it.
        QTest::newRow("appended to the section")
            << QStringLiteral("[Default Applications]\ntext/html=firefox.desktop\n\n[Other]\na=b\n")
            << QStringLiteral("[Default Applications]\ntext/html=firefox.desktop\n") + entry +
                   QStringLiteral("\n\n[Other]\na=b\n");
        // An existing handler for the scheme is replaced in place, and other keys stay.
        QTest::newRow("old handler replaced")
            << QStringLiteral("[Default Applications]\nx-scheme-handler/talvo=old.desktop\nb=c\n")
            << QStringLiteral("[Default Applications]\n") + entry + QStringLiteral("\nb=c\n");
        // A key for a longer scheme name is not taken as a match.
        QTest::newRow("other scheme untouched")
            << QStringLiteral("[Default Applications]\nx-scheme-handler/talvox=x.desktop\n")
            << QStringLiteral("[Default Applications]\nx-scheme-handler/talvox=x.desktop\n") + entry + u'\n';
    }

    void schemeHandlerInMimeapps()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QCOMPARE(withSchemeHandler(before, QStringLiteral("talvo"), QStringLiteral("talvo.desktop")), after);
    }
};

// This class gets its own main from QTEST_MAIN, unlike the heatmap tests.
QTEST_MAIN(HostTest)
#include "tst_host.moc"
