#pragma once
// A signed-in frame showing the exports page over a scripted service: instruments, the indicator
// catalog, coverage and the export list answer from fields the test may change; the estimate and
// the request are answered by the test's own functions.

#include "tests/support/ScriptedTransport.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/core/NetworkStatus.h"
#include "ui/exports/ExportsCard.h"
#include "ui/frame/AppFrame.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <memory>

namespace talvo::testing {

struct ExportsFixture final {
    core::ManualTimers timers{1'797'249'600'000}; // 2026-12-14 12:00 UTC
    core::MemoryLocalStore store;
    core::ManualNetworkStatus network;
    ScriptedTransport transport;
    std::unique_ptr<frame::AppFrame> frame;
    QJsonObject me;
    QJsonArray instruments;
    QJsonArray catalog;
    QJsonArray exportList;
    QJsonObject coverage;
    // The answer of POST /exports/estimate and POST /exports (the default: an estimate, 202).
    std::function<net::HttpAnswer(const QJsonObject& body)> estimate;
    std::function<net::HttpAnswer(const QJsonObject& body)> request;

    ExportsFixture();
    ~ExportsFixture();

    void start();
    void settle();
    int sentCount(const QByteArray& method, const QString& path) const;
    exports::ExportsCard* card() const;
    template <typename T> T* find(const QString& name = {}) const { return frame->findChild<T*>(name); }
    QStringList toastTexts() const;
};

} // namespace talvo::testing
