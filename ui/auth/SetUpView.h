#pragma once
// The authenticator set-up: the scan text, a skeleton while the set-up request runs, then the QR
// code on a white square beside the manual key with its copy button, and the code to confirm.

#include <QPixmap>
#include <QWidget>

class QLabel;
class QPushButton;

namespace talvo::widgets {
class CodeInput;
}
namespace talvo::frame {
struct FrameServices;
}

namespace talvo::auth {

class LinkFlow;

class SetUpView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kQrSquarePx = 176;
    static constexpr int kQrMarginPx = 8;

    SetUpView(frame::FrameServices& services, LinkFlow& flow, QWidget* parent = nullptr);

    // Follows the flow's set-up answer, busy state and error.
    void refresh();
    widgets::CodeInput* codeInput() const { return m_code; }
    QString manualKeyText() const;

private:
    void showEnrollment();

    frame::FrameServices& m_services;
    LinkFlow& m_flow;
    QWidget* m_skeleton;
    QWidget* m_details = nullptr;
    QLabel* m_key = nullptr;
    widgets::CodeInput* m_code;
    QLabel* m_error;
    QPushButton* m_confirm;
};

// The QR image of `svg` on a white square of `sizePx` with `marginPx` inside.
QPixmap qrSquare(const QString& svg, int sizePx, int marginPx, qreal devicePixelRatio);

} // namespace talvo::auth
