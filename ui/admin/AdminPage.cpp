/*
 * Hosts the administration console inside the frame's router. The page builds a heading and a row
 * of tab buttons, one per frame::adminSections entry, over a host layout that holds exactly one
 * section widget at a time. Both the route given at construction and later routeChanged calls pass
 * through showSection. That function marks the current tab, deletes the old section and builds the
 * new one through makeSection; tab clicks only navigate and let the router call back. The
 * stylesheet is rebuilt from the theme's tokens on theme and palette changes. addAdminPage
 * registers the page's factory under "admin".
 */
#include "ui/admin/AdminPage.h"

#include "ui/admin/AdminStyle.h"
#include "ui/admin/AuditSection.h"
#include "ui/admin/IndicatorsSection.h"
#include "ui/admin/MarketSections.h"
#include "ui/admin/OverviewSection.h"
#include "ui/admin/SettingsSection.h"
#include "ui/admin/ThemeColoursSection.h"
#include "ui/admin/UsersSection.h"
#include "ui/frame/AppFrame.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/RoutePaths.h"
#include "ui/frame/Router.h"
#include "ui/widgets/Centred.h"
#include "ui/widgets/StateBox.h"
#include "ui/widgets/StyleEngine.h"
#include "ui/widgets/StyleSheet.h"
#include "ui/widgets/ThemeManager.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvo::admin {

namespace {

QString tabLabelKey(const QString& section)
{
    return QStringLiteral("adminTab.") + section;
}

// Builds the path for a section, for example "users" becomes the admin route followed by "/users".
QString sectionPath(const QString& section)
{
    return QString(frame::routes::kAdmin) + u'/' + section;
}

} // namespace

AdminPage::AdminPage(frame::FrameServices& services, AdminDeps deps, const frame::RouteMatch& match, QWidget* parent)
    : Page(parent)
    , m_services(services)
    , m_deps(deps)
    , m_topTitle(new QLabel(this))
{
    setObjectName(QStringLiteral("adminPage"));
    m_topTitle->setObjectName(QStringLiteral("adminTopTitle"));
    widgets::bindText(m_topTitle, widgets::catalogText(QStringLiteral("nav.admin")),
                      [this](const QString& text) { m_topTitle->setText(text); });

    // The column scrolls and is capped at kMaxContentWidthPx. Everything below is laid out inside
    // it, not directly on the page.
    QWidget* column = widgets::scrollingColumn(this, kMaxContentWidthPx);
    column->setObjectName(QStringLiteral("adminColumn"));

    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(widgets::metrics::kSpace16Px);
    auto* heading = new QLabel(column);
    heading->setObjectName(QStringLiteral("adminHeading"));
    widgets::bindText(heading, widgets::catalogText(QStringLiteral("nav.admin")),
                      [heading](const QString& text) { heading->setText(text); });
    layout->addWidget(heading);

    auto* tabs = new QWidget(column);
    tabs->setObjectName(QStringLiteral("adminTabs"));
    widgets::bindText(tabs, widgets::catalogText(QStringLiteral("admin.sections")),
                      [tabs](const QString& name) { tabs->setAccessibleName(name); });
    auto* tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(widgets::metrics::kSpace2Px);
    for (const QString& section : frame::adminSections()) {
        auto* button = new QPushButton(tabs);
        button->setObjectName(QStringLiteral("adminTab"));
        // showSection compares this property with the shown section to set each button's "current"
        // state.
        button->setProperty("section", section);
        button->setCursor(Qt::PointingHandCursor);
        widgets::bindText(button, widgets::catalogText(tabLabelKey(section)), [button](const QString& text) {
            // "&" would otherwise mark a keyboard shortcut.
            button->setText(QString(text).replace(u'&', QStringLiteral("&&")));
            button->setAccessibleName(text);
        });
        // Navigates unless this section is already showing its list. A click on the current tab
        // while a detail id is open still navigates, back to the section's plain path.
        connect(button, &QPushButton::clicked, this, [this, section] {
            if (section != m_section || !m_id.isEmpty())
                m_services.router.navigate(sectionPath(section));
        });
        tabRow->addWidget(button);
        // Buttons are appended in adminSections order, which is what lets tabButton look one up by
        // that list's index.
        m_tabButtons << button;
    }
    tabRow->addStretch(1);
    auto* tabBlock = new QVBoxLayout;
    tabBlock->setSpacing(0);
    tabBlock->addWidget(tabs);
    auto* rule = new QFrame(column);
    rule->setObjectName(QStringLiteral("tabRule"));
    tabBlock->addWidget(rule);
    layout->addLayout(tabBlock);

    m_host = new QVBoxLayout;
    m_host->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_host);
    layout->addStretch(1);

    // Styles the page once now, then again whenever the theme changes.
    restyle();
    connect(&m_services.theme, &widgets::ThemeManager::themeChanged, this, [this] { restyle(); });
    // The route's "section" and "id" parameters pick the first section. A missing parameter
    // arrives as an empty string.
    showSection(match.params.value(QStringLiteral("section")), match.params.value(QStringLiteral("id")));
}

