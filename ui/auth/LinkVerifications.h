#pragma once
// POST /auth/link/verify at most once per token for the life of the process: a later ask for
// the same token gets the first request's outcome (at once, or when it arrives).

#include "ui/net/ServiceClient.h"

namespace talvo::auth {

void verifyLinkOnce(net::ServiceClient& client, const QString& token, net::RequestCallback done);
// How many tokens have been sent so far (for tests).
int verifiedLinkCount();

} // namespace talvo::auth
