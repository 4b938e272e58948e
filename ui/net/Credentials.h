#pragma once
// The desktop build's bearer tokens: the session token (kept in local storage, in memory when
// storage fails) and the pending token of an unfinished sign-in (memory only).

#include <QString>

#include <optional>

namespace talvo::core {
class LocalStore;
}

namespace talvo::net {

inline constexpr char kSessionTokenKey[] = "talvo.desktop.session";

class Credentials final {
public:
    explicit Credentials(core::LocalStore& store);

    QString sessionToken() const;
    void setSessionToken(const QString& token);
    void forgetSessionToken();

    QString pendingToken() const { return m_pending; }
    void setPendingToken(const QString& token) { m_pending = token; }
    void forgetPendingToken() { m_pending.clear(); }

private:
    core::LocalStore& m_store;
    std::optional<QString> m_memorySession; // used once storage has failed
    QString m_pending;
};

// "/auth/..." paths: sign-in requests, never held back by the rate-limit pause.
bool isSignInPath(const QString& path);
// Paths of the unfinished sign-in that carry the pending token.
bool isPendingTokenPath(const QString& path);
// /instruments, /candles, /indicators, /orderbook (whole, or followed by "/" or "?").
bool isMarketPath(const QString& path);

} // namespace talvo::net
