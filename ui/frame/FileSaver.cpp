/*
 * Sends a save either to a dialog followed by an atomic write, or to the web download, chosen by
 * the build kind given at construction. The dialog and the download are function members: they
 * default to the functions in this file, and tests can replace them. Every path here that writes
 * ends in writeFile, which turns the atomic writer's failure text into a Failed result.
 */
#include "ui/frame/FileSaver.h"

#include "ui/core/AtomicFile.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace talvo::frame {

namespace {

std::optional<QString> systemSaveDialog(const QString& defaultFileName)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString path =
        QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), QDir(folder).filePath(defaultFileName));
    // The system dialog returns an empty path when the user cancels.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

// The browser's download, as this program can give it: into the downloads folder, never
// over an existing file.
SaveResult downloadsFolder(const QString& fileName, const QByteArray& bytes, const QString&)
{
    const QDir folder(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    // Only the last component: a name can never point elsewhere.
    const QFileInfo name(QFileInfo(fileName).fileName());
    QString path = folder.filePath(name.fileName());
    // Example: if "report.json" exists it tries "report (1).json", then "report (2).json", and so
    // on until a name is free.
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = folder.filePath(QStringLiteral("%1 (%2).%3").arg(name.completeBaseName()).arg(n).arg(name.suffix()));
    return writeFile(path, bytes);
}

} // namespace

SaveResult writeFile(const QString& path, const QByteArray& bytes)
{
    // A returned text means the write failed. Its absence means the file is fully in place.
    if (const std::optional<QString> failure = core::writeFileAtomically(path, bytes))
        return SaveResult{SaveStatus::Failed, *failure};
    return SaveResult{SaveStatus::Saved, {}};
}

FileSaver::FileSaver(net::BuildKind build)
    : m_build(build)
    , m_dialog(systemSaveDialog)
    , m_download(downloadsFolder)
{
}

SaveResult FileSaver::saveTextFile(const QString& fileName, const QString& text, const QString& mediaType)
{
    return save(fileName, text.toUtf8(), mediaType);
}

SaveResult FileSaver::saveBinaryFile(const QString& fileName, const QByteArray& bytes, const QString& mediaType)
{
    return save(fileName, bytes, mediaType);
}

SaveResult FileSaver::save(const QString& fileName, const QByteArray& bytes, const QString& mediaType)
{
    // The web build shows no dialog, so it never returns Cancelled here. mediaType is passed on
    // only to the download.
    if (m_build == net::BuildKind::Web)
        return m_download(fileName, bytes, mediaType);
    const std::optional<QString> path = m_dialog(fileName);
    if (!path)
        return SaveResult{SaveStatus::Cancelled, {}};
    return writeFile(*path, bytes);
}

} // namespace talvo::frame
