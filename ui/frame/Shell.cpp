/*
 * Lays out the signed-in chrome: the top bar above, the rail and a stretching content area in the
 * middle, and the status bar below. It also swaps the single page shown in the content area.
 */
#include "ui/frame/Shell.h"

#include "ui/frame/NavRail.h"
#include "ui/frame/StatusBar.h"
#include "ui/frame/TopBar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace talvo::frame {

Shell::Shell(FrameServices& services, BuildPoller* poller, QWidget* parent)
    : QWidget(parent)
    , m_topBar(new TopBar(services, this))
    , m_rail(new NavRail(services, this))
    , m_statusBar(new StatusBar(services, poller, this))
    , m_content(new QWidget(this))
{
    setObjectName(QStringLiteral("shell"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_topBar);
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    body->addWidget(m_rail);
    m_content->setObjectName(QStringLiteral("pageArea"));
    m_content->setAttribute(Qt::WA_StyledBackground);
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    body->addWidget(m_content, 1);
    layout->addLayout(body, 1);
    layout->addWidget(m_statusBar);
}

// Passing the page already shown returns early; otherwise the delete below would destroy the page
// being shown. The old page is deleted at once, and null leaves the area empty.
void Shell::setPage(QWidget* page)
{
    if (m_page == page)
        return;
    delete m_page;
    m_page = page;
    if (page) {
        page->setParent(m_content);
        m_content->layout()->addWidget(page);
        page->show();
    }
}

// Only the top bar and the rail are rebuilt here; the status bar follows its own signals.
void Shell::refresh()
{
    m_topBar->refresh();
    m_rail->refresh();
}

} // namespace talvo::frame
