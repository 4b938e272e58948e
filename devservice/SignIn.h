#pragma once
// The sign-in paths: one-time e-mail links (15 minutes, once), pending tokens, TOTP enrolment and
// verification, recovery codes, registration and the e-mail change confirmation. The e-mails go
// to the development mailbox.

#include "devservice/Accounts.h"
#include "devservice/DevMailbox.h"
#include "devservice/DevRouter.h"

#include <QHash>
#include <QStringList>

namespace talvo::devservice {

class SignIn final {
public:
    static constexpr qint64 kLinkLifetimeMs = 15 * 60 * 1000;
    static constexpr qint64 kPendingLifetimeMs = 10 * 60 * 1000;
    static constexpr int kRecoveryCodeCount = 4;

    SignIn(Accounts& accounts, DevMailbox& mailbox);

    void addRoutes(DevRouter& router);

    // Checks an authenticator code of the user (each code works once); the refusal to answer
    // when it is wrong or the user has no authenticator.
    bool acceptCode(int userId, const QString& code, DevReply& refusal);
    bool hasAuthenticator(int userId) const { return m_authenticators.contains(userId); }
    // Removes the user's authenticator and recovery codes and drops the user's unfinished sign-ins:
    // the next sign-in sets up a new authenticator.
    void resetAuthenticator(int userId);
    // Replaces the user's recovery codes with new ones and returns them.
    QStringList renewRecoveryCodes(int userId);
    // Mails a confirmation link for a new address, in the form the client kind opens.
    void mailEmailChange(const DevRequest& request, int userId, const QString& newEmail, const QString& client);

private:
    enum class LinkPurpose { SignIn, EmailChange };
    struct Link {
        int userId = 0;
        LinkPurpose purpose = LinkPurpose::SignIn;
        QString newEmail;
        qint64 expiresAtMs = 0;
        bool used = false;
    };
    struct Pending {
        int userId = 0;
        qint64 expiresAtMs = 0;
        bool mayEnroll = false;
        QByteArray enrollKey; // set by /auth/totp/enroll
        QString client;       // "desktop" or "web", from the link verification
    };
    struct Authenticator {
        QByteArray key;
        qint64 lastUsedStep = -1;
        QStringList recoveryCodes; // those not used yet
    };

    void addLinkRoutes(DevRouter& router);
    void addTotpRoutes(DevRouter& router);
    void addDevelopmentRoutes(DevRouter& router);

    DevReply sendSignInLink(const DevRequest& request, bool registering);
    // A new one-time link token.
    QString newLink(LinkPurpose purpose, int userId, const QString& newEmail = {});
    // The link of a token, or the refusal with `details.reason` ("unknown", "expired", "used").
    Link* liveLink(const QString& token, LinkPurpose purpose, DevReply& refusal);
    QString newPending(int userId, bool mayEnroll, const QString& client);
    // The pending sign-in of the request's bearer token, or the 401 to answer instead.
    Pending* pendingOf(const DevRequest& request, QString& token, DevReply& refusal);
    DevReply signedIn(const DevRequest& request, const Pending& pending, const QJsonObject& extra = {});

    Accounts& m_accounts;
    DevMailbox& m_mailbox;
    QHash<QString, Link> m_links;
    QHash<QString, Pending> m_pending;
    QHash<int, Authenticator> m_authenticators;
};

// One-line, blank-free e-mail check of the service: "a@b.c" with no blanks or "@" in the parts.
bool isEmailAddress(const QString& email);
// A random token of URL-safe characters (43 characters for 32 bytes).
QString randomToken(int bytes = 32);

} // namespace talvo::devservice
