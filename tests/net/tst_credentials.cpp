// The session token at rest: in the credential store and never in the settings, moved over once
// from the settings an earlier version wrote, and never overwritten by a late read.

#include "ui/core/MemoryLocalStore.h"
#include "ui/core/MemorySecretStore.h"
#include "ui/net/Credentials.h"

#include <QTest>

using namespace talvo;
using namespace talvo::net;

namespace {

const QString kKey = QString::fromLatin1(kSessionTokenKey);

struct CredentialsFixture {
    core::MemoryLocalStore settings;
    core::MemorySecretStore secrets;
    Credentials credentials{settings, &secrets};

    bool load()
    {
        bool loaded = false;
        credentials.load([&loaded] { loaded = true; });
        return loaded;
    }
};

} // namespace

class CredentialsTest final : public QObject {
    Q_OBJECT

private slots:
    void tokenGoesToTheCredentialStoreOnly()
    {
        CredentialsFixture f;
        QVERIFY(f.load());
        f.credentials.setSessionToken(QStringLiteral("s1"));
        QCOMPARE(f.credentials.sessionToken(), QStringLiteral("s1"));
        QCOMPARE(f.secrets.values().value(kKey), QStringLiteral("s1"));
        QVERIFY(!f.settings.values().contains(kKey));

        f.credentials.forgetSessionToken();
        QCOMPARE(f.credentials.sessionToken(), QString());
        QVERIFY(!f.secrets.values().contains(kKey));
    }

    void storedTokenIsReadAtLoad()
    {
        CredentialsFixture f;
        f.secrets.values().insert(kKey, QStringLiteral("kept"));
        QCOMPARE(f.credentials.sessionToken(), QString()); // not known before the load
        QVERIFY(f.load());
        QCOMPARE(f.credentials.sessionToken(), QStringLiteral("kept"));
    }

    // An earlier version kept the token in the settings in the clear: it moves over once.
    void tokenInTheSettingsMovesOverOnce()
    {
        CredentialsFixture f;
        f.settings.setText(kKey, QStringLiteral("legacy"));
        QVERIFY(f.load());
        QCOMPARE(f.credentials.sessionToken(), QStringLiteral("legacy"));
        QCOMPARE(f.secrets.values().value(kKey), QStringLiteral("legacy"));
        QVERIFY(!f.settings.values().contains(kKey));

        // The next start reads it from the credential store.
        Credentials nextStart(f.settings, &f.secrets);
        nextStart.load({});
        QCOMPARE(nextStart.sessionToken(), QStringLiteral("legacy"));
        QVERIFY(!f.settings.values().contains(kKey));
    }

    void settingsKeepTheTokenWhenTheMoveFails()
    {
        CredentialsFixture f;
        f.settings.setText(kKey, QStringLiteral("legacy"));
        f.secrets.setFailWrites(true);
        QVERIFY(f.load());
        QCOMPARE(f.credentials.sessionToken(), QStringLiteral("legacy"));
        QCOMPARE(f.settings.values().value(kKey), QStringLiteral("legacy")); // tried again next start
    }

    // A copy left in the settings beside one in the credential store is removed; the store's wins.
    void leftoverCopyInTheSettingsIsRemoved()
    {
        CredentialsFixture f;
        f.secrets.values().insert(kKey, QStringLiteral("current"));
        f.settings.setText(kKey, QStringLiteral("stale"));
        QVERIFY(f.load());
        QCOMPARE(f.credentials.sessionToken(), QStringLiteral("current"));
        QVERIFY(!f.settings.values().contains(kKey));
    }

    void refusedWriteKeepsTheTokenForThisRunOnly()
    {
        CredentialsFixture f;
        f.secrets.setFailWrites(true);
        QVERIFY(f.load());
        f.credentials.setSessionToken(QStringLiteral("s1"));
        QCOMPARE(f.credentials.sessionToken(), QStringLiteral("s1"));
        QVERIFY(!f.settings.values().contains(kKey)); // never in the clear as a fallback
    }

    void lateReadDoesNotUndoASignIn_data()
    {
        QTest::addColumn<bool>("signIn"); // else: a sign-out
        QTest::newRow("signed in meanwhile") << true;
        QTest::newRow("signed out meanwhile") << false;
    }
    // The platform store answers late; a token set or forgotten meanwhile stays as it is.
    void lateReadDoesNotUndoASignIn()
    {
        QFETCH(bool, signIn);
        CredentialsFixture f;
        f.secrets.values().insert(kKey, QStringLiteral("old"));
        f.secrets.setHolding(true);
        bool loaded = false;
        f.credentials.load([&loaded] { loaded = true; });
        QVERIFY(!loaded);
        if (signIn)
            f.credentials.setSessionToken(QStringLiteral("new"));
        else
            f.credentials.forgetSessionToken();
        f.secrets.releaseAnswers();
        QVERIFY(loaded);
        QCOMPARE(f.credentials.sessionToken(), signIn ? QStringLiteral("new") : QString());
    }

    // Without a credential store (the web build, tests of other units) the settings keep it.
    void withoutCredentialStoreTheSettingsKeepIt()
    {
        core::MemoryLocalStore settings;
        Credentials credentials(settings);
        bool loaded = false;
        credentials.load([&loaded] { loaded = true; });
        QVERIFY(loaded);
        credentials.setSessionToken(QStringLiteral("s"));
        QCOMPARE(settings.values().value(kKey), QStringLiteral("s"));
    }
};

int runCredentialsTests(int argc, char** argv)
{
    CredentialsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_credentials.moc"
