#include "ui/core/AtomicFile.h"

namespace talvo::core {

AtomicFileWriter::AtomicFileWriter(const QString& path)
    : m_file(path)
{
    // Never fall back to writing over the target in place, even where no file may be created
    // beside it: failing there is better than a half-written file.
    m_file.setDirectWriteFallback(false);
}

AtomicFileWriter::~AtomicFileWriter()
{
    discard();
}

bool AtomicFileWriter::failWith(const QString& reason)
{
    if (!m_failed) {
        m_failed = true;
        m_error = reason;
    }
    discard();
    return false;
}

bool AtomicFileWriter::open()
{
    if (!m_file.open(QIODevice::WriteOnly))
        return failWith(m_file.errorString());
    return true;
}

bool AtomicFileWriter::setPermissions(QFileDevice::Permissions permissions)
{
    if (m_failed || !m_file.isOpen())
        return false;
    if (!m_file.setPermissions(permissions))
        return failWith(m_file.errorString());
    return true;
}

bool AtomicFileWriter::write(const QByteArray& piece)
{
    if (m_failed || !m_file.isOpen())
        return false;
    if (m_file.write(piece) != piece.size())
        return failWith(m_file.errorString());
    return true;
}

bool AtomicFileWriter::commit()
{
    if (m_failed || !m_file.isOpen())
        return false;
    // QSaveFile's commit does not look at a failed write of what it still buffers (Qt 6.4): the
    // buffer is written out and checked here first.
    if (!m_file.flush())
        return failWith(m_file.errorString());
    if (!m_file.commit())
        return failWith(m_file.errorString());
    return true;
}

void AtomicFileWriter::discard()
{
    if (!m_file.isOpen())
        return;
    m_file.cancelWriting();
    m_file.commit(); // a cancelled commit only removes the temporary file
}

std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    AtomicFileWriter writer(path);
    if (writer.open() && writer.write(bytes) && writer.commit())
        return std::nullopt;
    return writer.errorString();
}

} // namespace talvo::core
