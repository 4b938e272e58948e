#pragma once
// The account export file: the answer of GET /me/export as JSON text indented by two blanks,
// saved through the frame's file saver (where the user chooses, written whole or not at all; in
// the web build, downloaded).

#include <QByteArray>
#include <QJsonValue>

namespace talvo::account {

inline const QString kExportFileName = QStringLiteral("talvo-account-export.json");

// The value as indented JSON text, two blanks per level.
QByteArray exportText(const QJsonValue& value);

} // namespace talvo::account
