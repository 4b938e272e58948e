#pragma once
// The end-of-access notice beside the shell: when the signed-in user's `id` or `plan` changes it
// loads the wallet-token status (failures ignored), and while the status carries a notice that
// was not dismissed in this run it shows "Your Vevez access has ended". "OK", closing the dialog
// or "Choose a plan" dismiss it at once and acknowledge it; a failed acknowledgement is ignored
// (the notice comes back after a restart).

#include <QObject>
#include <QPointer>
#include <QSet>

namespace talvo::frame {
struct FrameServices;
}
namespace talvo::widgets {
class Dialog;
}

namespace talvo::linking {

class VesperStatusLoad;

class VesperNoticeHost final : public QObject {
    Q_OBJECT
public:
    // The dialog opens over `host` (the window's content).
    VesperNoticeHost(frame::FrameServices& services, QWidget* host, QObject* parent = nullptr);
    ~VesperNoticeHost() override;

    widgets::Dialog* dialog() const;
    VesperStatusLoad* load() const { return m_load; }

private:
    void followUser();
    void refresh();
    void open(qint64 atMs);
    void acknowledge(bool toPricing);

    frame::FrameServices& m_services;
    QWidget* m_host;
    VesperStatusLoad* m_load;
    QString m_userKey;
    QSet<qint64> m_dismissed; // notices dismissed in this run, by their time
    qint64 m_shownAtMs = 0;
    QPointer<widgets::Dialog> m_dialog;
};

} // namespace talvo::linking
