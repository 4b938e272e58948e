#pragma once
// The desktop build's bearer tokens: the session token and the pending token of an unfinished
// sign-in (memory only). With a credential store the session token lives there (and in memory
// while the program runs); a token an earlier version left in the settings is moved over once and
// removed from them. Without one it stays in local storage, in memory when storage fails.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace talvo::core {
class LocalStore;
class SecretStore;
} // namespace talvo::core

namespace talvo::net {

inline constexpr char kSessionTokenKey[] = "talvo.desktop.session";

class Credentials final {
public:
    explicit Credentials(core::LocalStore& store, core::SecretStore* secrets = nullptr);
    ~Credentials();

    // Reads the stored session token; `done` runs once it is known (at once without a credential
    // store). A token set or forgotten meanwhile wins over what the read brings.
    void load(std::function<void()> done);

    QString sessionToken() const;
    void setSessionToken(const QString& token);
    void forgetSessionToken();

    QString pendingToken() const { return m_pending; }
    void setPendingToken(const QString& token) { m_pending = token; }
    void forgetPendingToken() { m_pending.clear(); }

private:
    void adoptStoredToken(const std::optional<QString>& secret);

    core::LocalStore& m_store;
    core::SecretStore* m_secrets;           // none: the token stays in local storage
    std::optional<QString> m_memorySession; // with a credential store, or once storage has failed
    QString m_pending;
    quint64 m_changes = 0; // tokens set or forgotten: a read answering after one is stale
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// "/auth/..." paths: sign-in requests, never held back by the rate-limit pause.
bool isSignInPath(const QString& path);
// Paths of the unfinished sign-in that carry the pending token.
bool isPendingTokenPath(const QString& path);
// /instruments, /candles, /indicators, /orderbook (whole, or followed by "/" or "?").
bool isMarketPath(const QString& path);

} // namespace talvo::net
