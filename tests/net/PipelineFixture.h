/*
 * Builds a ServiceClient over a scripted transport, manual timers started at a fixed millisecond,
 * an in-memory store, an events hub and a rate-limit gate, all owned by one struct. The gate and
 * client hold references to members declared above them, so the declaration order must stay as it
 * is. Tests drive answers through transport and time through timers.
 */
#pragma once
// A request pipeline over a scripted transport with manual time, as every pipeline test needs it.

#include "tests/support/ScriptedTransport.h"
#include "ui/core/AppEvents.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/net/RateLimitGate.h"
#include "ui/net/ServiceClient.h"

#include <QJsonObject>

namespace talvo::testing {

struct PipelineFixture {
    core::ManualTimers timers{1'700'000'000'000};
    core::MemoryLocalStore store;
    core::AppEvents events;
    testing::ScriptedTransport transport;
    net::RateLimitGate gate{timers};
    net::ServiceClient client{
        net::ServiceClientDeps{transport, timers, store, events, gate, net::BuildKind::Desktop, kBase}};

    // Being static, the base exists before client is built even though it is declared after it.
    // Request URLs are this base followed by the path.
    static inline const QString kBase = QStringLiteral("http://127.0.0.1:8080/api/v1");

    // Sends a GET and collects its result.
    std::shared_ptr<std::optional<net::RequestResult>> get(const QString& path, net::Query query = {})
    {
        // The shared slot stays empty until the transport answers, so has_value tells whether the
        // callback has run yet.
        auto result = std::make_shared<std::optional<net::RequestResult>>();
        client.get(path, std::move(query), {}, [result](const net::RequestResult& r) { *result = r; });
        return result;
    }

    QByteArray authorizationOf(int index) const
    {
        for (const auto& [name, value] : transport.request(index).headers) {
            if (name == "Authorization")
                return value;
        }
        return {};
    }
};

} // namespace talvo::testing
