#pragma once
// The recovery codes: heading, the codes in a grid, "Copy", "Download" (the recovery codes file
// through the save service) and the "I have saved these codes" box that enables the final button.

#include "ui/widgets/LiveText.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QCheckBox;
class QPushButton;

namespace talvo::frame {
struct FrameServices;
}

namespace talvo::auth {

class RecoveryCodesView final : public QWidget {
    Q_OBJECT
public:
    // `finishLabel`: "Continue" on the sign-in screens, "Done" on the account page.
    RecoveryCodesView(frame::FrameServices& services, QStringList codes, widgets::TextSource finishLabel,
                      QWidget* parent = nullptr);

    QCheckBox* savedBox() const { return m_saved; }
    QPushButton* finishButton() const { return m_finish; }
    QPushButton* downloadButton() const { return m_download; }

signals:
    void finishClicked();

private:
    void download();

    frame::FrameServices& m_services;
    QStringList m_codes;
    QCheckBox* m_saved;
    QPushButton* m_finish;
    QPushButton* m_download;
};

} // namespace talvo::auth
