#pragma once
// The top bar's mode badge: "LIVE", or "REPLAY" in the replay colour while a replay is shown.

#include <QLabel>

namespace talvo::top {

class ModeBadge final : public QLabel {
    Q_OBJECT
public:
    explicit ModeBadge(QWidget* parent = nullptr);

    void setReplaying(bool replaying);
    bool replaying() const { return m_replaying; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void restyle();

    bool m_replaying = false;
};

} // namespace talvo::top
