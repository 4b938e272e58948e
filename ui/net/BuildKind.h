#pragma once
// Which build the interface runs in. This program is the desktop build; the web build's
// behaviours are kept as logic behind this switch and tested with it flipped.

#include <QString>

namespace talvo::net {

enum class BuildKind {
    Desktop, // bearer tokens, client kind "desktop"
    Web,     // the service's cookie, client kind "web"
};

inline QString clientKind(BuildKind kind)
{
    return kind == BuildKind::Desktop ? QStringLiteral("desktop") : QStringLiteral("web");
}

} // namespace talvo::net
