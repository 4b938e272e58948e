/*
 * Builds the developer page: a heading, a row of tab buttons and a host layout. Each tab's content
 * is made the first time it is chosen and afterwards only shown or hidden. The chosen tab is saved
 * to the store and restored from it. With key access, one ResourceLoader fetches /api-keys for the
 * page and is shared by the keys card and the usage card, and the AI card's keyCreated signal
 * reloads it. Arrow, Home and End keys move between tabs, and the style sheet is rebuilt on theme
 * and palette changes.
 */
#include "ui/developer/DeveloperPage.h"

#include "ui/developer/AiCard.h"
#include "ui/developer/ApiAddresses.h"
#include "ui/developer/DeveloperStyle.h"
#include "ui/developer/IntegrationCards.h"
#include "ui/developer/KeysCard.h"
#include "ui/developer/UsageCard.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/RoutePaths.h"
#include "ui/frame/Router.h"
#include "ui/net/ResourceLoader.h"
#include "ui/net/ServiceClient.h"
#include "ui/net/Session.h"
#include "ui/widgets/Centred.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/LockedBox.h"
#include "ui/widgets/StyleEngine.h"
#include "ui/widgets/StyleSheet.h"
#include "ui/widgets/ThemeManager.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvo::developer {

namespace {

// Index arithmetic here assumes that each DeveloperTab's numeric value equals its position in
// kDeveloperTabs, which is what indexOf relies on.
constexpr int kTabCount = static_cast<int>(kDeveloperTabs.size());

int indexOf(DeveloperTab tab)
{
    return static_cast<int>(tab);
}

QVBoxLayout* columnLayout(QWidget* widget)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(widgets::metrics::kSpace16Px);
    return layout;
}

} // namespace

DeveloperPage::DeveloperPage(frame::FrameServices& services, UsageTabCard usageTabCard, QWidget* parent)
    : Page(parent)
    , m_services(services)
    , m_usageTabCard(std::move(usageTabCard))
    , m_access(developerAccess(services.session.me()))
    , m_topTitle(new QLabel(this))
{
    setObjectName(QStringLiteral("developerPage"));
    m_topTitle->setObjectName(QStringLiteral("developerTopTitle"));
    widgets::bindText(m_topTitle, widgets::catalogText(QStringLiteral("nav.api")),
                      [this](const QString& text) { m_topTitle->setText(text); });

    // The loader exists only with key access; otherwise m_keys stays null, and each place that
    // needs it checks for that.
    if (m_access.keys) {
        m_keys = new net::ResourceLoader(services.client, this);
        m_keys->setRequest(QStringLiteral("/api-keys"));
        // The list request starts at construction, before any tab that shows it is built.
        m_keys->start();
    }

    QWidget* column = widgets::scrollingColumn(this, kMaxContentWidthPx);

    QVBoxLayout* layout = columnLayout(column);
    auto* heading = new QLabel(column);
    heading->setObjectName(QStringLiteral("accountHeading"));
    widgets::bindText(heading, widgets::catalogText(QStringLiteral("nav.api")),
                      [heading](const QString& text) { heading->setText(text); });
    layout->addWidget(heading);

    m_tabList = new QWidget(column);
    m_tabList->setObjectName(QStringLiteral("developerTabs"));
    widgets::bindText(m_tabList, widgets::catalogText(QStringLiteral("apiPage.sections")),
                      [this](const QString& name) { m_tabList->setAccessibleName(name); });
    auto* tabRow = new QHBoxLayout(m_tabList);
    tabRow->setContentsMargins(0, 0, 0, 0);
    tabRow->setSpacing(widgets::metrics::kSpace2Px);
    for (DeveloperTab tab : kDeveloperTabs) {
        auto* button = new QPushButton(m_tabList);
        button->setObjectName(QStringLiteral("developerTab"));
        button->setProperty("tab", tabId(tab));
        button->setCursor(Qt::PointingHandCursor);
        // The page filters these buttons' key presses to provide arrow navigation between tabs.
        button->installEventFilter(this);
        widgets::bindText(button, widgets::catalogText(tabLabelKey(tab)), [button](const QString& text) {
            button->setText(text);
            button->setAccessibleName(text);
        });
        connect(button, &QPushButton::clicked, this, [this, tab] { choose(tab); });
        tabRow->addWidget(button);
        // m_tabButtons follows the order of kDeveloperTabs, so tabButton can index it by the tab's
        // value.
        m_tabButtons << button;
    }
    tabRow->addStretch(1);
    auto* tabBlock = new QVBoxLayout;
    tabBlock->setSpacing(0);
    tabBlock->addWidget(m_tabList);
    auto* rule = new QFrame(column);
    rule->setObjectName(QStringLiteral("tabRule"));
    tabBlock->addWidget(rule);
    layout->addLayout(tabBlock);

    m_tabHost = new QVBoxLayout;
    m_tabHost->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_tabHost);
    layout->addStretch(1);

    // The page is styled once now and again on every theme change.
    restyle();
    connect(&m_services.theme, &widgets::ThemeManager::themeChanged, this, [this] { restyle(); });
    // The stored tab is restored here; choose writes it back to the store and builds its content.
    m_tab = storedTab(m_services.store);
    choose(m_tab);
}

