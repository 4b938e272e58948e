#pragma once
// The account page's Telegram tab. Without the plan's `telegram` feature: the locked box, and
// "Disconnect" when /me still names a live link. With it: the link card — its badge and text by
// the link state (not connected, waiting for the bot with the code and how to use it, connected
// with the plan's channels, disconnecting) and its buttons. The code is forgotten with the tab.

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace talvo::frame {
struct FrameServices;
}
namespace talvo::widgets {
class ConfirmDialog;
class LockedBox;
class PageState;
} // namespace talvo::widgets

namespace talvo::linking {

class TelegramFollow;

class TelegramTab final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSkeletonLines = 3;

    explicit TelegramTab(frame::FrameServices& services, QWidget* parent = nullptr);
    ~TelegramTab() override;

    TelegramFollow* follow() const { return m_follow; }
    widgets::PageState* state() const { return m_state; }
    widgets::LockedBox* lockedBox() const { return m_locked; }
    QString badgeText() const;
    QString bodyText() const;
    // The buttons of the card's action row, in order (by their texts).
    QStringList buttonTexts() const;
    QPushButton* button(const QString& name) const;
    widgets::ConfirmDialog* disconnectDialog() const;

private:
    void buildLocked();
    void buildCard();
    void render();
    void renderDetails();
    QWidget* makeCodeDetails(QWidget* parent);
    QWidget* makeChannel(int index, QWidget* parent);
    QPushButton* addButton(const QString& name, const QString& key, int variant);
    void askToDisconnect();
    void restyle();

    frame::FrameServices& m_services;
    bool m_withFeature;
    TelegramFollow* m_follow = nullptr;
    widgets::PageState* m_state = nullptr;
    widgets::LockedBox* m_locked = nullptr;
    QHBoxLayout* m_badges = nullptr;
    QLabel* m_text = nullptr;
    QVBoxLayout* m_details = nullptr;
    QHBoxLayout* m_buttons = nullptr;
    QString m_rendered;     // what the details show, to rebuild them only when it changes
    QString m_renderedHead; // the same for the badge, the text and the buttons
    QPointer<widgets::ConfirmDialog> m_dialog;
};

} // namespace talvo::linking
