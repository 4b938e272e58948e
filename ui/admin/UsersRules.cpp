/*
 * Holds the users section's pure rules: building paths and queries, display texts for statuses,
 * overrides, subscriptions and limit profiles, parsing and checking the limits form, and the plan
 * choice of the subscription dialog. The limits rules make one round trip. limitsFormFrom fills a
 * LimitsForm from the raw keys of a stored override, the dialog edits it, and limitsRequest checks
 * it and builds the body or an error text. LimitSide and LimitKey map to the service's JSON names
 * through sideField and limitField, and to catalog keys through sideLabelKey and limitLabelKey.
 */
#include "ui/admin/UsersRules.h"

#include "ui/admin/AdminFormat.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/Numbers.h"

#include <QStringList>
#include <QUrl>

namespace talvo::admin {

namespace {

const QString kSeparator = QStringLiteral(" · ");

// Formats with zero decimals in the local number style.
QString numberText(qint64 value)
{
    return i18n::localNumber(static_cast<double>(value), 0);
}

// An absent credit value means no quota, so it shows the unlimited text.
QString creditText(const std::optional<qint64>& value)
{
    return value ? numberText(*value) : i18n::text(QStringLiteral("adminLimits.unlimited"));
}

// Fills an error template with the side's label and the limit's label in lower case, so one
// template serves all eight cells.
QString errorFor(const QString& key, LimitSide side, LimitKey limit)
{
    return i18n::text(
        key, {{"profile", i18n::text(sideLabelKey(side))}, {"label", i18n::text(limitLabelKey(limit)).toLower()}});
}

} // namespace

// Percent-encodes every character outside the unreserved URL set, '/' included, so that 'a/b c'
// becomes 'a%2Fb%20c' and stays one path segment.
QString pathPart(const QString& part)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(part));
}

QString userPath(const QString& userId, const QString& tail)
{
    return QStringLiteral("/admin/users/") + pathPart(userId) + tail;
}

bool isStripePageUrl(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && parsed.scheme() == u"https" && !parsed.host().isEmpty() && parsed.userInfo().isEmpty();
}

// Every character other than ASCII letters, ASCII digits, '-' and '_' becomes '_'. For example,
// the id "a.b/ü" gives "talvo-export-a_b__.json".
QString exportFileName(const QString& userId)
{
    QString safe = userId;
    for (QChar& c : safe)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'_')
            c = u'_';
    return QStringLiteral("talvo-export-") + safe + QStringLiteral(".json");
}

// Empty filter values are left out; limit is always sent, and cursor only when it is given and not
// empty.
net::Query usersQuery(const UsersFilters& filters, const std::optional<QString>& cursor)
{
    net::Query query;
    const auto add = [&query](const char* name, const QString& value) {
        if (!value.isEmpty())
            query.append({QString::fromLatin1(name), value});
    };
    add("q", filters.search.trimmed());
    add("role", filters.role);
    add("blocked", filters.blocked);
    add("plan", filters.plan);
    add("sort", filters.sort);
    add("order", filters.order);
    query.append({QStringLiteral("limit"), kUsersPageSize});
    if (cursor)
        add("cursor", *cursor);
    return query;
}

// Order of precedence: a search text first, then any other filter, then the plain empty text.
QString usersEmptyText(const UsersFilters& filters)
{
    const QString search = filters.search.trimmed();
    if (!search.isEmpty())
        return i18n::text(QStringLiteral("adminUsers.emptyQuery"), {{"q", search}});
    if (filters.anyFilter())
        return i18n::text(QStringLiteral("adminUsers.emptyFilters"));
    return i18n::text(QStringLiteral("adminUsers.empty"));
}

QString statusKey(const QString& status)
{
    return QStringLiteral("adminUsers.status.") + status;
}

QString statusTone(const QString& status)
{
    if (status == u"active")
        return QStringLiteral("good");
    if (status == kStatusBlocked)
        return QStringLiteral("bad");
    return {};
}

// An override with no until never expires; an until exactly equal to now already counts as
// expired.
OverrideState listOverrideState(const std::optional<LimitsOverride>& override, qint64 nowMs)
{
    if (!override)
        return OverrideState::None;
    return !override->untilMs || *override->untilMs > nowMs ? OverrideState::InEffect : OverrideState::Expired;
}

// Joins the trimmed note and the until time with the separator; an override with neither gives an
// empty string.
QString overrideTooltip(const LimitsOverride& override)
{
    QStringList parts;
    if (!override.note.trimmed().isEmpty())
        parts << override.note.trimmed();
    if (override.untilMs)
        parts << i18n::text(QStringLiteral("adminUsers.limitsUntil"), {{"time", timeText(override.untilMs)}});
    return parts.join(kSeparator);
}

