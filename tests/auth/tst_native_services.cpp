// The save services with a stand-in dialog and download, and the deep-link listener.

#include "tests/support/FileSizeLimit.h"
#include "ui/frame/DeepLinkListener.h"
#include "ui/frame/FileSaver.h"
#include "ui/frame/Router.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace talvo;
using namespace talvo::frame;

namespace {

// The sign-in link used both as a start link and as a later repeat; the router is expected to keep
// everything after the '#' as the location's fragment.
const QString kLink = QStringLiteral("talvo://auth/link#token=abcdEFGH1234_-xy");

// A host with fixed start links and a new-link event the test raises.
class FakeHost final : public QObject {
    Q_OBJECT
public:
    // The links the listener receives when it asks for start links; set before start() is called.
    QStringList current;
    // Counts how often the start links were asked for, so a test can show that the listener never
    // asked at all.
    int asked = 0;
    // Wraps the two callables a DeepLinkHost takes: the first hands out current and counts the
    // call, the second connects newLink to the callback with the given context, so the connection
    // ends when that context object is destroyed.
    DeepLinkHost host()
    {
        return DeepLinkHost{[this] {
                                ++asked;
                                return current;
                            },
                            [this](QObject* context, std::function<void(const QString&)> onLink) {
                                return QObject::connect(this, &FakeHost::newLink, context, std::move(onLink));
                            }};
    }
signals:
    // Raised by the tests to deliver a link that arrives while the program is already running.
    void newLink(const QString& url);
};

// An unopenable file yields a marker text instead of an empty array, so a comparison against
// expected bytes fails with a readable difference.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

class NativeServicesTest final : public QObject {
    Q_OBJECT

private slots:
    // In the desktop build the dialog gets the proposed file name, and the path it returns is
    // where the bytes go; the web download is wired to fail, so a success here can only come from
    // writing to disk.
    void desktopSaveWritesWhereTheDialogSays()
    {
        QTemporaryDir dir;
        FileSaver saver(net::BuildKind::Desktop);
        QString proposed;
        // Records the name the saver proposes and always answers with chosen.txt inside the
        // temporary directory.
        saver.setSaveDialog([&](const QString& name) -> std::optional<QString> {
            proposed = name;
            return dir.filePath(QStringLiteral("chosen.txt"));
        });
        saver.setWebDownload([](const QString&, const QByteArray&, const QString&) {
            return SaveResult{SaveStatus::Failed, QStringLiteral("no download in the desktop build")};
        });
        QVERIFY(saver
                    .saveTextFile(QStringLiteral("talvo-recovery-codes.txt"), QStringLiteral("ő\n"),
                                  QStringLiteral("text/plain"))
                    .saved());
        QCOMPARE(proposed, QStringLiteral("talvo-recovery-codes.txt"));
        // Text is stored as UTF-8, so the non-ASCII character must come back as its UTF-8 bytes.
        QCOMPARE(readAll(dir.filePath(QStringLiteral("chosen.txt"))), QStringLiteral("ő\n").toUtf8());
        // A second save replaces what was there.
        QVERIFY(
            saver.saveBinaryFile(QStringLiteral("x.zip"), QByteArray("PK"), QStringLiteral("application/zip")).saved());
        // The same path is chosen again; the file now holds only the two new bytes, so the save
        // replaces the content rather than appending.
        QCOMPARE(readAll(dir.filePath(QStringLiteral("chosen.txt"))), QByteArray("PK"));
    }

    void cancelledDialogSavesNothing()
    {
        FileSaver saver(net::BuildKind::Desktop);
        // An empty optional from the dialog means the user cancelled, which must be reported as
        // Cancelled and not as Failed.
        saver.setSaveDialog([](const QString&) { return std::optional<QString>(); });
        const SaveResult result = saver.saveTextFile(QStringLiteral("a.json"), QStringLiteral("{}"));
        QCOMPARE(result.status, SaveStatus::Cancelled);
        QVERIFY(!result.saved());
    }

    // The chosen path lies under directories that do not exist, so the write cannot open its
    // target and the result must carry a non-empty error text.
    void writeErrorReachesTheCaller()
    {
        QTemporaryDir dir;
        FileSaver saver(net::BuildKind::Desktop);
        saver.setSaveDialog(
            [&](const QString&) { return std::optional<QString>(dir.filePath(QStringLiteral("missing/dir/a.txt"))); });
        const SaveResult result = saver.saveTextFile(QStringLiteral("a.txt"), QStringLiteral("x"));
        QCOMPARE(result.status, SaveStatus::Failed);
        QVERIFY(!result.error.isEmpty());
    }

