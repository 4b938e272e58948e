// The signed-in user (/me): the conversion and the questions asked of it.

#include "fuzz/FuzzInput.h"
#include "ui/net/CurrentUser.h"

using namespace talvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<net::CurrentUser> user = net::currentUserFromJson(fuzz::jsonOf(fuzz::bytesOf(data, size)));
    if (!user)
        return 0;
    user->idText();
    user->isAdmin();
    for (auto it = user->features.cbegin(); it != user->features.cend(); ++it)
        user->hasFeature(it.key());
    return 0;
}
