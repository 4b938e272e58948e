#pragma once
// Writing a file so that a failure never costs the user the file that was there: the bytes go to
// a temporary file beside the target, which takes the target's place only once everything has
// been written (QSaveFile). Every save of the program goes through here: whole texts with
// writeFileAtomically, downloads piece by piece with AtomicFileWriter.

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <optional>

namespace talvo::core {

class AtomicFileWriter final {
public:
    explicit AtomicFileWriter(const QString& path);
    // Anything not committed is thrown away; the target stays as it was.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool open();
    // Permissions of the new file (after open; it keeps them when it takes the target's place).
    bool setPermissions(QFileDevice::Permissions permissions);
    bool write(const QByteArray& piece);
    // Puts what was written in the target's place; false, with the target untouched, on any
    // failure (of this step or an earlier one).
    bool commit();
    // Gives up: the temporary file goes, the target stays as it was.
    void discard();
    // The system's reason for the first failure.
    QString errorString() const { return m_error; }

private:
    bool failWith(const QString& reason);

    QSaveFile m_file;
    QString m_error;
    bool m_failed = false;
};

// Writes `bytes` to `path` atomically; the reason of a failure, or none when it was written.
std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace talvo::core
