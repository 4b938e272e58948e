#pragma once
// The shell's top bar: brand (to /chart), the page slot, the theme button and the avatar.

#include "ui/frame/AvatarMenu.h"

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QToolButton;

namespace talvo::frame {

class Brand;
struct FrameServices;

class TopBar final : public QWidget {
    Q_OBJECT
public:
    explicit TopBar(FrameServices& services, QWidget* parent = nullptr);

    // A page puts its title or controls here; the bar does not own it.
    void setPageContent(QWidget* content);
    void refresh();
    Brand* brand() const { return m_brand; }
    QToolButton* avatar() const { return m_avatar; }
    AvatarMenu* menu() const { return m_menu; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void openMenu();

    FrameServices& m_services;
    Brand* m_brand;
    QHBoxLayout* m_pageSlot;
    QPointer<QWidget> m_pageContent;
    QToolButton* m_themeButton;
    QToolButton* m_avatar;
    QPointer<AvatarMenu> m_menu;
};

} // namespace talvo::frame
