/*
 * Builds the recovery codes view: a heading and paragraph bound to catalog texts, the codes two
 * per row in a card grid, copy and download buttons, and the saved box that gates the finish
 * button. Copy hands over all codes joined by newlines, and download writes them through the
 * frame's file service. finishClicked is emitted only while the box is checked.
 */
#include "ui/auth/RecoveryCodesView.h"

#include "ui/auth/AuthRules.h"
#include "ui/auth/SignInFrame.h"
#include "ui/frame/FileSaver.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ErrorText.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/CopyButton.h"
#include "ui/widgets/Toasts.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvo::auth {

// The check box and both buttons get this view as parent, so Qt deletes them with it.
RecoveryCodesView::RecoveryCodesView(frame::FrameServices& services, QStringList codes, widgets::TextSource finishLabel,
                                     QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_codes(std::move(codes))
    , m_saved(new QCheckBox(this))
    , m_finish(widgets::makeButton(std::move(finishLabel), widgets::ButtonVariant::Primary, this))
    , m_download(widgets::makeButton(widgets::catalogText(QStringLiteral("common.download")),
                                     widgets::ButtonVariant::Default, this))
{
    setObjectName(QStringLiteral("recoveryCodes"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(makeHeading(QStringLiteral("auth.saveCodes"), this));
    QLabel* text = makeParagraph(this);
    widgets::bindText(text, widgets::catalogText(QStringLiteral("auth.saveCodesText")),
                      [text](const QString& value) { text->setText(value); });
    layout->addWidget(text);

    auto* grid = new QFrame(this);
    grid->setProperty("panel", QStringLiteral("card"));
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(12, 10, 12, 10);
    gridLayout->setHorizontalSpacing(24);
    // Two columns: code i goes to row i / 2, column i % 2. With ten codes the last one (i = 9)
    // sits at row 4, column 1; an odd count leaves the last row with one code.
    for (qsizetype i = 0; i < m_codes.size(); ++i) {
        auto* code = new QLabel(m_codes.at(i), grid);
        code->setObjectName(QStringLiteral("recoveryCode"));
        code->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The monospace style hint lets Qt pick another fixed-width font when the named family is
        // not installed.
        QFont mono(QStringLiteral("Geist Mono"));
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(14);
        code->setFont(mono);
        gridLayout->addWidget(code, static_cast<int>(i / 2), static_cast<int>(i % 2));
    }
    layout->addWidget(grid);

    auto* actions = new QHBoxLayout;
    auto* copy = new widgets::CopyButton(services.timers, this);
    copy->setObjectName(QStringLiteral("copyCodes"));
    // The copy text is fixed here from m_codes, one code per line.
    copy->setTextToCopy(m_codes.join(u'\n'));
    m_download->setObjectName(QStringLiteral("downloadCodes"));
    actions->addWidget(copy);
    actions->addWidget(m_download);
    actions->addStretch(1);
    layout->addLayout(actions);

    m_saved->setObjectName(QStringLiteral("savedCodes"));
    widgets::bindText(m_saved, widgets::catalogText(QStringLiteral("auth.savedCodes")),
                      [this](const QString& value) { m_saved->setText(value); });
    layout->addWidget(m_saved);
    m_finish->setObjectName(QStringLiteral("finishCodes"));
    // Starts disabled; only ticking the box enables it, through the toggled connection below.
    m_finish->setEnabled(false);
    layout->addWidget(m_finish);

    // toggled passes the new state straight to setEnabled, so unticking disables the button again.
    connect(m_saved, &QCheckBox::toggled, m_finish, &QPushButton::setEnabled);
    connect(m_download, &QPushButton::clicked, this, &RecoveryCodesView::download);
    // The handler checks the box again, so finishClicked never fires for an unticked box even if
    // the button was enabled some other way.
    connect(m_finish, &QPushButton::clicked, this, [this] {
        if (m_saved->isChecked())
            emit finishClicked();
    });
}

void RecoveryCodesView::download()
{
    const frame::SaveResult result = m_services.files.saveTextFile(
        kRecoveryCodesFileName, recoveryCodesFileText(m_codes), QStringLiteral("text/plain"));
    // Only a Failed status raises an error toast; any other status passes silently.
    if (result.status == frame::SaveStatus::Failed)
        m_services.toasts.show(net::sentence(result.error), widgets::ToastKind::Error);
}

} // namespace talvo::auth
