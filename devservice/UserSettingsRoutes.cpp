#include "devservice/UserSettingsRoutes.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

namespace talvo::devservice {

namespace {

const QStringList kTimeFrames{"1m", "5m", "15m", "30m", "1h", "4h", "12h", "1d"};

DevReply conflict(const QJsonValue& current)
{
    return DevReply::error(409, QStringLiteral("version_conflict"),
                           QStringLiteral("the settings were changed elsewhere"), QJsonObject{{"current", current}});
}

} // namespace

QJsonObject UserSettingsRoutes::rowJson(const RowKey& key, const QJsonObject& stored) const
{
    QJsonObject row = stored;
    row.insert("tf", key.first);
    row.insert("instrument", key.second.isEmpty() ? QJsonValue::Null : QJsonValue(key.second));
    return row;
}

void UserSettingsRoutes::addRoutes(DevRouter& router)
{
    router.add("GET", QStringLiteral("/me/chart-settings"),
               requireSignIn(m_accounts, [this](const DevRequest&, const DevUser& user) {
                   QJsonArray items;
                   const auto& rows = m_rows[user.id];
                   for (auto it = rows.cbegin(); it != rows.cend(); ++it)
                       items.append(rowJson(it.key(), it.value()));
                   return DevReply::json(QJsonObject{{"items", items}});
               }));
    router.add("DELETE", QStringLiteral("/me/chart-settings"),
               requireSignIn(m_accounts, [this](const DevRequest&, const DevUser& user) {
                   m_rows.remove(user.id);
                   return DevReply::empty(204);
               }));
    router.add("PUT", QStringLiteral("/me/chart-settings/:tf"),
               requireSignIn(m_accounts, [this](const DevRequest& request, const DevUser& user) {
                   const QString tf = request.params.value("tf");
                   if (!kTimeFrames.contains(tf))
                       return DevReply::error(400, QStringLiteral("bad_request"), QStringLiteral("unknown time frame"));
                   const QString instrument = request.http.query().queryItemValue(QStringLiteral("instrument"));
                   const QJsonObject body = QJsonDocument::fromJson(request.http.body()).object();
                   if (!body.value("settings").isObject())
                       return DevReply::error(400, QStringLiteral("bad_request"),
                                              QStringLiteral("settings must be an object"));
                   auto& rows = m_rows[user.id];
                   const RowKey key{tf, instrument};
                   const int current = rows.contains(key) ? rows.value(key).value("version").toInt() : 0;
                   if (body.value("version").toInt(-1) != current)
                       return conflict(rows.contains(key) ? QJsonValue(rowJson(key, rows.value(key)))
                                                          : QJsonValue::Null);
                   const QJsonObject stored{{"settings", body.value("settings")},
                                            {"version", current + 1},
                                            {"updated_at", static_cast<double>(QDateTime::currentMSecsSinceEpoch())}};
                   rows.insert(key, stored);
                   return DevReply::json(rowJson(key, stored));
               }));
    router.add("DELETE", QStringLiteral("/me/chart-settings/:tf"),
               requireSignIn(m_accounts, [this](const DevRequest& request, const DevUser& user) {
                   const QString tf = request.params.value("tf");
                   const QUrlQuery query = request.http.query();
                   const RowKey key{tf, query.queryItemValue(QStringLiteral("instrument"))};
                   auto& rows = m_rows[user.id];
                   const int current = rows.contains(key) ? rows.value(key).value("version").toInt() : 0;
                   if (query.queryItemValue(QStringLiteral("version")).toInt() != current)
                       return conflict(rows.contains(key) ? QJsonValue(rowJson(key, rows.value(key)))
                                                          : QJsonValue::Null);
                   rows.remove(key);
                   return DevReply::empty(204);
               }));
}

} // namespace talvo::devservice
