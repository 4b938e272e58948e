/*
 * Builds the avatar pop-up menu. The head shows the signed-in user's elided address and badges,
 * read from the session once at construction. Below it sit flat buttons for account pages, help
 * pages, the about dialog and sign-out. Each button closes the menu before running its action, so
 * the actions work through the shared services rather than the menu. openBelow sizes the menu and
 * places it under the anchor.
 */
#include "ui/frame/AvatarMenu.h"

#include "ui/frame/AboutDialog.h"
#include "ui/frame/ExternalLinks.h"
#include "ui/frame/FrameIcons.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/HelpLinks.h"
#include "ui/frame/RoutePaths.h"
#include "ui/frame/Router.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ServiceClient.h"
#include "ui/net/Session.h"
#include "ui/net/VesperStatus.h"
#include "ui/widgets/Icons.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/ThemeManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvo::frame {

namespace {

QLabel* badge(const QString& text, QWidget* parent)
{
    // The "badge" object name is the hook the stylesheet uses for every badge.
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("badge"));
    return label;
}

} // namespace

AvatarMenu::AvatarMenu(FrameServices& services, QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , m_services(services)
{
    setObjectName(QStringLiteral("avatarMenu"));
    setFixedWidth(kWidthPx);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(0);

    const std::optional<net::CurrentUser>& me = services.session.me();
    auto* head = new QWidget(this);
    head->setObjectName(QStringLiteral("avatarMenuHead"));
    auto* headLayout = new QVBoxLayout(head);
    headLayout->setContentsMargins(12, 6, 12, 8);
    auto* email = new QLabel(head);
    email->setObjectName(QStringLiteral("avatarMenuEmail"));
    // With no user known, the address is empty and the plan badge shows "shell.noPlan".
    const QString address = me ? me->email : QString();
    // Elided to 216 px (240 minus the 12 px side margins of the head), with the full address kept
    // in the tooltip.
    email->setText(email->fontMetrics().elidedText(address, Qt::ElideRight, kWidthPx - 24));
    email->setToolTip(address);
    headLayout->addWidget(email);
    auto* badges = new QHBoxLayout;
    badges->setSpacing(4);
    badges->addWidget(badge(me && me->plan ? *me->plan : i18n::text(QStringLiteral("shell.noPlan")), head));
    if (me && me->isAdmin())
        badges->addWidget(badge(i18n::text(QStringLiteral("shell.roleAdmin")), head));
    // The vesper badge needs both a user and a linked vesper status. The badgeKind property lets
    // the stylesheet style it apart from the other badges.
    if (me && services.vesper.linked()) {
        QLabel* token = badge(i18n::text(QStringLiteral("vesper.title")), head);
        token->setProperty("badgeKind", QStringLiteral("vesper"));
        token->setToolTip(i18n::text(QStringLiteral("vesper.badgeTitle")));
        badges->addWidget(token);
    }
    badges->addStretch();
    headLayout->addLayout(badges);
    layout->addWidget(head);

    const QString locale = me ? me->locale : QString();
    // go turns a route path into a click action that navigates there.
    const auto go = [this](const QString& to) { return [this, to] { m_services.router.navigate(to); }; };
    // Each help link builds its URL from the page, the user's locale, the build kind and the
    // client's base URL, and opens it outside the app.
    const auto help = [this, locale](HelpPage page) {
        return [this, locale, page] {
            m_services.links.openExternal(helpPageUrl(page, locale, m_services.build, m_services.client.baseUrl()));
        };
    };
    addItem(QStringLiteral("shell.menu.account"), go(routes::kAccount));
    addItem(QStringLiteral("shell.menu.subscription"), go(routes::kAccountSubscription));
    addItem(QStringLiteral("shell.menu.plans"), go(routes::kPricing));
    addItem(QStringLiteral("common.help"), help(HelpPage::Guide));
    addItem(QStringLiteral("shell.menu.readingGuide"), help(HelpPage::Signals));
    addItem(QStringLiteral("shell.menu.about"), [this] {
        // The menu is a pop-up window of its own; the dialog belongs over the main window.
        auto* about = new AboutDialog(parentWidget()->window());
        // The dialog deletes itself once closed, so each menu press creates a new dialog.
        connect(about, &widgets::Dialog::closed, about, &QObject::deleteLater);
        about->open();
    });
    addItem(
        QStringLiteral("common.signOut"),
        [&services = m_services] {
            // The menu is gone by the time the service answers; the services are not.
            services.session.signOut(
                [&services](const std::optional<net::RequestError>&) { services.router.navigate(routes::kLogin); });
        },
        icons::kSignOut);
}

void AvatarMenu::addItem(const QString& key, std::function<void()> action, const QString& iconBody)
{
    // The text is looked up once, in the current locale, when the item is built.
    auto* item = new QPushButton(i18n::text(key), this);
    item->setObjectName(QStringLiteral("avatarMenuItem"));
    item->setFlat(true);
    item->setCursor(Qt::PointingHandCursor);
    if (!iconBody.isEmpty())
        item->setIcon(QIcon(widgets::svgPixmap(iconBody, widgets::activeTokens().text2, 16, devicePixelRatioF())));
    connect(item, &QPushButton::clicked, this, [this, action = std::move(action)] {
        close(); // each item closes the menu first
        action();
    });
    layout()->addWidget(item);
}

void AvatarMenu::openBelow(QWidget* anchor)
{
    adjustSize();
    const QPoint bottomRight = anchor->mapToGlobal(QPoint(anchor->width(), anchor->height()));
    // The right edge lines up with the anchor's right edge, and the top sits 36 px below the
    // anchor's top. For example, an anchor ending at global x 1000 puts the menu at x 760.
    // adjustSize runs first so that width() is final.
    move(bottomRight.x() - width(), anchor->mapToGlobal(QPoint(0, 0)).y() + 36);
    show();
}

} // namespace talvo::frame
