/*
 * Parses the sessions answer into SessionRow values and produces display text for a session's
 * device and its renewal count. The parser accepts a bare array or an object with an "items"
 * array. It tolerates missing or mistyped members by leaving times at 0 or unset and text unset.
 * The device name is found by scanning the user agent against ordered needle tables, where the
 * first table row with any matching needle wins.
 */
#include "ui/account/SessionRows.h"

#include "ui/i18n/Localisation.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace talvo::account {

namespace {

// One row of a lookup table: if any needle occurs in the user agent, the name is the result.
struct Match final {
    std::initializer_list<const char*> needles;
    const char* name;
};

std::optional<qint64> epochMs(const QJsonValue& value)
{
    // A missing, non-numeric or non-finite value gives no time. Otherwise the number is truncated
    // to whole milliseconds.
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return static_cast<qint64>(value.toDouble());
}

std::optional<QString> textOrNone(const QJsonValue& value)
{
    // Tells an absent or non-string member apart from a real string. An empty string still counts
    // as present.
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::optional<QString> firstMatch(const QString& userAgent, const std::initializer_list<Match>& table,
                                  Qt::CaseSensitivity sensitivity)
{
    // Rows are tried in table order, so row order sets priority among user agents that match
    // several rows.
    for (const Match& match : table) {
        for (const char* needle : match.needles) {
            if (userAgent.contains(QLatin1StringView(needle), sensitivity))
                return QString::fromLatin1(match.name);
        }
    }
    return std::nullopt;
}

} // namespace

QList<SessionRow> sessionRowsFromJson(const QJsonValue& answer)
{
    // An array is taken as the list itself. Any other value is read through "items", and anything
    // unusable gives an empty list.
    const QJsonArray items = answer.isArray() ? answer.toArray() : answer.toObject().value("items").toArray();
    QList<SessionRow> rows;
    for (const QJsonValue& item : items) {
        const QJsonObject object = item.toObject();
        // Entries without a string session id are dropped entirely.
        if (!object.value("sid").isString())
            continue;
        SessionRow row;
        row.sid = object.value("sid").toString();
        row.current = object.value("current").toBool();
        row.userAgent = textOrNone(object.value("user_agent"));
        row.client = object.value("client").toString();
        row.ip = textOrNone(object.value("ip"));
        // Creation and last-seen times fall back to 0, while the token times stay unset when
        // absent.
        row.createdAtMs = epochMs(object.value("created_at")).value_or(0);
        row.lastSeenAtMs = epochMs(object.value("last_seen_at")).value_or(0);
        // refreshCount is set only for a numeric value and otherwise keeps SessionRow's default.
        if (object.value("refresh_count").isDouble())
            row.refreshCount = object.value("refresh_count").toInt();
        row.tokenExpiresAtMs = epochMs(object.value("token_expires_at"));
        row.tokenIssuedAtMs = epochMs(object.value("token_issued_at"));
        row.renewUntilMs = epochMs(object.value("renew_until"));
        rows << row;
    }
    return rows;
}

std::optional<QString> deviceSystem(const QString& userAgent)
{
    // iOS comes before macOS because iOS user agents also contain "Mac OS X". Android comes before
    // Linux because Android user agents also contain "Linux".
    return firstMatch(userAgent,
                      {{{"iPhone", "iPad", "iPod"}, "iOS"},
                       {{"Android"}, "Android"},
                       {{"Windows"}, "Windows"},
                       {{"CrOS"}, "ChromeOS"},
                       {{"Mac OS X", "Macintosh"}, "macOS"},
                       {{"Linux"}, "Linux"}},
                      Qt::CaseInsensitive);
}

std::optional<QString> deviceBrowser(const QString& userAgent)
{
    // Edge and Opera user agents also carry "Chrome/", and Chrome's carries "Safari/". The order
    // therefore runs from most to least specific.
    return firstMatch(userAgent,
                      {{{"Edg/", "Edge/", "EdgA/", "EdgiOS/"}, "Edge"},
                       {{"OPR/", "Opera"}, "Opera"},
                       {{"Firefox/", "FxiOS/"}, "Firefox"},
                       {{"Chrome/", "CriOS/"}, "Chrome"},
                       {{"Safari/"}, "Safari"}},
                      Qt::CaseSensitive);
}

QString deviceText(const std::optional<QString>& userAgent, const QString& client)
{
    const QString agent = userAgent.value_or(QString());
    const std::optional<QString> system = deviceSystem(agent);
    std::optional<QString> app;
    // The desktop client is named as the app whatever its agent says. A non-empty agent with no
    // known browser still counts as a generic browser.
    if (client == QStringLiteral("desktop"))
        app = i18n::text(QStringLiteral("device.app"));
    else if (const std::optional<QString> browser = deviceBrowser(agent))
        app = browser;
    else if (userAgent && !userAgent->isEmpty())
        app = i18n::text(QStringLiteral("device.browser"));
    // For example, the client "web" with an agent containing "Firefox/" and "Windows" gives the
    // "device.on" template with Firefox and Windows. With no agent and a non-desktop client, the
    // result is "device.unknown".
    if (app && system)
        return i18n::text(QStringLiteral("device.on"), {{"app", *app}, {"os", *system}});
    if (app)
        return *app;
    if (system)
        return *system;
    return i18n::text(QStringLiteral("device.unknown"));
}

QString renewalsText(int refreshCount)
{
    // Zero and negative counts both read as not renewed yet.
    if (refreshCount <= 0)
        return i18n::text(QStringLiteral("sessions.notYet"));
    if (refreshCount == 1)
        return i18n::text(QStringLiteral("sessions.once"));
    return i18n::text(QStringLiteral("sessions.times"), {{"n", refreshCount}});
}

} // namespace talvo::account
