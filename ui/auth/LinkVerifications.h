#pragma once
// POST /auth/link/verify at most once per token for the life of the process: a later ask for
// the same token gets the first request's outcome (at once, or when it arrives). Only what the
// service decided about the link is kept; a pause, a failure of the service or no answer at all
// lets the next ask for that token send it again.

#include "ui/net/ServiceClient.h"

namespace talvo::auth {

// The service's own verdict on a link: valid, or refused as used, expired or unknown (any answer
// below 500 but a 408 or 429).
bool isLinkDecision(const net::RequestResult& result);

void verifyLinkOnce(net::ServiceClient& client, const QString& token, net::RequestCallback done);
// How many tokens have been sent so far (for tests).
int verifiedLinkCount();

} // namespace talvo::auth
