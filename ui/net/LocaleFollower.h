#pragma once
// Once signed in, the account's language wins: a user locale of "en" or "hu" is stored and
// made current.

#include <QObject>

namespace talvo::core {
class LocalStore;
}

namespace talvo::net {

class Session;

class LocaleFollower final : public QObject {
    Q_OBJECT
public:
    LocaleFollower(Session& session, core::LocalStore& store, QObject* parent = nullptr);

private:
    void follow();

    Session& m_session;
    core::LocalStore& m_store;
};

} // namespace talvo::net
