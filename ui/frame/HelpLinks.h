#pragma once
// Where the help pages are: "/guide.html" and "/signals.html" with "?lang=", made absolute from
// the service's origin in the desktop build.

#include "ui/net/BuildKind.h"

#include <QString>

namespace talvo::frame {

enum class HelpPage { Guide, Signals };

QString helpPageUrl(HelpPage page, const QString& userLocale, net::BuildKind kind, const QString& baseUrl);

} // namespace talvo::frame
