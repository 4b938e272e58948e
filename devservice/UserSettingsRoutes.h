#pragma once
// Per-user settings with real version semantics: chart settings rows (GET/DELETE
// /me/chart-settings, PUT and DELETE /me/chart-settings/{tf}?instrument=…), the user's colours
// (GET/PUT /me/colors) and the administrators' theme colours (GET /theme-colors, PUT and DELETE
// /admin/theme-colors/{theme}). A stale version gets 409 `version_conflict` with the current
// record in `details.current`.

#include "devservice/Accounts.h"
#include "devservice/AdminRoutes.h"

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
    // Where an administrator's save or reset of the theme colours is recorded.
    void setAuditRecorder(AuditRecorder recorder) { m_audit = std::move(recorder); }

private:
    void addColourRoutes(DevRouter& router);

    using RowKey = QPair<QString, QString>; // tf, instrument ("" for the general row)
    QJsonObject rowJson(const RowKey& key, const QJsonObject& stored) const;

    Accounts& m_accounts;
    QMap<int, QMap<RowKey, QJsonObject>> m_rows; // user id -> rows {settings, version, updated_at}
    QMap<int, QJsonObject> m_colours;            // user id -> {settings, version}
    AuditRecorder m_audit;
    QJsonObject m_themeColours{{"dark", QJsonValue::Null}, {"light", QJsonValue::Null}};
};

} // namespace talvo::devservice