QPushButton* AdminPage::tabButton(const QString& section) const
{
    // A section not in adminSections gives index -1, and QList::value then returns nullptr.
    return m_tabButtons.value(static_cast<int>(frame::adminSections().indexOf(section)));
}

void AdminPage::routeChanged(const frame::RouteMatch& match, const frame::Location& /*location*/)
{
    showSection(match.params.value(QStringLiteral("section")), match.params.value(QStringLiteral("id")));
}

void AdminPage::showSection(const QString& section, const QString& id)
{
    // m_shown makes the first call always build, even when the section and id are both empty and
    // so equal the default members.
    if (m_shown && section == m_section && id == m_id)
        return;
    m_shown = true;
    m_section = section;
    m_id = id;
    for (QPushButton* button : std::as_const(m_tabButtons)) {
        button->setProperty("current", button->property("section").toString() == section);
        widgets::repolish(button);
    }
    // Switching rebuilds the section from nothing: filters, pages and dialogs are not kept.
    delete m_content;
    // A different section or id always builds a new widget, so returning to a section starts it
    // afresh.
    m_content = makeSection(section);
    m_host->addWidget(m_content);
}

// The users section also receives the current id. The four market sections share one factory that
// is told which of them to build. Any other name, an empty one included, gets a placeholder box
// titled with that tab's catalog text.
QWidget* AdminPage::makeSection(const QString& section)
{
    if (section == u"overview")
        return new OverviewSection(m_services, this);
    if (section == u"audit")
        return new AuditSection(m_services, this);
    if (section == u"settings")
        return new SettingsSection(m_services, this);
    if (section == u"indicators")
        return new IndicatorsSection(m_services, this);
    if (section == u"users")
        return makeUsersSection(m_services, m_id, this);
    if (section == u"sources" || section == u"nodes" || section == u"instruments" || section == u"gaps")
        return makeMarketSection(m_services, section, this);
    if (section == u"colors")
        return new ThemeColoursSection(m_services, m_deps.stores, m_deps.drafts, this);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("sectionPending"));
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, widgets::metrics::kSpace24Px, 0, 0);
    auto* box = new widgets::StateBox(holder);
    box->setFixedWidth(widgets::metrics::kStateBoxWidthPx);
    box->setTitle(widgets::catalogText(tabLabelKey(section)));
    box->setText(widgets::catalogText(QStringLiteral("admin.pending")));
    layout->addWidget(box, 0, Qt::AlignHCenter);
    return holder;
}

void AdminPage::changeEvent(QEvent* event)
{
    // A palette change, like a theme change, needs the stylesheet built again from the current
    // tokens.
    if (event->type() == QEvent::PaletteChange)
        restyle();
    Page::changeEvent(event);
}

void AdminPage::restyle()
{
    widgets::setOwnStyleSheet(this, adminStyleSheet(m_services.theme.tokens()));
}

// The deps are copied into the factory closure, and each page the frame creates receives its own
// copy.
void addAdminPage(frame::AppFrame& frame, AdminDeps deps)
{
    frame.addPage(QStringLiteral("admin"),
                  [deps](frame::FrameServices& services, const frame::RouteMatch& match, const frame::Location&) {
                      return new AdminPage(services, deps, match);
                  });
}

} // namespace talvo::admin
