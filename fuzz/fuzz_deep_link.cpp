// The links the program receives from the system: parsing, the app address of an accepted token,
// which must parse back to the same token, and the checkout return, whose address must be the
// return of the same plan.

#include "fuzz/FuzzInput.h"
#include "ui/frame/SignInLinks.h"

#include <cstdlib>

using namespace talvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    if (const std::optional<frame::Location> back = frame::parseCheckoutReturnLink(text)) {
        const QString plan = back->queryValue(QStringLiteral("plan"));
        if (!frame::isPlanCode(plan) || frame::checkoutReturnLocation(plan) != *back)
            std::abort();
    }
    const std::optional<frame::SignInLink> link = frame::parseSignInLink(text);
    if (!link)
        return 0;
    const std::optional<frame::SignInLink> again = frame::parseSignInLink(frame::appLinkFor(link->token));
    if (!again || again->token != link->token || again->queryForm)
        std::abort();
    return 0;
}
