/*
 * Builds the navigation column as a set of tool buttons that refresh() rebuilds whenever the
 * route, the locale or the expanded state changes. entries() decides which entries appear, and
 * refresh() marks the one that matches the current path. The expanded state is stored under
 * kNavOpenKey and read back at construction.
 */
#include "ui/frame/NavRail.h"

#include "ui/core/LocalStore.h"
#include "ui/frame/FrameIcons.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/RoutePaths.h"
#include "ui/frame/Router.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/Session.h"
#include "ui/widgets/Icons.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/StyleSheet.h"
#include "ui/widgets/ThemeManager.h"

#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace talvo::frame {

namespace {
const QString kNavOpenKey = QStringLiteral("talvo.nav.open");
}

NavRail::NavRail(FrameServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_entriesLayout(new QVBoxLayout)
    , m_toggle(new QToolButton(this))
{
    setObjectName(QStringLiteral("navRail"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 8, 6, 8);
    layout->setSpacing(4);
    m_entriesLayout->setSpacing(4);
    layout->addLayout(m_entriesLayout);
    // The stretch pushes the toggle to the bottom, below the entries.
    layout->addStretch();
    m_toggle->setObjectName(QStringLiteral("navToggle"));
    m_toggle->setProperty("variant", QStringLiteral("ghost"));
    layout->addWidget(m_toggle, 0, Qt::AlignLeft);
    connect(m_toggle, &QToolButton::clicked, this, [this] {
        setExpanded(!m_expanded);
        // Only the toggle's clicks save the state. The constructor's setExpanded call does not
        // write it back.
        m_services.store.setJson(kNavOpenKey, m_expanded);
    });
    connect(&m_services.router, &Router::changed, this, &NavRail::refresh);
    widgets::onLocaleChange(this, [this] { refresh(); });
    // A missing key reads as false, so the rail starts collapsed.
    m_expanded = m_services.store.json(kNavOpenKey, false).toBool();
    setExpanded(m_expanded);
}

QList<NavRail::Entry> NavRail::entries() const
{
    QList<Entry> list{{routes::kChart, "nav.chart", icons::kChart},
                      {routes::kAccount, "nav.account", icons::kAccount},
                      {routes::kDeveloper, "nav.api", icons::kApi}};
    // me() is checked before it is used: with no signed-in user there is no admin entry.
    if (m_services.session.me() && m_services.session.me()->isAdmin())
        list.append({routes::kAdmin, "nav.admin", icons::kAdmin});
    return list;
}

QStringList NavRail::entryTargets() const
{
    QStringList targets;
    for (const Entry& entry : entries())
        targets << entry.target;
    return targets;
}

void NavRail::setExpanded(bool expanded)
{
    m_expanded = expanded;
    // The fixed width comes first because refresh then sizes the buttons to fit it.
    setFixedWidth(expanded ? kExpandedPx : kCollapsedPx);
    refresh();
}

void NavRail::refresh()
{
    // The entry whose click led here is still in its click handler: the old entries go later.
    for (QToolButton* old : std::exchange(m_buttons, {})) {
        old->hide();
        m_entriesLayout->removeWidget(old);
        old->deleteLater();
    }
    const QString path = m_services.router.current().path;
    // Icons are drawn into pixmaps in this colour, so a new theme colour reaches the rail only at
    // its next refresh.
    const QColor iconColour = widgets::activeTokens().text2;
    for (const Entry& entry : entries()) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("navEntry"));
        button->setText(i18n::text(entry.labelKey));
        button->setAccessibleName(button->text());
        button->setIcon(QIcon(widgets::svgPixmap(entry.icon, iconColour, 20, devicePixelRatioF())));
        button->setIconSize(QSize(20, 20));
        button->setCursor(Qt::PointingHandCursor);
        // A path counts as active when it equals the target or lies below it. For a target "/a",
        // "/a/b" is active but "/ab" is not.
        const bool active = path == entry.target || path.startsWith(entry.target + u'/');
        button->setProperty("active", active);
        if (m_expanded) {
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            // Expanded buttons fill the rail's width minus the 6-pixel margin on each side.
            button->setFixedSize(kExpandedPx - 12, 36);
        } else {
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            // Collapsed, each 44-pixel square holds the icon with a 9-point label beneath it.
            button->setFixedSize(44, 44);
            QFont small = widgets::uiFont(9);
            button->setFont(small);
        }
        connect(button, &QToolButton::clicked, this,
                [this, target = entry.target] { m_services.router.navigate(target); });
        m_entriesLayout->addWidget(button);
        m_buttons << button;
    }
    const QString toggleText = i18n::text(m_expanded ? QStringLiteral("nav.collapse") : QStringLiteral("nav.expand"));
    m_toggle->setToolTip(toggleText);
    m_toggle->setAccessibleName(toggleText);
    m_toggle->setIcon(
        QIcon(widgets::svgPixmap(m_expanded ? icons::kCollapse : icons::kExpand, iconColour, 18, devicePixelRatioF())));
    // The rail's own accessible name is set here as well, so it follows the locale.
    setAccessibleName(i18n::text(QStringLiteral("nav.main")));
}

} // namespace talvo::frame
