#pragma once
// A signed-in frame with the developer page over a scripted service: the test sets the answer of
// each method and path (204 when none is set), the user's features, and reads back what was sent.

#include "tests/support/ScriptedTransport.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/core/NetworkStatus.h"
#include "ui/developer/DeveloperPage.h"
#include "ui/frame/AppFrame.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrlQuery>

#include <memory>

namespace talvo::testing {

struct DeveloperFixture final {
    core::ManualTimers timers{1'800'000'030'000};
    core::MemoryLocalStore store;
    core::ManualNetworkStatus network;
    ScriptedTransport transport;
    std::unique_ptr<frame::AppFrame> frame;
    QHash<QString, net::HttpAnswer> answers; // "GET /api-keys" → answer
    QJsonObject me;

    DeveloperFixture();
    ~DeveloperFixture();

    // Features of the signed-in user (each granted with one scope).
    void grant(const QStringList& features);
    void start(const QString& at = QStringLiteral("/developer"));
    void answer(const QByteArray& method, const QString& path, int status, const QJsonValue& body = {});
    void answerError(const QByteArray& method, const QString& path, int status, const QString& code,
                     const QString& message);
    void settle();

    int sentCount(const QByteArray& method, const QString& path) const;
    QJsonObject lastBody(const QByteArray& method, const QString& path) const;
    QUrlQuery lastQuery(const QByteArray& method, const QString& path) const;
    developer::DeveloperPage* page() const;
    template <typename T> T* find(const QString& name = {}) const { return frame->findChild<T*>(name); }
    QStringList toastTexts() const;
};

} // namespace talvo::testing
