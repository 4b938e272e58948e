#pragma once
// The dialog after a key for Claude was made: the key is only in the saved key file, read-only,
// and expires on the shown UTC date ("—" without one). "Download again" saves the same file once
// more; "Done" or closing drops the dialog and the file's text with it.

#include "ui/widgets/Dialog.h"

#include <QByteArray>

#include <optional>

class QPushButton;

namespace talvo::frame {
struct FrameServices;
}

namespace talvo::developer {

class AiKeyDialog final : public widgets::Dialog {
    Q_OBJECT
public:
    AiKeyDialog(frame::FrameServices& services, QByteArray keyFile, std::optional<qint64> expiresAtMs, QWidget* host);
    ~AiKeyDialog() override;

    // Saves the key file through the save dialog; a failure is told by a toast, a cancel is silent.
    void save();

    QPushButton* againButton() const { return m_again; }
    QPushButton* doneButton() const { return m_done; }
    // "2026-11-27 08:15" in UTC, or "—".
    static QString expiryText(std::optional<qint64> expiresAtMs);

private:
    frame::FrameServices& m_services;
    QByteArray m_keyFile;
    QPushButton* m_again;
    QPushButton* m_done;
};

} // namespace talvo::developer
