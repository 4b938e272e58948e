#pragma once
// The wallet-token ("Vesper") card of the subscription tab: its badge, then the view the status
// and the step give — the address to check, the checked address with its balances, the text to
// sign with the steps on Etherscan and the signature's number and hash, the linked token with
// "Unlink", or the re-link ban. It loads the status when shown and is absent when the service
// does not offer the token to the user.

#include "ui/core/Timers.h"
#include "ui/linking/VesperRecords.h"

#include <QFrame>
#include <QPointer>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace talvo::frame {
struct FrameServices;
}
namespace talvo::widgets {
class ConfirmDialog;
class CopyButton;
class LabelledField;
class PageState;
class StateBox;
} // namespace talvo::widgets

namespace talvo::linking {

class VesperFlow;
class VesperStatusLoad;

class VesperCard final : public QFrame {
    Q_OBJECT
public:
    static constexpr int kSkeletonLines = 3;
    // How often the signing step reads the time again.
    static constexpr qint64 kClockMs = 10'000;

    explicit VesperCard(frame::FrameServices& services, QWidget* parent = nullptr);
    ~VesperCard() override;

    VesperView view() const;
    VesperFlow* flow() const { return m_flow; }
    VesperStatusLoad* load() const { return m_load; }
    widgets::PageState* state() const { return m_state; }
    QString badgeText() const;
    QLineEdit* addressInput() const { return m_address; }
    QLineEdit* verifyInput() const { return m_verify; }
    QLineEdit* signatureInput() const { return m_signature; }
    QPushButton* checkButton() const { return m_check; }
    QPushButton* getTextButton() const { return m_getText; }
    QPushButton* linkButton() const { return m_link; }
    QPushButton* newTextButton() const { return m_newText; }
    QPushButton* unlinkButton() const { return m_unlink; }
    QPushButton* openEtherscanButton() const { return m_openEtherscan; }
    // The warning of an address that cannot be linked, and the re-link ban's.
    widgets::StateBox* refusalBox() const { return m_refusal; }
    widgets::StateBox* bannedBox() const { return m_bannedBox; }
    QString validityText() const;
    QString cardErrorText() const;
    QString fieldErrorText(ErrorPlace place) const;
    widgets::ConfirmDialog* unlinkDialog() const;

private:
    QWidget* makeAddressPage();
    QWidget* makeCheckedPage();
    QWidget* makeSigningPage();
    QWidget* makeLinkedPage();
    QWidget* makeBannedPage();
    void render();
    void showPage(QWidget* page);
    void renderBalances(QVBoxLayout* host);
    void renderLinked();
    void refreshClock();
    void followClock(bool signing);
    void askToUnlink();

    frame::FrameServices& m_services;
    VesperStatusLoad* m_load;
    VesperFlow* m_flow;
    widgets::PageState* m_state;
    QHBoxLayout* m_badges;
    QWidget* m_pages;
    QLabel* m_cardError;
    // address
    QWidget* m_addressPage = nullptr;
    QLineEdit* m_address = nullptr;
    widgets::LabelledField* m_addressField = nullptr;
    QPushButton* m_check = nullptr;
    // checked
    QWidget* m_checkedPage = nullptr;
    QVBoxLayout* m_checkedBalances = nullptr;
    QLabel* m_canLink = nullptr;
    widgets::StateBox* m_refusal = nullptr;
    QPushButton* m_getText = nullptr;
    QPushButton* m_otherAddress = nullptr;
    // signing
    QWidget* m_signingPage = nullptr;
    QVBoxLayout* m_signingBalances = nullptr;
    QLabel* m_message = nullptr;
    widgets::CopyButton* m_copyText = nullptr;
    QLabel* m_validity = nullptr;
    QLabel* m_connectStep = nullptr;
    QPushButton* m_openEtherscan = nullptr;
    QLineEdit* m_verify = nullptr;
    widgets::LabelledField* m_verifyField = nullptr;
    QLineEdit* m_signature = nullptr;
    widgets::LabelledField* m_signatureField = nullptr;
    QPushButton* m_link = nullptr;
    QPushButton* m_newText = nullptr;
    QPushButton* m_cancel = nullptr;
    // linked
    QWidget* m_linkedPage = nullptr;
    QGridLayout* m_linkedRows = nullptr;
    QPushButton* m_unlink = nullptr;
    // banned
    QWidget* m_bannedPage = nullptr;
    widgets::StateBox* m_bannedBox = nullptr;

    core::TimerId m_clock = 0;
    QPointer<widgets::ConfirmDialog> m_unlinkDialog;
};

} // namespace talvo::linking
