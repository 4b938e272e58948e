#pragma once
// Turns the links the host receives (at start and from a second start) into their route,
// /auth/link for a sign-in and /auth/email for an e-mail change confirmation, with the token in
// the fragment, and the subscription tab for the return from a checkout. Each link text is acted
// on once per run.

#include "ui/net/BuildKind.h"

#include <QMetaObject>
#include <QObject>
#include <QStringList>

#include <functional>

namespace talvo::frame {

class Router;

// What the host offers: its current links, and a subscription to new ones.
struct DeepLinkHost final {
    std::function<QStringList()> currentLinks;
    // Connects `onLink` to the host's new-link event; the connection undoes it.
    std::function<QMetaObject::Connection(QObject* context, std::function<void(const QString&)> onLink)> subscribe;
};

class DeepLinkListener final : public QObject {
    Q_OBJECT
public:
    DeepLinkListener(Router& router, net::BuildKind build, QObject* parent = nullptr);
    ~DeepLinkListener() override;

    // Desktop build only: subscribes first, then hands the current links over once.
    void start(const DeepLinkHost& host);
    void stop();
    // Acts on the first valid, not yet seen link of `urls`.
    void handle(const QStringList& urls);

private:
    Router& m_router;
    net::BuildKind m_build;
    QMetaObject::Connection m_subscription;
    bool m_started = false;
};

} // namespace talvo::frame
