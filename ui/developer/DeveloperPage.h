#pragma once
// The API page (/developer): the heading, the tab row ("Integration", "Usage and export") and the
// tabs under it. The page opens on the kept tab; a tab is built the first time it is shown and
// only hidden afterwards, so its state survives switching. The keys list is loaded once per visit
// and shared by the keys card, the usage selector and the AI card.

#include "ui/developer/DeveloperAccess.h"
#include "ui/developer/DeveloperTabs.h"
#include "ui/frame/Page.h"

#include <QLabel>
#include <QList>

#include <functional>
#include <map>

class QPushButton;
class QVBoxLayout;

namespace talvo::net {
class ResourceLoader;
}

namespace talvo::developer {

// Makes a further card for the end of the "Usage and export" tab (the data exports), or none.
using UsageTabCard = std::function<QWidget*(frame::FrameServices& services, QWidget* parent)>;

class DeveloperPage final : public frame::Page {
    Q_OBJECT
public:
    static constexpr int kMaxContentWidthPx = 960;

    DeveloperPage(frame::FrameServices& services, UsageTabCard usageTabCard = {}, QWidget* parent = nullptr);

    QWidget* topBarContent() override { return m_topTitle; }

    DeveloperTab currentTab() const { return m_tab; }
    // The tab's content once it has been opened, else nullptr.
    QWidget* tabContent(DeveloperTab tab) const;
    QPushButton* tabButton(DeveloperTab tab) const;
    QWidget* tabList() const { return m_tabList; }
    net::ResourceLoader* keysLoader() const { return m_keys; }
    // Shows the tab, keeps it and gives its button the focus when asked.
    void choose(DeveloperTab tab, bool focus = false);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeTab(DeveloperTab tab);
    QWidget* makeIntegrationTab();
    QWidget* makeUsageTab();
    void refreshTabs();
    void restyle();

    frame::FrameServices& m_services;
    UsageTabCard m_usageTabCard;
    DeveloperAccess m_access;
    DeveloperTab m_tab = DeveloperTab::Integration;
    QLabel* m_topTitle;
    QWidget* m_tabList;
    QList<QPushButton*> m_tabButtons;
    QVBoxLayout* m_tabHost;
    std::map<DeveloperTab, QWidget*> m_opened;
    net::ResourceLoader* m_keys = nullptr;
};

} // namespace talvo::developer