    // The disk fills up while the recovery codes are saved over an older copy: the older copy is
    // still there, and the failure reaches the caller.
    void failedSaveKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("talvo-recovery-codes.txt"));
        // The older copy is written directly, so the target already exists before the saver runs.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older codes\n");
        old.close();
        FileSaver saver(net::BuildKind::Desktop);
        saver.setSaveDialog([&](const QString&) { return std::optional<QString>(path); });
        // Declared outside the block so the result outlives the size limit, which ends with the
        // inner scope before the file is read back.
        SaveResult result;
        {
            // Caps file size at 4 bytes for this scope; the 8192-character text cannot fit, and
            // the check at the end still demands the 12-byte older copy unchanged.
            testing::FileSizeLimit limit(4);
            // Without an active limit the write would succeed, so the failure checks below would
            // not apply.
            if (!limit.active())
                QSKIP("no file size limit on this system");
            result = saver.saveTextFile(QStringLiteral("talvo-recovery-codes.txt"), QString(8192, u'c'),
                                        QStringLiteral("text/plain"));
        }
        QCOMPARE(result.status, SaveStatus::Failed);
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(readAll(path), QByteArray("older codes\n"));
    }

    // The web build must bypass the dialog entirely and hand name, bytes and media type to the
    // download callback.
    void webBuildDownloadsWithoutDialog()
    {
        FileSaver saver(net::BuildKind::Web);
        bool dialogShown = false;
        saver.setSaveDialog([&](const QString&) {
            dialogShown = true;
            return std::optional<QString>();
        });
        QString name;
        QString mediaType;
        QByteArray bytes;
        saver.setWebDownload([&](const QString& fileName, const QByteArray& data, const QString& type) {
            name = fileName;
            bytes = data;
            mediaType = type;
            return SaveResult{SaveStatus::Saved, {}};
        });
        // Called without a media type, so the saver chooses it; for a .json name the test expects
        // application/json.
        QVERIFY(saver.saveTextFile(QStringLiteral("talvo-account-export.json"), QStringLiteral("{}")).saved());
        QVERIFY(!dialogShown);
        QCOMPARE(name, QStringLiteral("talvo-account-export.json"));
        QCOMPARE(mediaType, QStringLiteral("application/json"));
        QCOMPARE(bytes, QByteArray("{}"));
    }

    void sameLinkAtStartAndAgainIsHandledOnce()
    {
        Router router;
        FakeHost host;
        // The first start entry is not a link and must be skipped; the second is the one taken.
        host.current = {QStringLiteral("not a link"), kLink};
        int navigations = 0;
        connect(&router, &Router::changed, this, [&] { ++navigations; });
        DeepLinkListener listener(router, net::BuildKind::Desktop);
        listener.start(host.host());
        // The location drops the scheme and keeps the path and the fragment with its token.
        QCOMPARE(router.current().toString(), QStringLiteral("/auth/link#token=abcdEFGH1234_-xy"));
        // The start link replaces the current entry instead of pushing one, so there is nothing to
        // go back to.
        QVERIFY(!router.canGoBack()); // the entry was replaced
        QCOMPARE(navigations, 1);
        // The same link with a leading blank counts as already handled and causes no second
        // navigation.
        emit host.newLink(QStringLiteral(" ") + kLink);
        QCOMPARE(navigations, 1);
        // A different link from a second start still arrives.
        emit host.newLink(QStringLiteral("talvo:/auth/link#token=zzzzEFGH1234_-xy"));
        QCOMPARE(navigations, 2);
        QCOMPARE(router.current().fragment, QStringLiteral("token=zzzzEFGH1234_-xy"));
        // After stop(), links raised by the host no longer reach the router.
        listener.stop();
        emit host.newLink(QStringLiteral("talvo:/auth/link#token=yyyyEFGH1234_-xy"));
        QCOMPARE(navigations, 2);
    }

    // A link with the token in a query is still accepted and turned into a fragment location;
    // ignoreMessage makes the test fail unless a warning starting with that text is logged.
    void queryFormWarnsAndStillNavigates()
    {
        Router router;
        DeepLinkListener listener(router, net::BuildKind::Desktop);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^TALVO: this e-mail link carries")));
        // handle() works without start(), taking the links directly.
        listener.handle({QStringLiteral("talvo://auth/link?token=qqqqEFGH1234_-xy")});
        QCOMPARE(router.current().toString(), QStringLiteral("/auth/link#token=qqqqEFGH1234_-xy"));
    }

    // In the web build start() must not even ask the host for links, and the router stays at "/".
    void webBuildDoesNotListen()
    {
        Router router;
        FakeHost host;
        host.current = {QStringLiteral("talvo://auth/link#token=wwwwEFGH1234_-xy")};
        DeepLinkListener listener(router, net::BuildKind::Web);
        listener.start(host.host());
        QCOMPARE(host.asked, 0);
        QCOMPARE(router.current().path, QStringLiteral("/"));
    }
};

// Returns QTest::qExec's result, the count of failed tests, so a shared main can add suites up.
int runNativeServicesTests(int argc, char** argv)
{
    NativeServicesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_native_services.moc"
