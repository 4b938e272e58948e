/*
 * Builds the shell's fixed-height top bar and keeps it in step with the theme, the session and the
 * locale. The constructor lays out the brand, a stretching page slot, the theme button and the
 * avatar, wires their clicks and runs refresh() once. refresh() runs again on each locale change
 * and redraws the icon, texts and avatar initials. Pages swap their own widget into the slot with
 * setPageContent(). The avatar toggles a menu that is rebuilt on each opening.
 */
#include "ui/frame/TopBar.h"

#include "ui/frame/AvatarMenu.h"
#include "ui/frame/Brand.h"
#include "ui/frame/FrameIcons.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/RoutePaths.h"
#include "ui/frame/Router.h"
#include "ui/frame/Routes.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/Session.h"
#include "ui/widgets/Icons.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/ThemeManager.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QWindow>

namespace talvo::frame {

TopBar::TopBar(FrameServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_brand(new Brand(this))
    , m_pageSlot(new QHBoxLayout)
    , m_themeButton(new QToolButton(this))
    , m_avatar(new QToolButton(this))
{
    setObjectName(QStringLiteral("topBar"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(44);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(12);
    layout->addWidget(m_brand);
    m_pageSlot->setContentsMargins(0, 0, 0, 0);
    // Stretch 1 gives the page slot all the width the fixed-size brand and buttons leave over.
    layout->addLayout(m_pageSlot, 1);

    m_themeButton->setObjectName(QStringLiteral("themeButton"));
    m_themeButton->setProperty("variant", QStringLiteral("ghost"));
    m_themeButton->setFixedSize(30, 30);
    m_themeButton->setIconSize(QSize(18, 18));
    layout->addWidget(m_themeButton);

    m_avatar->setObjectName(QStringLiteral("avatar"));
    m_avatar->setFixedSize(widgets::metrics::kAvatarPx, widgets::metrics::kAvatarPx);
    m_avatar->setCursor(Qt::PointingHandCursor);
    layout->addWidget(m_avatar);

    connect(m_brand, &Brand::clicked, this, [this] { m_services.router.navigate(routes::kChart); });
    connect(m_themeButton, &QToolButton::clicked, this, [this] { m_services.theme.toggle(); });
    connect(m_avatar, &QToolButton::clicked, this, &TopBar::openMenu);
    widgets::onLocaleChange(this, [this] { refresh(); });
    // The first refresh sets icons and texts before any locale change has fired.
    refresh();
}

void TopBar::refresh()
{
    // The icon depends on the theme at refresh time.
    const bool dark = m_services.theme.theme() == widgets::ThemeName::Dark;
    m_themeButton->setIcon(QIcon(
        widgets::svgPixmap(dark ? icons::kSun : icons::kMoon, widgets::activeTokens().text2, 18, devicePixelRatioF())));
    m_themeButton->setToolTip(i18n::text(QStringLiteral("common.theme")));
    m_themeButton->setAccessibleName(i18n::text(QStringLiteral("common.toggleTheme")));
    const std::optional<net::CurrentUser>& me = m_services.session.me();
    // The avatar is shown only while the session has a current user; its text is that user's
    // initials.
    m_avatar->setVisible(me.has_value());
    m_avatar->setText(me ? initialsOf(me->email) : QString());
    m_avatar->setToolTip(i18n::text(QStringLiteral("shell.account")));
    m_avatar->setAccessibleName(i18n::text(QStringLiteral("shell.account")));
    m_brand->restyle();
}

void TopBar::setPageContent(QWidget* content)
{
    // Setting the same widget again must not remove and re-add it.
    if (m_pageContent == content)
        return;
    if (m_pageContent) {
        // The previous widget is only taken out and hidden, never deleted, because the page still
        // owns it.
        m_pageSlot->removeWidget(m_pageContent);
        m_pageContent->hide();
    }
    m_pageContent = content;
    if (content) {
        m_pageSlot->addWidget(content);
        content->show();
    }
}

void TopBar::openMenu()
{
    // A click while the menu is showing closes it, so the avatar works as a toggle.
    if (m_menu && m_menu->isVisible()) {
        m_menu->close();
        return;
    }
    // A menu that was hidden without closing is still alive; it is deleted before a fresh one is
    // built.
    if (m_menu)
        m_menu->deleteLater();
    m_menu = new AvatarMenu(m_services, this);
    // Closing now frees the menu, and the QPointer m_menu then reads null.
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    m_menu->openBelow(m_avatar);
}

void TopBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QWidget* top = window();
    // Compactness follows the top-level window's width, not the bar's, and is checked on each
    // resize.
    m_brand->setCompact(top && top->width() < Brand::kNarrowWindowPx);
}

} // namespace talvo::frame
