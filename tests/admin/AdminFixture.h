#pragma once
// A signed-in administrator's frame with the console over a scripted service: the test sets the
// answer of each method and path (204 when none is set) and reads back what was sent.

#include "tests/support/ScriptedTransport.h"
#include "ui/admin/AdminPage.h"
#include "ui/admin/ThemeColourDrafts.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/core/NetworkStatus.h"
#include "ui/frame/AppFrame.h"
#include "ui/indicators/UserStores.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrlQuery>

#include <memory>

namespace talvo::testing {

struct AdminFixture final {
    core::ManualTimers timers{1'800'000'030'000};
    core::MemoryLocalStore store;
    core::ManualNetworkStatus network;
    ScriptedTransport transport;
    std::unique_ptr<frame::AppFrame> frame;
    indicators::UserStores* stores = nullptr;
    admin::ThemeColourDrafts* drafts = nullptr;
    QHash<QString, net::HttpAnswer> answers; // "GET /admin/overview" → answer
    QJsonObject me;

    AdminFixture();
    ~AdminFixture();

    void start(const QString& at = QStringLiteral("/admin/overview"));
    void answer(const QByteArray& method, const QString& path, int status, const QJsonValue& body = {});
    void answerError(const QByteArray& method, const QString& path, int status, const QString& code,
                     const QString& message, const QJsonValue& details = {});
    void settle();
    // With TALVO_SHOT_DIR set, saves the window there as "{prefix}-{name}-{theme}-{locale}.png" in both
    // themes and both languages, and goes back to dark and English.
    void shoot(const QString& prefix, const QString& name);

    int sentCount(const QByteArray& method, const QString& path) const;
    QJsonObject lastBody(const QByteArray& method, const QString& path) const;
    QUrlQuery lastQuery(const QByteArray& method, const QString& path) const;
    QString currentPath() const;
    admin::AdminPage* page() const;
    template <typename T> T* find(const QString& name = {}) const { return frame->findChild<T*>(name); }
    QStringList toastTexts() const;
};

} // namespace talvo::testing
