#pragma once
// The account paths of a signed-in user: PATCH /me (locale or the whole `notify`), the data
// export, deletion and e-mail change confirmed with an authenticator code, new recovery codes,
// and the sessions list with sign-out of one session.

#include "devservice/Accounts.h"
#include "devservice/DevRouter.h"
#include "devservice/SignIn.h"

namespace talvo::devservice {

class AccountRoutes final {
public:
    AccountRoutes(Accounts& accounts, SignIn& signIn);

    void addRoutes(DevRouter& router);

private:
    using Handler = std::function<DevReply(const DevRequest&, const Accounts::Caller&)>;
    // Answers 401 unless the request carries a live session token.
    DevHandler signedIn(Handler handler);
    void addProfileRoutes(DevRouter& router);
    void addSessionRoutes(DevRouter& router);

    Accounts& m_accounts;
    SignIn& m_signIn;
};

} // namespace talvo::devservice