QString subscriptionBadgeText(const UserSubscription& subscription)
{
    if (subscription.source == u"manual")
        return subscription.plan + kSeparator + i18n::text(QStringLiteral("adminUsers.manual"));
    return subscription.plan;
}

QString subscriptionTooltip(const UserSubscription& subscription)
{
    return i18n::text(QStringLiteral("adminUsers.subTitle"), {{"status", subscription.status},
                                                              {"source", subscription.source},
                                                              {"end", timeText(subscription.currentPeriodEndMs)}});
}

// A missing profile reads as no API access. Burst is added only when it is present and differs
// from perSec: perSec 5 with burst 20 shows both numbers, while perSec 5 with burst 5 shows only
// the rate. A missing perSec shows the dash, and missing credit quotas show the unlimited text.
QString limitText(const std::optional<LimitProfile>& profile)
{
    if (!profile)
        return i18n::text(QStringLiteral("adminLimits.noApi"));
    QString rate = profile->perSec
                       ? i18n::text(QStringLiteral("adminLimits.rate"), {{"n", numberText(*profile->perSec)}})
                       : kDash.toString();
    if (profile->burst && profile->burst != profile->perSec)
        rate = i18n::text(QStringLiteral("adminLimits.rateBurst"),
                          {{"rate", rate}, {"burst", numberText(*profile->burst)}});
    return i18n::text(
        QStringLiteral("adminLimits.describe"),
        {{"rate", rate}, {"window", creditText(profile->window10mUnits)}, {"day", creditText(profile->dailyUnits)}});
}

// The switch covers every LimitKey; the empty fallback only applies to values outside the enum.
QString limitField(LimitKey key)
{
    switch (key) {
    case LimitKey::PerSec: return QStringLiteral("per_sec");
    case LimitKey::Burst: return QStringLiteral("burst");
    case LimitKey::Window10m: return QStringLiteral("window_10m_units");
    case LimitKey::Daily: return QStringLiteral("daily_units");
    }
    return {};
}

QString limitLabelKey(LimitKey key)
{
    switch (key) {
    case LimitKey::PerSec: return QStringLiteral("adminLimits.perSec");
    case LimitKey::Burst: return QStringLiteral("adminLimits.burst");
    case LimitKey::Window10m: return QStringLiteral("adminLimits.window");
    case LimitKey::Daily: return QStringLiteral("adminLimits.daily");
    }
    return {};
}

QString sideField(LimitSide side)
{
    return side == LimitSide::Web ? QStringLiteral("web") : QStringLiteral("api");
}

QString sideLabelKey(LimitSide side)
{
    return side == LimitSide::Web ? QStringLiteral("adminLimits.web") : QStringLiteral("adminLimits.api");
}

bool isCreditKey(LimitKey key)
{
    return key == LimitKey::Window10m || key == LimitKey::Daily;
}

std::optional<qint64> profileValue(const LimitProfile& profile, LimitKey key)
{
    switch (key) {
    case LimitKey::PerSec: return profile.perSec;
    case LimitKey::Burst: return profile.burst;
    case LimitKey::Window10m: return profile.window10mUnits;
    case LimitKey::Daily: return profile.dailyUnits;
    }
    return std::nullopt;
}

// A missing profile shows the dash. creditText is used for every key here, so a missing rate value
// also shows the unlimited text.
QString planCellText(const std::optional<LimitProfile>& profile, LimitKey key)
{
    if (!profile)
        return kDash.toString();
    return creditText(profileValue(*profile, key));
}

// Removes spaces, commas and underscores used as digit separators, then accepts only ASCII digits.
// For example, "1,000" gives 1000, "" or ",," gives Empty, "-5" or "1.5" gives NotWhole, and
// anything above kMaxLimitNumber or beyond the range of qulonglong gives TooLarge.
LimitNumber readLimitNumber(const QString& text)
{
    QString digits = text.trimmed();
    digits.remove(u' ').remove(u',').remove(u'_');
    if (digits.isEmpty())
        return {};
    for (const QChar c : std::as_const(digits))
        if (c < u'0' || c > u'9')
            return LimitNumber{LimitNumber::Kind::NotWhole, 0};
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok);
    if (!ok || value > static_cast<qulonglong>(kMaxLimitNumber))
        return LimitNumber{LimitNumber::Kind::TooLarge, 0};
    return LimitNumber{LimitNumber::Kind::Number, static_cast<qint64>(value)};
}

