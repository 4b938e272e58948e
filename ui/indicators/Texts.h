#pragma once
// How the catalog model reaches translated texts without a locale of its own: callers pass the
// current catalog's lookup (message key to text) wherever a visible label is built.

#include <QString>

#include <functional>

namespace talvo::indicators {

using TextOf = std::function<QString(const QString& key)>;

} // namespace talvo::indicators
