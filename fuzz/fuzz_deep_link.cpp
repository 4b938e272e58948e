// The sign-in links the program receives from the system: parsing, and the app address of an
// accepted token, which must parse back to the same token.

#include "fuzz/FuzzInput.h"
#include "ui/frame/SignInLinks.h"

#include <cstdlib>

using namespace talvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<frame::SignInLink> link = frame::parseSignInLink(QString::fromUtf8(fuzz::bytesOf(data, size)));
    if (!link)
        return 0;
    const std::optional<frame::SignInLink> again = frame::parseSignInLink(frame::appLinkFor(link->token));
    if (!again || again->token != link->token || again->queryForm)
        std::abort();
    return 0;
}