// Only keys the override stores are set. A number becomes its text, truncated toward zero; a null
// on a credit key ticks No limit; any other value leaves the cell blank. With no override, the
// whole form stays blank.
LimitsForm limitsFormFrom(const std::optional<LimitsOverride>& override)
{
    LimitsForm form;
    if (!override)
        return form;
    for (const LimitSide side : kLimitSides) {
        const QJsonObject profile = override->raw.value(sideField(side)).toObject();
        for (const LimitKey key : kLimitKeys) {
            const QString field = limitField(key);
            if (!profile.contains(field))
                continue;
            const QJsonValue value = profile.value(field);
            LimitCell& cell = form.at(side, key);
            if (value.isDouble())
                cell.text = QString::number(static_cast<qint64>(value.toDouble()));
            else if (value.isNull() && isCreditKey(key))
                cell.noLimit = true;
        }
    }
    // untilText mirrors untilValue, because limitsRequest decides from untilText whether an end
    // was given.
    if (override->untilMs)
        form.untilValue = form.untilText = utcValueOf(*override->untilMs);
    form.note = override->note;
    return form;
}

// Returns either a JSON body or an error text. It checks until first, then each side and key in
// the order of kLimitSides and kLimitKeys, and stops at the first bad cell.
LimitsRequest limitsRequest(const LimitsForm& form, qint64 nowMs)
{
    QJsonObject body;
    std::optional<qint64> untilMs;
    // A blank until means no expiry. A filled one must parse and lie strictly after nowMs.
    if (!form.untilText.trimmed().isEmpty()) {
        untilMs = utcValueToMs(form.untilValue);
        if (!untilMs || *untilMs <= nowMs)
            return {std::nullopt, i18n::text(QStringLiteral("adminCommon.endFuture"))};
    }
    for (const LimitSide side : kLimitSides) {
        QJsonObject profile;
        for (const LimitKey key : kLimitKeys) {
            const LimitCell& cell = form.at(side, key);
            // No limit takes priority over any typed number, but only on credit keys; on rate keys
            // it is ignored and the text is read.
            if (cell.noLimit && isCreditKey(key)) {
                profile.insert(limitField(key), QJsonValue::Null);
                continue;
            }
            const LimitNumber number = readLimitNumber(cell.text);
            switch (number.kind) {
            case LimitNumber::Kind::Empty: continue;
            case LimitNumber::Kind::NotWhole:
                return {std::nullopt, errorFor(QStringLiteral("adminLimits.errWhole"), side, key)};
            case LimitNumber::Kind::TooLarge:
                return {std::nullopt, errorFor(QStringLiteral("adminLimits.errMax"), side, key)};
            case LimitNumber::Kind::Number: break;
            }
            // Rates must be at least 1, while credits may be 0. For example, a per-second "0"
            // fails with errMin, and a daily "0" is sent as 0.
            if (!isCreditKey(key) && number.value < 1)
                return {std::nullopt, errorFor(QStringLiteral("adminLimits.errMin"), side, key)};
            profile.insert(limitField(key), static_cast<double>(number.value));
        }
        // A side with no value set is left out of the body entirely.
        if (!profile.isEmpty())
            body.insert(sideField(side), profile);
    }
    // A form with no value on either side is refused, even when until or note is set.
    if (body.isEmpty())
        return {std::nullopt, i18n::text(QStringLiteral("adminLimits.errNone"))};
    if (untilMs)
        body.insert("until", static_cast<double>(*untilMs));
    // The note is trimmed, cut to kMaxNoteChars and left out when blank.
    const QString note = form.note.trimmed().left(kMaxNoteChars);
    if (!note.isEmpty())
        body.insert("note", note);
    return {body, {}};
}

// Marks appear in the order hidden, add-on, contract, for example "Name (hidden, contract)"; a
// plan with no marks shows only its name.
QString subscriptionPlanLabel(const AdminPlan& plan)
{
    QStringList marks;
    if (!plan.active)
        marks << i18n::text(QStringLiteral("adminPlans.hidden"));
    if (plan.plan.isAddon())
        marks << i18n::text(QStringLiteral("adminPlans.addon"));
    if (plan.plan.isContract())
        marks << i18n::text(QStringLiteral("adminPlans.contract"));
    if (marks.isEmpty())
        return plan.plan.name;
    return plan.plan.name + QStringLiteral(" (") + marks.join(QStringLiteral(", ")) + u')';
}

// Picks the first contract plan in list order, else the first plan. An empty list gives nullopt.
std::optional<QString> defaultSubscriptionPlan(const QList<AdminPlan>& plans)
{
    for (const AdminPlan& plan : plans)
        if (plan.plan.isContract())
            return plan.plan.code;
    if (plans.isEmpty())
        return std::nullopt;
    return plans.first().plan.code;
}

} // namespace talvo::admin
