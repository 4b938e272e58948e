#pragma once
// The account export file: the answer of GET /me/export as JSON text indented by two blanks,
// saved where the user chooses (written whole or not at all) or, in the web build, downloaded.

#include "ui/frame/FileSaver.h"

#include <QByteArray>
#include <QJsonValue>

namespace talvo::account {

inline const QString kExportFileName = QStringLiteral("talvo-account-export.json");

// The value as indented JSON text, two blanks per level.
QByteArray exportText(const QJsonValue& value);

// Asks where to save with the system dialog; none when the user cancels.
std::optional<QString> askExportPath(const QString& defaultFileName);

// Writes `bytes` to `path` through a temporary file that replaces it only once complete.
frame::SaveResult writeWhole(const QString& path, const QByteArray& bytes);

} // namespace talvo::account
