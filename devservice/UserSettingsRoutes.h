#pragma once
// Per-user chart settings rows with real version semantics: GET/DELETE /me/chart-settings,
// PUT and DELETE /me/chart-settings/{tf}?instrument=…; a stale version gets 409
// `version_conflict` with the current row in `details.current`.

#include "devservice/Accounts.h"

#include <QJsonObject>
#include <QMap>

namespace talvo::devservice {

class UserSettingsRoutes final {
public:
    explicit UserSettingsRoutes(Accounts& accounts)
        : m_accounts(accounts)
    {
    }
    void addRoutes(DevRouter& router);

private:
    using RowKey = QPair<QString, QString>; // tf, instrument ("" for the general row)
    QJsonObject rowJson(const RowKey& key, const QJsonObject& stored) const;

    Accounts& m_accounts;
    QMap<int, QMap<RowKey, QJsonObject>> m_rows; // user id -> rows {settings, version, updated_at}
};

} // namespace talvo::devservice
