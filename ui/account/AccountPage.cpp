/*
 * Builds the account page: a width-capped scrolling column holding the heading, a row of tab
 * buttons over a rule, and a host layout that holds at most one tab widget. A tab button only asks
 * the router to navigate. The tab itself changes when the router calls routeChanged, which feeds
 * showTab, so the route decides which tab is shown. The page style sheet is built from the current
 * theme tokens at construction and rebuilt on each themeChanged signal and palette change.
 */
#include "ui/account/AccountPage.h"

#include "ui/account/AccountCards.h"
#include "ui/account/ChartSettingsTab.h"
#include "ui/account/ColoursTab.h"
#include "ui/account/ProfileTab.h"
#include "ui/account/SecurityTab.h"
#include "ui/account/SubscriptionTab.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/Router.h"
#include "ui/linking/TelegramTab.h"
#include "ui/widgets/Centred.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/StyleEngine.h"
#include "ui/widgets/StyleSheet.h"
#include "ui/widgets/ThemeManager.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvo::account {

namespace {

QString routeTabId(const frame::RouteMatch& match)
{
    // A route without a tab parameter yields an empty id, which tabFromId maps to the profile.
    return match.params.value(QStringLiteral("tab"));
}

} // namespace

AccountPage::AccountPage(frame::FrameServices& services, indicators::UserStores& stores, const frame::RouteMatch& match,
                         QWidget* parent)
    : Page(parent)
    , m_services(services)
    , m_stores(stores)
    , m_topTitle(new QLabel(this))
{
    setObjectName(QStringLiteral("accountPage"));
    m_topTitle->setObjectName(QStringLiteral("accountTopTitle"));
    widgets::bindText(m_topTitle, widgets::catalogText(QStringLiteral("account.title")),
                      [this](const QString& text) { m_topTitle->setText(text); });

    QWidget* column = widgets::scrollingColumn(this, kMaxContentWidthPx);
    column->setObjectName(QStringLiteral("accountColumn"));

    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(widgets::metrics::kSpace16Px);
    auto* heading = new QLabel(column);
    heading->setObjectName(QStringLiteral("accountHeading"));
    widgets::bindText(heading, widgets::catalogText(QStringLiteral("account.title")),
                      [heading](const QString& text) { heading->setText(text); });
    layout->addWidget(heading);

    auto* tabs = new QWidget(column);
    tabs->setObjectName(QStringLiteral("accountTabs"));
    auto* tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(widgets::metrics::kSpace2Px);
    // Buttons are appended in kAccountTabs order, which tabButton relies on to find a tab's button
    // by the enum's value.
    for (AccountTab tab : kAccountTabs) {
        auto* button = new QPushButton(tabs);
        button->setObjectName(QStringLiteral("accountTab"));
        button->setProperty("tab", tabId(tab));
        button->setCursor(Qt::PointingHandCursor);
        widgets::bindText(button, widgets::catalogText(tabLabelKey(tab)),
                          [button](const QString& text) { button->setText(text); });
        connect(button, &QPushButton::clicked, this, [this, tab] {
            // Clicking the tab already shown does nothing; otherwise the content changes only once
            // the navigation comes back through routeChanged.
            if (m_tab != tab)
                m_services.router.navigate(tabPath(tab));
        });
        tabRow->addWidget(button);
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

    m_tabHost = new QVBoxLayout;
    m_tabHost->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_tabHost);
    layout->addStretch(1);

    restyle();
    connect(&m_services.theme, &widgets::ThemeManager::themeChanged, this, [this] { restyle(); });
    // m_shown is still false here, so this first call always sets the button states, even for an
    // unknown tab id that shows nothing.
    showTab(tabFromId(routeTabId(match)));
}

QPushButton* AccountPage::tabButton(AccountTab tab) const
{
    // value() returns nullptr for an index outside the list instead of failing.
    return m_tabButtons.value(static_cast<int>(tab));
}

void AccountPage::routeChanged(const frame::RouteMatch& match, const frame::Location& location)
{
    const std::optional<AccountTab> tab = tabFromId(routeTabId(match));
    // Decided before showTab, which updates m_tab; for the same tab showTab returns early and the
    // open tab is kept.
    const bool sameTab = m_shown && tab == m_tab;
    showTab(tab);
    // A checkout return may reach the subscription tab while it is open.
    if (sameTab) {
        // qobject_cast gives null for any other tab or when no tab is shown, so only the
        // subscription tab receives the location.
        if (auto* subscription = qobject_cast<SubscriptionTab*>(m_content.data()))
            subscription->followLocation(location);
    }
}

void AccountPage::showTab(std::optional<AccountTab> tab)
{
    if (m_shown && tab == m_tab)
        return;
    m_shown = true;
    m_tab = tab;
    for (AccountTab each : kAccountTabs) {
        QPushButton* button = tabButton(each);
        button->setProperty("current", tab == each);
        // Qt does not re-evaluate property selectors such as [current="true"] when a property
        // changes, so each button is repolished.
        widgets::repolish(button);
    }
    // The tab that is left goes with its data.
    delete m_content;
    // makeTab parents the new tab to the page; addWidget then places it in the host layout.
    m_content = tab ? makeTab(*tab) : nullptr;
    if (m_content)
        m_tabHost->addWidget(m_content);
}

QWidget* AccountPage::makeTab(AccountTab tab)
{
    switch (tab) {
    case AccountTab::Profile: return new ProfileTab(m_services, this);
    case AccountTab::Security: return new SecurityTab(m_services, this);
    case AccountTab::ChartSettings: return new ChartSettingsTab(m_services, m_stores, this);
    case AccountTab::Colours: return new ColoursTab(m_services, m_stores, this);
    case AccountTab::Subscription: return new SubscriptionTab(m_services, m_services.router.current(), this);
    case AccountTab::Telegram: return new linking::TelegramTab(m_services, this);
    }
    // Reached only for a value outside the enumerators.
    return nullptr;
}

void AccountPage::changeEvent(QEvent* event)
{
    // A palette change rebuilds the sheet just as a themeChanged signal does.
    if (event->type() == QEvent::PaletteChange)
        restyle();
    Page::changeEvent(event);
}

void AccountPage::restyle()
{
    widgets::setOwnStyleSheet(this, accountStyleSheet(m_services.theme.tokens()));
}

} // namespace talvo::account
