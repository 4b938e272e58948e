// Atomic saves: a write that fails, or is given up part-way, leaves the old file as it was and no
// temporary file behind; a finished one replaces it.

#include "tests/support/FileSizeLimit.h"
#include "ui/core/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace talvo;

namespace {

// The content every fixture file starts with, so each test can prove afterwards that the old
// version survived byte for byte.
const QByteArray kOld = "the codes the user already had\n";

// Gives a marker instead of empty bytes when the file cannot be opened, so a vanished file never
// matches an expected content and the failure shows why.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A folder holding one file with the old content.
struct SavedFile {
    QTemporaryDir dir;
    // Members are initialised in declaration order, so dir exists before path is taken from it.
    QString path = dir.filePath(QStringLiteral("talvo-recovery-codes.txt"));
    SavedFile()
    {
        QFile file(path);
        // If this open fails, the test fails later on the comparison with kOld rather than here.
        if (file.open(QIODevice::WriteOnly))
            file.write(kOld);
    }
    // Hidden entries are listed too, so a leftover temporary file is counted even if the platform
    // hides it; tests expect exactly the one saved name.
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

} // namespace

class AtomicFileTest final : public QObject {
    Q_OBJECT

private slots:
    void failedWriteKeepsTheOldFile_data()
    {
        // Both sizes exceed the 16-byte limit set below, so each write must fail; they differ only
        // in whether the error shows at the write itself or later when buffered data is flushed.
        QTest::addColumn<int>("bytes");
        QTest::newRow("more than the write buffer") << 64 * 1024;
        QTest::newRow("held in the write buffer") << 2048; // fails only when written out
    }
    void failedWriteKeepsTheOldFile()
    {
        QFETCH(int, bytes);
        SavedFile saved;
        std::optional<QString> failure;
        {
            // The inner block bounds the lifetime of limit to the write alone, before the file is
            // read back and listed.
            testing::FileSizeLimit limit(16);
            if (!limit.active())
                QSKIP("no file size limit on this system");
            // The result is an optional message: empty optional on success, as the last test
            // shows, and a non-empty message on failure.
            failure = core::writeFileAtomically(saved.path, QByteArray(bytes, 'n'));
        }
        QVERIFY(failure.has_value());
        QVERIFY(!failure->isEmpty());
        QCOMPARE(readAll(saved.path), kOld);
        QCOMPARE(saved.entries(), QStringList{QStringLiteral("talvo-recovery-codes.txt")});
    }

    // A download cut off part-way: what came so far never replaces the old file.
    void discardedWriteKeepsTheOldFile()
    {
        SavedFile saved;
        {
            core::AtomicFileWriter writer(saved.path);
            QVERIFY(writer.open());
            QVERIFY(writer.write("first piece "));
            QVERIFY(writer.write("second piece"));
            // Part-way through, the target still holds the old bytes, so pieces go somewhere else
            // until commit.
            QCOMPARE(readAll(saved.path), kOld);
            writer.discard();
            // Once discarded, commit must refuse, so a given-up writer can never replace the file
            // later.
            QVERIFY(!writer.commit());
        }
        QCOMPARE(readAll(saved.path), kOld);
        QCOMPARE(saved.entries(), QStringList{QStringLiteral("talvo-recovery-codes.txt")});
        {
            // This writer is destroyed without commit or discard; going out of scope alone must
            // leave the old file and no temporary.
            core::AtomicFileWriter writer(saved.path);
            QVERIFY(writer.open());
            QVERIFY(writer.write("given up by going away"));
        }
        QCOMPARE(readAll(saved.path), kOld);
        QCOMPARE(saved.entries(), QStringList{QStringLiteral("talvo-recovery-codes.txt")});
    }

    void committedWriteReplacesTheFile()
    {
        SavedFile saved;
        core::AtomicFileWriter writer(saved.path);
        QVERIFY(writer.open());
        QVERIFY(writer.write("new "));
        QVERIFY(writer.write("codes"));
        QVERIFY(writer.commit());
        QCOMPARE(readAll(saved.path), QByteArray("new codes"));
        // After commit only the target is listed, so no temporary file remains.
        QCOMPARE(saved.entries(), QStringList{QStringLiteral("talvo-recovery-codes.txt")});
        // A second atomic write over a file that a commit just produced; an empty optional means
        // success.
        QVERIFY(!core::writeFileAtomically(saved.path, "again").has_value());
        QCOMPARE(readAll(saved.path), QByteArray("again"));
    }

    void unwritableFolderGivesTheReason()
    {
        QTemporaryDir dir;
        // The parent folders do not exist, so open must fail; the writer does not create them.
        const QString path = dir.filePath(QStringLiteral("missing/folder/a.txt"));
        core::AtomicFileWriter writer(path);
        QVERIFY(!writer.open());
        QVERIFY(!writer.errorString().isEmpty());
        // After a failed open, write and commit both refuse, and nothing appears at the path.
        QVERIFY(!writer.write("x"));
        QVERIFY(!writer.commit());
        QVERIFY(!QFile::exists(path));
    }
};

// Called by the shared main; returns the number of failed test functions reported by qExec.
int runAtomicFileTests(int argc, char** argv)
{
    AtomicFileTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_atomic_file.moc"
