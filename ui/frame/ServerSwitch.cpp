/*
 * Builds the server drop-down from the allowed hosts, selecting the one equal to the client's
 * current origin, and turns a user's choice into a call to switchServer. switchServer signs out
 * only when a user is present, then clears both tokens, stores the origin under the stored-host
 * key and asks the frame to reload. FloatingServerSwitch keeps a switch over a page by filtering
 * that page's resize and show events.
 */
#include "ui/frame/ServerSwitch.h"

#include "ui/core/LocalStore.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/Endpoint.h"
#include "ui/net/ServiceClient.h"
#include "ui/net/Session.h"
#include "ui/widgets/LiveText.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace talvo::frame {

ServerSwitch::ServerSwitch(FrameServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_label(new QLabel(this))
    , m_choice(new QComboBox(this))
{
    setObjectName(QStringLiteral("serverSwitch"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_label->setProperty("tone", QStringLiteral("secondary"));
    m_label->setBuddy(m_choice);
    layout->addWidget(m_label);
    layout->addWidget(m_choice);

    // Hosts are compared to the origin as exact strings. If none matches, the combo stays on index
    // 0, which QComboBox selects when its first item is added.
    const QString current = net::originOf(m_services.client.baseUrl());
    for (const QString& host : m_services.allowedHosts) {
        m_choice->addItem(QString(host).remove(QStringLiteral("https://")), host);
        if (host == current)
            m_choice->setCurrentIndex(m_choice->count() - 1);
    }
    // `activated` fires only on a user's choice, so the setCurrentIndex call above does not
    // trigger a switch.
    connect(m_choice, &QComboBox::activated, this,
            [this](int index) { switchServer(m_services, m_choice->itemData(index).toString()); });
    widgets::onLocaleChange(this, [this] {
        const QString label = i18n::text(QStringLiteral("server.label"));
        const QString hint = i18n::text(QStringLiteral("server.hint"));
        m_label->setText(label);
        m_choice->setAccessibleName(label);
        setToolTip(hint);
        m_choice->setToolTip(hint);
    });
}

bool serverSwitchShown(const FrameServices& services)
{
    return services.build == net::BuildKind::Desktop && services.allowedHosts.size() >= 2;
}

void switchServer(FrameServices& services, const QString& origin)
{
    // Choosing the server already in use does nothing.
    if (origin == net::originOf(services.client.baseUrl()))
        return;
    // `origin` is captured by value and `services` by reference, so the services must outlive a
    // pending sign-out.
    const auto finish = [&services, origin] {
        services.client.credentials().forgetPendingToken();
        services.client.credentials().forgetSessionToken();
        services.store.setJson(QString::fromLatin1(net::kStoredHostKey), origin);
        services.reloadInterface();
    };
    // The sign-out outcome is ignored, and finish runs on success and on error alike.
    if (services.session.me())
        services.session.signOut([finish](const std::optional<net::RequestError>&) { finish(); });
    else
        finish();
}

FloatingServerSwitch* FloatingServerSwitch::attach(FrameServices& services, QWidget* page)
{
    // Callers must handle the null result when the switch is not offered.
    if (!serverSwitchShown(services))
        return nullptr;
    return new FloatingServerSwitch(services, page);
}

FloatingServerSwitch::FloatingServerSwitch(FrameServices& services, QWidget* page)
    : QObject(page)
    , m_page(page)
    , m_switch(new ServerSwitch(services, page))
{
    m_switch->setObjectName(QStringLiteral("floatingServerSwitch"));
    page->installEventFilter(this);
    place();
}

bool FloatingServerSwitch::eventFilter(QObject* watched, QEvent* event)
{
    // The event is always passed on, never consumed.
    if (watched == m_page && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        place();
    return QObject::eventFilter(watched, event);
}

void FloatingServerSwitch::place()
{
    m_switch->adjustSize();
    // Bottom left, 12 px in: on a 600 px high page with a 28 px switch, y = 600 − 28 − 12 = 560.
    // raise() is repeated on each placement to put it above the page's other children.
    m_switch->move(kEdgePx, m_page->height() - m_switch->height() - kEdgePx);
    m_switch->raise();
}

} // namespace talvo::frame
