// Two devices of one user writing the same chart settings row in turn, against the substitute
// service over the real transport: the later stale write adopts the other device's settings.

#include "tests/support/DevServiceProcess.h"
#include "ui/core/AppEvents.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/indicators/ChartSettingsStore.h"
#include "ui/net/QtHttpTransport.h"
#include "ui/net/RateLimitGate.h"
#include "ui/net/ServiceClient.h"

#include <QJsonObject>
#include <QTest>

using namespace talvo;
using namespace talvo::indicators;
using market::TimeFrame;

namespace {

// One signed-in device: its own pipeline, local storage and settings store.
struct Device {
    // Members are built in their declaration order below, not in the order of this list; `client`
    // and `settings` take the objects declared before them, so those exist by the time they are
    // passed.
    Device(const QString& baseUrl, core::ManualTimers& timers)
        : transport(baseUrl)
        , gate(timers)
        , client(net::ServiceClientDeps{transport, timers, store, events, gate, net::BuildKind::Desktop, baseUrl})
        , settings(client, timers, store, QStringLiteral("1"))
    {
    }
    // Keep these four above `client`, and `client` above `settings`: each is handed to the ones
    // after it at construction, and moving one down would pass an object not yet built.
    net::QtHttpTransport transport;
    core::MemoryLocalStore store;
    core::AppEvents events;
    net::RateLimitGate gate;
    net::ServiceClient client;
    ChartSettingsStore settings;
};

// Takes the settings by value and returns the changed copy, which is the shape the `update` edit
// functions below return.
ChartSettings withFan(ChartSettings settings, int fan)
{
    settings.fan = fan;
    return settings;
}

} // namespace

class SettingsIntegrationTest final : public QObject {
    Q_OBJECT

private:
    testing::DevServiceProcess m_service;
    core::ManualTimers m_timers;

    // Posts the e-mail to the sign-in route and spins the event loop for up to ten seconds for the
    // answer; on timeout it returns an empty token, otherwise the token read from the reply's
    // `token` field.
    QString signIn(Device& device)
    {
        std::optional<net::RequestResult> result;
        device.client.post(QStringLiteral("/dev/session"), QJsonObject{{"email", "trader@talvo.dev"}},
                           [&result](const net::RequestResult& r) { result = r; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000))
            return {};
        return result->value.toObject().value("token").toString();
    }

    // Saves now and waits until the store has heard back.
    bool save(Device& device)
    {
        bool done = false;
        // The callback ignores the error, so `save` returns true whenever the store answered at
        // all, refused writes included; a conflict is seen only through `conflicted()`.
        device.settings.flush([&done](const std::optional<net::RequestError>&) { done = true; });
        return QTest::qWaitFor([&] { return done; }, 10000);
    }

private slots:
    void initTestCase() { QVERIFY(m_service.start()); }

    // Traced: the phone writes fan 1 as version 1; the desk loads it and writes fan 2 as version
    // 2; the phone, still on 1, writes fan 3, is refused and adopts fan 2 at version 2; its fan 4
    // then lands as version 3.
    void twoDevicesWriteInTurn()
    {
        Device phone(m_service.baseUrl(), m_timers);
        Device desk(m_service.baseUrl(), m_timers);
        phone.client.credentials().setSessionToken(signIn(phone));
        desk.client.credentials().setSessionToken(signIn(desk));
        // Only the phone's token is checked here; an empty desk token would surface later as a
        // failed load.
        QVERIFY(!phone.client.credentials().sessionToken().isEmpty());

        phone.settings.update(TimeFrame::M5, {}, [](const ChartSettings& s) { return withFan(s, 1); });
        QVERIFY(save(phone));
        QCOMPARE(phone.settings.version(TimeFrame::M5), 1);

        bool loaded = false;
        desk.settings.load([&loaded](const std::optional<net::RequestError>&) { loaded = true; });
        QVERIFY(QTest::qWaitFor([&] { return loaded; }, 10000));
        QCOMPARE(desk.settings.get(TimeFrame::M5).fan, 1);
        desk.settings.update(TimeFrame::M5, {}, [](const ChartSettings& s) { return withFan(s, 2); });
        QVERIFY(save(desk));
        QCOMPARE(desk.settings.version(TimeFrame::M5), 2);

        // The phone still knows version 1: its write is refused and it takes the desk's settings.
        phone.settings.update(TimeFrame::M5, {}, [](const ChartSettings& s) { return withFan(s, 3); });
        QVERIFY(save(phone));
        QVERIFY(phone.settings.conflicted());
        QCOMPARE(phone.settings.get(TimeFrame::M5).fan, 2);
        QCOMPARE(phone.settings.version(TimeFrame::M5), 2);

        // Its next change goes through on the adopted version.
        phone.settings.update(TimeFrame::M5, {}, [](const ChartSettings& s) { return withFan(s, 4); });
        QVERIFY(save(phone));
        QVERIFY(!phone.settings.conflicted());
        QCOMPARE(phone.settings.version(TimeFrame::M5), 3);
    }

    // A device that never signed in has no session token, so its load must end in an error
    // carrying status 401.
    void signedOutRequestsAreRefused()
    {
        Device stranger(m_service.baseUrl(), m_timers);
        bool done = false;
        std::optional<net::RequestError> error;
        stranger.settings.load([&](const std::optional<net::RequestError>& e) {
            error = e;
            done = true;
        });
        QVERIFY(QTest::qWaitFor([&] { return done; }, 10000));
        QVERIFY(error.has_value());
        QCOMPARE(error->status(), 401);
    }
};

// No widgets are used, so the core application without a GUI is enough.
QTEST_GUILESS_MAIN(SettingsIntegrationTest)
#include "tst_integration_settings.moc"
