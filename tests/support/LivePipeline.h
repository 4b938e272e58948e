#pragma once
// A request pipeline over the real transport to a running substitute service, with manual time
// starting now, as the integration tests need it.

#include "ui/core/AppEvents.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/net/QtHttpTransport.h"
#include "ui/net/RateLimitGate.h"
#include "ui/net/ServiceClient.h"

#include <QDateTime>

namespace talvo::testing {

struct LivePipeline {
    explicit LivePipeline(const QString& baseUrl)
        : transport(baseUrl)
        , gate(timers)
        , client(net::ServiceClientDeps{transport, timers, store, events, gate, net::BuildKind::Desktop, baseUrl})
    {
    }
    core::ManualTimers timers{QDateTime::currentMSecsSinceEpoch()};
    net::QtHttpTransport transport;
    core::MemoryLocalStore store;
    core::AppEvents events;
    net::RateLimitGate gate;
    net::ServiceClient client;
};

} // namespace talvo::testing
