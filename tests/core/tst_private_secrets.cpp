// The credentials file used where the platform has no credential store: only its user may read
// it, and it goes away with its last secret.

#include "ui/core/SecretStore.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace talvo;

class PrivateSecretsTest final : public QObject {
    Q_OBJECT

private slots:
    void secretsAreReadableByTheUserAlone()
    {
        QTemporaryDir dir;
        // The subfolder does not exist yet inside the temporary folder, so the successful write
        // below shows the store creates it.
        core::PrivateFileSecretStore store(dir.filePath(QStringLiteral("TALVO/talvo-credentials.json")));
        bool written = false;
        store.write(QStringLiteral("talvo.desktop.session"), QStringLiteral("s1"),
                    [&written](bool ok) { written = ok; });
        QVERIFY(written);
        // The User bits describe the current user's access and are masked out; what is left must
        // be exactly owner read and write, with nothing for group, others or execute.
        QCOMPARE(QFileInfo(store.path()).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);

        std::optional<QString> read;
        store.read(QStringLiteral("talvo.desktop.session"), [&read](const std::optional<QString>& v) { read = v; });
        QCOMPARE(read.value_or(QString()), QStringLiteral("s1"));

        // A second secret beside it, then both go: the file goes with the last one.
        store.write(QStringLiteral("other"), QStringLiteral("x"), {});
        store.remove(QStringLiteral("talvo.desktop.session"), {});
        store.read(QStringLiteral("talvo.desktop.session"), [&read](const std::optional<QString>& v) { read = v; });
        QVERIFY(!read.has_value());
        // The other secret remains, so the file stays, and rewriting it keeps the owner-only
        // permissions.
        QVERIFY(QFile::exists(store.path()));
        QCOMPARE(QFileInfo(store.path()).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        store.remove(QStringLiteral("other"), {});
        // Removing the last secret deletes the file itself.
        QVERIFY(!QFile::exists(store.path()));
    }

    void unreadableFileHoldsNoSecret()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("talvo-credentials.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not json at all");
        file.close();
        core::PrivateFileSecretStore store(path);
        // Starts with a value so the check fails if the callback never runs; unparseable content
        // must be reported as no secret.
        std::optional<QString> read = QStringLiteral("untouched");
        store.read(QStringLiteral("talvo.desktop.session"), [&read](const std::optional<QString>& v) { read = v; });
        QVERIFY(!read.has_value());
    }
};

int runPrivateSecretsTests(int argc, char** argv)
{
    PrivateSecretsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_private_secrets.moc"
