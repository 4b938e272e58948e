#pragma once
// A signed-in frame with the account and pricing pages over a scripted service: the test sets the
// answer of each method and path (204 when none is set) and reads back what was sent and which
// addresses the program asked the system to open.

#include "tests/support/ScriptedTransport.h"
#include "ui/account/AccountPage.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/core/NetworkStatus.h"
#include "ui/frame/AppFrame.h"
#include "ui/indicators/UserStores.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>

#include <memory>

namespace talvo::billing {
class CheckoutReturn;
}

namespace talvo::testing {

struct AccountFixture final {
    core::ManualTimers timers;
    core::MemoryLocalStore store;
    core::ManualNetworkStatus network;
    ScriptedTransport transport;
    std::unique_ptr<frame::AppFrame> frame;
    std::unique_ptr<indicators::UserStores> stores;
    QHash<QString, net::HttpAnswer> answers; // "PATCH /me" → answer
    QJsonObject me;
    bool signedIn = true;
    QList<QUrl> opened; // addresses handed to the system's browser or mail program
    billing::CheckoutReturn* checkoutReturn = nullptr;

    AccountFixture();
    ~AccountFixture();

    void start(const QString& at);
    // The answer of `method` and `path` from now on.
    void answer(const QByteArray& method, const QString& path, int status, const QJsonValue& body = {});
    void answerError(const QByteArray& method, const QString& path, int status, const QString& code,
                     const QString& message);
    // Lets queued answers and deferred deletions through.
    void settle();

    int sentCount(const QByteArray& method, const QString& path) const;
    // The body of the last request of `method` to `path`, as JSON.
    QJsonObject lastBody(const QByteArray& method, const QString& path) const;
    QString path() const;
    account::AccountPage* page() const;
    template <typename T> T* find(const QString& name = {}) const { return frame->findChild<T*>(name); }
    QStringList toastTexts() const;
};

} // namespace talvo::testing
