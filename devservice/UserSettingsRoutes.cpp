/*
 * Registers signed-in routes for per-user chart settings rows and colours and for administrator
 * theme colours, all held in memory maps with optimistic versions. Each write compares the
 * client's version with the stored one (0 when nothing is stored). On a mismatch it answers 409
 * with the current record; otherwise it stores the record with the version raised by one. Theme
 * changes must also pass the admin check and, when a recorder is set, are audited.
 */
#include "devservice/UserSettingsRoutes.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

namespace talvo::devservice {

namespace {

// The time frames a chart settings row may be saved under; PUT refuses any other tf with 400.
const QStringList kTimeFrames{"1m", "5m", "15m", "30m", "1h", "4h", "12h", "1d"};

// Shared 409 reply; `current` is the stored record, or null when nothing is stored, so the client
// can merge and retry with that version.
DevReply conflict(const QJsonValue& current)
{
    return DevReply::error(409, QStringLiteral("version_conflict"),
                           QStringLiteral("the settings were changed elsewhere"), QJsonObject{{"current", current}});
}

} // namespace

// Stored fields plus the row key; the general row's empty instrument comes out as null.
QJsonObject UserSettingsRoutes::rowJson(const RowKey& key, const QJsonObject& stored) const
{
    QJsonObject row = stored;
    row.insert("tf", key.first);
    row.insert("instrument", key.second.isEmpty() ? QJsonValue::Null : QJsonValue(key.second));
    return row;
}

void UserSettingsRoutes::addColourRoutes(DevRouter& router)
{
    router.add(
        "GET", QStringLiteral("/me/colors"), requireSignIn(m_accounts, [this](const DevRequest&, const DevUser& user) {
            // Before a first save the user sees empty settings at version 0.
            return DevReply::json(m_colours.value(user.id, QJsonObject{{"settings", QJsonObject{}}, {"version", 0}}));
        }));
    router.add("PUT", QStringLiteral("/me/colors"),
               requireSignIn(m_accounts, [this](const DevRequest& request, const DevUser& user) {
                   const QJsonObject body = QJsonDocument::fromJson(request.http.body()).object();
                   // A missing body version reads as -1, which never equals a stored version (0 or
                   // more), so a save without a version always conflicts; a first save must send
                   // 0.
                   const int current = m_colours.value(user.id).value("version").toInt(0);
                   if (body.value("version").toInt(-1) != current)
                       return conflict(m_colours.contains(user.id) ? QJsonValue(m_colours.value(user.id))
                                                                   : QJsonValue::Null);
                   // A non-object `settings` becomes an empty object here rather than an error.
                   const QJsonObject stored{{"settings", body.value("settings").toObject()}, {"version", current + 1}};
                   m_colours.insert(user.id, stored);
                   return DevReply::json(stored);
               }));
    router.add("GET", QStringLiteral("/theme-colors"),
               requireSignIn(m_accounts,
                             [this](const DevRequest&, const DevUser&) { return DevReply::json(m_themeColours); }));
    // Yields nothing for an admin and a ready 403 reply otherwise, so each admin handler returns
    // early when it gets a value.
    const auto adminOnly = [](const DevUser& user) {
        return user.role == QStringLiteral("admin")
                   ? std::optional<DevReply>()
                   : std::optional<DevReply>(
                         DevReply::error(403, QStringLiteral("forbidden"), QStringLiteral("admin role required")));
    };
    router.add("PUT", QStringLiteral("/admin/theme-colors/:theme"),
               requireSignIn(m_accounts, [this, adminOnly](const DevRequest& request, const DevUser& user) {
                   if (const auto refusal = adminOnly(user))
                       return *refusal;
                   const QString theme = request.params.value("theme");
                   // Only the two themes seeded in m_themeColours can be saved.
                   if (theme != u"dark" && theme != u"light")
                       return DevReply::error(404, QStringLiteral("not_found"), QStringLiteral("Not found"));
                   const QJsonObject body = QJsonDocument::fromJson(request.http.body()).object();
                   const QJsonValue current = m_themeColours.value(theme);
                   // A theme that was never saved or was reset holds null and counts as version 0.
                   const int version = current.isObject() ? current.toObject().value("version").toInt() : 0;
                   if (body.value("version").toInt(-1) != version)
                       return conflict(current);
                   const QJsonObject entry{{"colors", body.value("colors").toObject()},
                                           {"version", version + 1},
                                           {"updated_at", static_cast<double>(QDateTime::currentMSecsSinceEpoch())}};
                   m_themeColours.insert(theme, entry);
                   if (m_audit)
                       m_audit(user, request, QStringLiteral("theme_colors.update"), QStringLiteral("theme:") + theme,
                               QJsonObject{{"version", version + 1}});
                   return DevReply::json(entry);
               }));
    router.add("DELETE", QStringLiteral("/admin/theme-colors/:theme"),
               requireSignIn(m_accounts, [this, adminOnly](const DevRequest& request, const DevUser& user) {
                   if (const auto refusal = adminOnly(user))
                       return *refusal;
                   const QString theme = request.params.value("theme");
                   const QJsonValue current = m_themeColours.value(theme);
                   const int version = current.isObject() ? current.toObject().value("version").toInt() : 0;
                   // The version comes from the query; a missing or non-numeric one parses as 0,
                   // which matches only a theme with no saved entry.
                   if (request.http.query().queryItemValue(QStringLiteral("version")).toInt() != version)
                       return conflict(current);
                   // Reset keeps the key with a null value, so the theme reads as unsaved and its
                   // version restarts at 0.
                   m_themeColours.insert(theme, QJsonValue::Null);
                   if (m_audit)
                       m_audit(user, request, QStringLiteral("theme_colors.reset"), QStringLiteral("theme:") + theme,
                               QJsonObject{{"version", version}});
                   return DevReply::empty(204);
               }));
}

void UserSettingsRoutes::addRoutes(DevRouter& router)
{
    addColourRoutes(router);
    router.add("GET", QStringLiteral("/me/chart-settings"),
               requireSignIn(m_accounts, [this](const DevRequest&, const DevUser& user) {
                   QJsonArray items;
                   // operator[] on the non-const map adds an empty row set for a user with none.
                   // Rows come out in QMap key order, by tf text and then instrument, so "12h"
                   // precedes "15m".
                   const auto& rows = m_rows[user.id];
                   for (auto it = rows.cbegin(); it != rows.cend(); ++it)
                       items.append(rowJson(it.key(), it.value()));
                   return DevReply::json(QJsonObject{{"items", items}});
               }));
    router.add("DELETE", QStringLiteral("/me/chart-settings"),
               requireSignIn(m_accounts, [this](const DevRequest&, const DevUser& user) {
                   // Drops every row of the user at once, with no version check.
                   m_rows.remove(user.id);
                   return DevReply::empty(204);
               }));
    router.add("PUT", QStringLiteral("/me/chart-settings/:tf"),
               requireSignIn(m_accounts, [this](const DevRequest& request, const DevUser& user) {
                   const QString tf = request.params.value("tf");
                   if (!kTimeFrames.contains(tf))
                       return DevReply::error(400, QStringLiteral("bad_request"), QStringLiteral("unknown time frame"));
                   // An absent instrument query item gives an empty string, which addresses the
                   // general row of the time frame.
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
                   // The settings object is stored as sent; updated_at is server time in epoch
                   // milliseconds.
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
                   // A missing version parses as 0, so deleting a row that does not exist answers
                   // 204, while an existing row needs its exact version.
                   if (query.queryItemValue(QStringLiteral("version")).toInt() != current)
                       return conflict(rows.contains(key) ? QJsonValue(rowJson(key, rows.value(key)))
                                                          : QJsonValue::Null);
                   rows.remove(key);
                   return DevReply::empty(204);
               }));
}

} // namespace talvo::devservice
