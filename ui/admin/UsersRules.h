#pragma once
// The rules of the users section as pure functions: the list's query and its empty text, the
// status and limits cells, the limit texts of a profile, the manual subscription's plan labels
// and default plan, and the limits form: how a limit box is read (spaces, commas and underscores
// dropped, digits only, at most 2^53 - 1), how the form is filled from an override, and how it
// becomes the override request (or the first message that stops it).

#include "ui/admin/UsersRecords.h"
#include "ui/net/RequestOptions.h"

#include <QJsonObject>
#include <QString>

#include <array>
#include <optional>

namespace talvo::admin {

inline constexpr int kUsersPageSize = 50;
inline constexpr int kMaxNoteChars = 500;
// The largest whole number a JSON double keeps exactly.
inline constexpr qint64 kMaxLimitNumber = 9'007'199'254'740'991;
inline constexpr qint64 kSubscriptionDefaultMs = 31'536'000'000; // 365 days

// A user's path under /admin/users with the id URL-encoded, and `tail` ("/block", …) after it.
QString userPath(const QString& userId, const QString& tail = {});
// A path part (session id, key id, plan code) URL-encoded.
QString pathPart(const QString& part);

// A Stripe customer page the console opens: https with a host, nothing else.
bool isStripePageUrl(const QString& url);
// The export's file name, "talvo-export-{id}.json"; characters of the id that could leave the
// folder or upset a file system become "_".
QString exportFileName(const QString& userId);

struct UsersFilters final {
    QString search;  // as typed; trimmed in the query
    QString role;    // "", "user" or "admin"
    QString blocked; // "", "true" or "false"
    QString plan;
    QString sort = QStringLiteral("created_at");
    QString order = QStringLiteral("desc");
    bool anyFilter() const { return !role.isEmpty() || !blocked.isEmpty() || !plan.isEmpty(); }
};
// The query of one page: empty values left out, limit 50, the cursor after the first page.
net::Query usersQuery(const UsersFilters& filters, const std::optional<QString>& cursor);
// "No users match “{q}”", "No users match the filters" or "No users yet".
QString usersEmptyText(const UsersFilters& filters);

// The catalog key of a status badge and its tone ("good", "bad" or none).
QString statusKey(const QString& status);
QString statusTone(const QString& status);

enum class OverrideState { None, InEffect, Expired };
// The list's view: in effect when `until` is absent or later than now.
OverrideState listOverrideState(const std::optional<LimitsOverride>& override, qint64 nowMs);
// The limits cell's tooltip: the note and "until {time} UTC", joined with " · ".
QString overrideTooltip(const LimitsOverride& override);
// A subscription badge's text and tooltip.
QString subscriptionBadgeText(const UserSubscription& subscription);
QString subscriptionTooltip(const UserSubscription& subscription);

// "{rate} · {window} / 10 min · {day} / day", or "no API access" without a profile.
QString limitText(const std::optional<LimitProfile>& profile);

enum class LimitKey { PerSec, Burst, Window10m, Daily };
inline constexpr std::array<LimitKey, 4> kLimitKeys{LimitKey::PerSec, LimitKey::Burst, LimitKey::Window10m,
                                                    LimitKey::Daily};
enum class LimitSide { Web, Api };
inline constexpr std::array<LimitSide, 2> kLimitSides{LimitSide::Web, LimitSide::Api};

QString limitField(LimitKey key);    // "per_sec", …
QString limitLabelKey(LimitKey key); // "adminLimits.perSec", …
QString sideField(LimitSide side);   // "web" or "api"
QString sideLabelKey(LimitSide side);
// The two credit quotas may be "No limit"; the two rates must be at least 1.
bool isCreditKey(LimitKey key);
std::optional<qint64> profileValue(const LimitProfile& profile, LimitKey key);
// A plan cell: "—" without a profile, "unlimited" for null, else the localised number.
QString planCellText(const std::optional<LimitProfile>& profile, LimitKey key);

struct LimitNumber final {
    enum class Kind { Empty, Number, NotWhole, TooLarge };
    Kind kind = Kind::Empty;
    qint64 value = 0;
};
LimitNumber readLimitNumber(const QString& text);

struct LimitCell final {
    QString text;
    bool noLimit = false;
};
struct LimitsForm final {
    std::array<std::array<LimitCell, 4>, 2> cells{}; // [side][key]
    QString untilText;                               // as typed
    QString untilValue;                              // the field's UTC value (empty when empty or invalid)
    QString note;
    LimitCell& at(LimitSide side, LimitKey key)
    {
        return cells[static_cast<std::size_t>(side)][static_cast<std::size_t>(key)];
    }
    const LimitCell& at(LimitSide side, LimitKey key) const
    {
        return cells[static_cast<std::size_t>(side)][static_cast<std::size_t>(key)];
    }
};
// The form of an existing override: numbers as text, a null ticks "No limit" on the credit keys.
LimitsForm limitsFormFrom(const std::optional<LimitsOverride>& override);

struct LimitsRequest final {
    std::optional<QJsonObject> body;
    QString error;
};
// The PUT body, or the first local message in the order the dialog checks.
LimitsRequest limitsRequest(const LimitsForm& form, qint64 nowMs);

// "Name (hidden, add-on, contract)" as they apply.
QString subscriptionPlanLabel(const AdminPlan& plan);
// The first contract plan, else the first plan; none without plans.
std::optional<QString> defaultSubscriptionPlan(const QList<AdminPlan>& plans);

} // namespace talvo::admin
