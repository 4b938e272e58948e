#pragma once
// Saving a file the user names: in the desktop build through the system save dialog and a
// file write, in the web build as a download without any dialog.

#include "ui/net/BuildKind.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace talvo::frame {

enum class SaveStatus { Saved, Cancelled, Failed };

struct SaveResult final {
    SaveStatus status = SaveStatus::Cancelled;
    QString error; // for Failed: the system's reason
    bool saved() const { return status == SaveStatus::Saved; }
};

// Asks where to save, with `defaultFileName` proposed; none when the user cancels.
using SaveDialog = std::function<std::optional<QString>(const QString& defaultFileName)>;
// The web build's download of `bytes` under `fileName`.
using WebDownload =
    std::function<SaveResult(const QString& fileName, const QByteArray& bytes, const QString& mediaType)>;

class FileSaver final {
public:
    explicit FileSaver(net::BuildKind build);

    SaveResult saveTextFile(const QString& fileName, const QString& text,
                            const QString& mediaType = QStringLiteral("application/json"));
    SaveResult saveBinaryFile(const QString& fileName, const QByteArray& bytes, const QString& mediaType);
    // Only the dialog, for a caller that writes the file itself (a download streamed to disk);
    // none when the user cancels.
    std::optional<QString> choosePath(const QString& defaultFileName) const { return m_dialog(defaultFileName); }

    // Tests replace the system dialog and the download.
    void setSaveDialog(SaveDialog dialog) { m_dialog = std::move(dialog); }
    void setWebDownload(WebDownload download) { m_download = std::move(download); }

private:
    SaveResult save(const QString& fileName, const QByteArray& bytes, const QString& mediaType);

    net::BuildKind m_build;
    SaveDialog m_dialog;
    WebDownload m_download;
};

// Writes `bytes` to `path`, replacing what was there only once all of it is written: a failed
// write leaves the old file as it was.
SaveResult writeFile(const QString& path, const QByteArray& bytes);

} // namespace talvo::frame
