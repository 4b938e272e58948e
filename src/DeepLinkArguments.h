#pragma once
// Which command lines carry a deep link: exactly the program path and one argument that
// parses as a URL of the program's scheme.

#include <QString>
#include <QStringList>

#include <optional>

namespace talvo::host {

std::optional<QString> deepLinkFromArguments(const QStringList& arguments, const QString& scheme);

} // namespace talvo::host
