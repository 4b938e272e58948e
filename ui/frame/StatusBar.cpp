/*
 * Builds the shell's bottom strip and keeps each item current through signals. Network changes
 * redraw the connection item, and status-slot changes swap in the page's widget and hide the
 * connection item while any claim is held. Build-poller changes redraw the stamp. The server
 * switch and the stamp exist only when the switch is offered or a poller is given. Show and hide
 * events tell the poller whether the stamp is on screen.
 */
#include "ui/frame/StatusBar.h"

#include "ui/core/NetworkStatus.h"
#include "ui/frame/BuildInfo.h"
#include "ui/frame/BuildPoller.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/ServerSwitch.h"
#include "ui/frame/StatusSlot.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/ZoneTime.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/StyleSheet.h"

#include <QHBoxLayout>
#include <QLabel>

namespace talvo::frame {

StatusBar::StatusBar(FrameServices& services, BuildPoller* poller, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_poller(poller)
    , m_connectionDot(new QLabel(this))
    , m_connection(new QLabel(this))
    , m_slot(new QHBoxLayout)
{
    setObjectName(QStringLiteral("statusBar"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(24);
    setFont(widgets::monoFont(11));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(8);
    m_connectionDot->setObjectName(QStringLiteral("statusDot"));
    m_connectionDot->setFixedSize(widgets::metrics::kStatusDotPx, widgets::metrics::kStatusDotPx);
    layout->addWidget(m_connectionDot);
    layout->addWidget(m_connection);
    m_slot->setContentsMargins(0, 0, 0, 0);
    // The slot takes the free room, so a page's status may spread to the server switch.
    layout->addLayout(m_slot, 1);

    // When the switch is not offered, m_server stays null and serverSwitch() returns null.
    if (serverSwitchShown(m_services)) {
        m_server = new ServerSwitch(m_services, this);
        layout->addWidget(m_server);
    }
    if (m_poller) {
        m_stamp = new QLabel(this);
        m_stamp->setObjectName(QStringLiteral("buildStamp"));
        layout->addWidget(m_stamp);
        connect(m_poller, &BuildPoller::changed, this, &StatusBar::refreshStamp);
    }

    connect(&m_services.network, &core::NetworkStatus::onlineChanged, this, &StatusBar::refreshConnection);
    connect(&m_services.statusSlot, &StatusSlot::changed, this, &StatusBar::refreshSlot);
    // A locale change redraws both texts; refreshStamp returns early when there is no stamp.
    widgets::onLocaleChange(this, [this] {
        refreshConnection();
        refreshStamp();
    });
    // The slot is filled at once so a status claimed before the bar existed is shown.
    refreshSlot();
}

void StatusBar::refreshConnection()
{
    const bool online = m_services.network.isOnline();
    m_connection->setText(i18n::text(online ? QStringLiteral("shell.connected") : QStringLiteral("shell.offline")));
    m_connectionDot->setProperty("state", online ? QStringLiteral("ok") : QStringLiteral("offline"));
    // A dynamic property change needs a re-polish before stylesheet selectors on "state" take
    // effect.
    widgets::repolish(m_connectionDot);
}

void StatusBar::refreshSlot()
{
    QWidget* content = m_services.statusSlot.content();
    // The slot is touched only when the content changes. The old widget is removed and hidden but
    // not deleted here.
    if (m_slotContent != content) {
        if (m_slotContent) {
            m_slot->removeWidget(m_slotContent);
            m_slotContent->hide();
        }
        m_slotContent = content;
        if (content) {
            m_slot->addWidget(content);
            content->show();
        }
    }
    // With one or more claims (claims() = 1, say) the dot and the label are hidden; at 0 they show
    // again.
    const bool claimed = m_services.statusSlot.claims() > 0;
    m_connection->setVisible(!claimed);
    m_connectionDot->setVisible(!claimed);
}

void StatusBar::refreshStamp()
{
    // The stamp is created only together with a poller, but both are checked, and the locale
    // handler calls this in either case.
    if (!m_stamp || !m_poller)
        return;
    const BuildInfo own = ownBuildInfo();
    m_stamp->setText(stampLabel(m_services.build, own));
    m_stamp->setToolTip(
        stampTooltipLines(m_services.build, own, m_poller->server(), m_poller->lastAskFailed(), i18n::systemZone())
            .join(u'\n'));
    // The "stale" property, followed by a repolish, lets the stylesheet mark a stamp that warns.
    m_stamp->setProperty("stale", stampWarns(m_services.build, own, m_poller->server()));
    widgets::repolish(m_stamp);
}

void StatusBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each show and each hide reports the stamp's visibility to the poller, after the base
    // handler.
    if (m_poller)
        m_poller->setStampShown(true);
}

void StatusBar::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_poller)
        m_poller->setStampShown(false);
}

} // namespace talvo::frame