QWidget* DeveloperPage::tabContent(DeveloperTab tab) const
{
    const auto found = m_opened.find(tab);
    return found == m_opened.end() ? nullptr : found->second;
}

QPushButton* DeveloperPage::tabButton(DeveloperTab tab) const
{
    return m_tabButtons.value(indexOf(tab));
}

void DeveloperPage::choose(DeveloperTab tab, bool focus)
{
    m_tab = tab;
    storeTab(m_services.store, tab);
    // Tabs are built lazily and kept, so returning to a tab shows the same widgets with their
    // state intact.
    if (!tabContent(tab)) {
        QWidget* content = makeTab(tab);
        m_opened.emplace(tab, content);
        m_tabHost->addWidget(content);
    }
    for (const auto& [each, content] : m_opened)
        content->setVisible(each == tab);
    refreshTabs();
    if (focus)
        tabButton(tab)->setFocus(Qt::TabFocusReason);
}

void DeveloperPage::refreshTabs()
{
    for (DeveloperTab tab : kDeveloperTabs) {
        QPushButton* button = tabButton(tab);
        const bool current = tab == m_tab;
        // Only the current tab is reached by Tab; the arrows reach the other.
        button->setFocusPolicy(current ? Qt::StrongFocus : Qt::ClickFocus);
        // The current property lets the style sheet mark the chosen tab, and repolish is called
        // after it changes.
        button->setProperty("current", current);
        widgets::repolish(button);
    }
}

bool DeveloperPage::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on the tab buttons are handled here; everything else goes to Page.
    if (event->type() == QEvent::KeyPress && m_tabButtons.contains(watched)) {
        const int at = indexOf(m_tab);
        int next = -1;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        // Left and Right wrap around: with kTabCount 2, Left from 0 gives (0 + 2 - 1) % 2 = 1, and
        // Right from 1 gives 0.
        case Qt::Key_Left: next = (at + kTabCount - 1) % kTabCount; break;
        case Qt::Key_Right: next = (at + 1) % kTabCount; break;
        case Qt::Key_Home: next = 0; break;
        case Qt::Key_End: next = kTabCount - 1; break;
        default: break;
        }
        if (next >= 0) {
            choose(kDeveloperTabs[static_cast<size_t>(next)], true);
            // A handled key is consumed so the button does not also act on it, and focus moves to
            // the new tab's button.
            return true;
        }
    }
    return Page::eventFilter(watched, event);
}

QWidget* DeveloperPage::makeTab(DeveloperTab tab)
{
    // Every tab other than Usage gets the integration content.
    return tab == DeveloperTab::Usage ? makeUsageTab() : makeIntegrationTab();
}

QWidget* DeveloperPage::makeIntegrationTab()
{
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("integrationTab"));
    QVBoxLayout* layout = columnLayout(tab);
    // The addresses come from the client's base URL with no page origin, so a relative base stays
    // relative.
    const ApiAddresses addresses = apiAddresses(m_services.client.baseUrl());
    layout->addWidget(makeClientCard(m_services, addresses, tab));
    layout->addWidget(makeKeyAccessCard(m_services, m_access, addresses, tab));
    auto* ai = new AiCard(m_services, m_access, addresses, tab);
    // A created key reloads the shared list only when the loader exists.
    if (m_keys)
        connect(ai, &AiCard::keyCreated, m_keys, &net::ResourceLoader::reload);
    layout->addWidget(ai);
    // The keys card and the guide appear only with key access, since both need the loader.
    if (m_keys) {
        layout->addWidget(new KeysCard(m_services, *m_keys, tab));
        layout->addWidget(makeGuideCard(m_services, addresses, tab));
    }
    return tab;
}

QWidget* DeveloperPage::makeUsageTab()
{
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("usageTab"));
    QVBoxLayout* layout = columnLayout(tab);
    // Usage needs both the usage feature and the loader. Both follow the API feature, so without
    // them the locked box is shown.
    if (m_access.usage && m_keys) {
        layout->addWidget(new UsageCard(m_services, *m_keys, tab));
    } else {
        auto* locked = new widgets::LockedBox(tab);
        locked->setObjectName(QStringLiteral("usageLocked"));
        locked->setTitle(widgets::catalogText(QStringLiteral("apiPage.usage")));
        locked->setText(widgets::catalogText(QStringLiteral("apiPage.usageLocked")));
        locked->setPlan(m_access.plan);
        connect(locked, &widgets::LockedBox::comparePlansRequested, this,
                [this] { m_services.router.navigate(QString(frame::routes::kPricing)); });
        layout->addWidget(locked);
    }
    // The extra card is optional. Its factory may return null, and then nothing is added.
    if (m_usageTabCard) {
        if (QWidget* card = m_usageTabCard(m_services, tab))
            layout->addWidget(card);
    }
    return tab;
}

void DeveloperPage::changeEvent(QEvent* event)
{
    // Palette changes rebuild the style sheet from the theme tokens, just as theme changes do.
    if (event->type() == QEvent::PaletteChange)
        restyle();
    Page::changeEvent(event);
}

void DeveloperPage::restyle()
{
    widgets::setOwnStyleSheet(this, developerStyleSheet(m_services.theme.tokens()));
}

} // namespace talvo::developer
