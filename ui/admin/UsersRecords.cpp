/*
 * Turns the service's JSON answers for the users section into the plain records of UsersRecords.h.
 * The small readers at the top set the shape rules: textOf takes only strings, wholeOf takes only
 * finite numbers rounded to whole values, and idOf accepts either kind; anything else reads as
 * absent or empty. The public parsers build on these readers and on the parsers of the account,
 * developer and billing code. An empty customer id, next cursor or price id is turned into an
 * absent value.
 */
#include "ui/admin/UsersRecords.h"

#include <QJsonArray>

#include <cmath>

namespace talvo::admin {

namespace {

std::optional<QString> textOf(const QJsonValue& value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// Rounds to the nearest whole number, with halves going away from zero: 2.5 gives 3 and -2.5 gives
// -3. NaN, infinities and values that are not numbers give nullopt.
std::optional<qint64> wholeOf(const QJsonValue& value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return static_cast<qint64>(std::llround(value.toDouble()));
}

// An id the service may send as a number or a text.
QString idOf(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (const std::optional<qint64> number = wholeOf(value))
        return QString::number(*number);
    return {};
}

// Keeps the whole object as raw, so that the form can tell which keys were stored, and also reads
// until and note on their own. A non-object, including null, means there is no override.
std::optional<LimitsOverride> overrideFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    // A missing note reads as an empty string, and a missing or non-numeric until reads as no
    // expiry.
    return LimitsOverride{object, wholeOf(object.value("until")), object.value("note").toString()};
}

} // namespace

// A non-object, such as null, yields no profile; limitText shows a missing profile as the no-API
// text.
std::optional<LimitProfile> limitProfileFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    return LimitProfile{wholeOf(object.value("per_sec")), wholeOf(object.value("burst")),
                        wholeOf(object.value("window_10m_units")), wholeOf(object.value("daily_units"))};
}

UserRow userRowFromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    UserRow row;
    row.id = idOf(object.value("id"));
    // Keeps the raw JSON id so that requests can send it back in its original type.
    row.idValue = object.value("id");
    row.email = object.value("email").toString();
    row.role = object.value("role").toString();
    row.status = object.value("status").toString();
    row.locale = object.value("locale").toString();
    row.createdAtMs = wholeOf(object.value("created_at"));
    row.lastLoginAtMs = wholeOf(object.value("last_login_at"));
    // A missing subscriptions key gives an empty array, and so no subscriptions.
    for (const QJsonValue& each : object.value("subscriptions").toArray()) {
        const QJsonObject sub = each.toObject();
        row.subscriptions << UserSubscription{sub.value("plan").toString(), sub.value("status").toString(),
                                              sub.value("source").toString(), wholeOf(sub.value("current_period_end"))};
    }
    row.limitsOverride = overrideFromJson(object.value("limits_override"));
    row.stripeCustomerId = textOf(object.value("stripe_customer_id"));
    // An empty customer id is treated as none, so callers only have to check whether it is
    // present.
    if (row.stripeCustomerId && row.stripeCustomerId->isEmpty())
        row.stripeCustomerId.reset();
    row.stripeCustomerUrl = textOf(object.value("stripe_customer_url"));
    return row;
}

UsersPage usersPageFromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    UsersPage page;
    for (const QJsonValue& each : object.value("users").toArray())
        page.users << userRowFromJson(each);
    // When total is missing or not a number, it falls back to the number of users on this page.
    page.total = wholeOf(object.value("total")).value_or(page.users.size());
    page.nextCursor = textOf(object.value("next_cursor"));
    // An empty cursor counts as no next page.
    if (page.nextCursor && page.nextCursor->isEmpty())
        page.nextCursor.reset();
    return page;
}

UserDetail userDetailFromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    UserDetail detail;
    detail.user = userRowFromJson(object.value("user"));
    detail.authenticator = object.value("authenticator").toBool();
    const QJsonObject telegram = object.value("telegram").toObject();
    detail.telegram.status = textOf(telegram.value("status"));
    detail.telegram.linkedAtMs = wholeOf(telegram.value("linked_at"));
    for (const QJsonValue& each : telegram.value("channels").toArray()) {
        const QJsonObject channel = each.toObject();
        detail.telegram.channels << TelegramChannelRow{channel.value("channel").toString(),
                                                       channel.value("status").toString()};
    }
    // Missing levels in limits.effective read as empty objects, which leave both profiles absent.
    const QJsonObject effective = object.value("limits").toObject().value("effective").toObject();
    detail.effectiveWeb = limitProfileFromJson(effective.value("web"));
    detail.effectiveApi = limitProfileFromJson(effective.value("api"));
    detail.sessions = account::sessionRowsFromJson(object.value("sessions"));
    detail.apiKeys = developer::apiKeysFromJson(object.value("api_keys"));
    // detail.vesper is set only when the key holds an object; otherwise it stays absent.
    if (object.value("vesper").isObject()) {
        const QJsonObject vesper = object.value("vesper").toObject();
        const QJsonObject status = vesper.value("status").toObject();
        VesperAdminView view;
        view.state = status.value("state").toString();
        view.relinkBannedUntilMs = wholeOf(status.value("relink_banned_until"));
        // hasNotice records that the notice object exists, because noticeAtMs can be absent even
        // when a notice is present.
        if (status.value("notice").isObject()) {
            view.hasNotice = true;
            view.noticeAtMs = wholeOf(status.value("notice").toObject().value("at"));
        }
        for (const QJsonValue& each : vesper.value("links").toArray()) {
            const QJsonObject link = each.toObject();
            view.links << VesperLinkRow{link.value("address").toString(),    link.value("state").toString(),
                                        textOf(link.value("end_reason")),    wholeOf(link.value("verify_sig_id")),
                                        link.value("page_checked").toBool(), wholeOf(link.value("linked_at")),
                                        wholeOf(link.value("ended_at")),     wholeOf(link.value("last_checked_at"))};
        }
        detail.vesper = view;
    }
    return detail;
}

LimitsAnswer limitsAnswerFromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    LimitsAnswer answer;
    answer.limitsOverride = overrideFromJson(object.value("limits_override"));
    answer.overrideActive = object.value("override_active").toBool();
    const QJsonObject plan = object.value("plan").toObject();
    answer.planWeb = limitProfileFromJson(plan.value("web"));
    answer.planApi = limitProfileFromJson(plan.value("api"));
    const QJsonObject effective = object.value("effective").toObject();
    answer.effectiveWeb = limitProfileFromJson(effective.value("web"));
    answer.effectiveApi = limitProfileFromJson(effective.value("api"));
    return answer;
}

QList<AdminPlan> adminPlansFromJson(const QJsonValue& value)
{
    QList<AdminPlan> plans;
    for (const QJsonValue& each : value.toArray()) {
        // Each element is wrapped in a one-element array and parsed on its own. An element the
        // billing parser returns nothing for is skipped without losing the others, and the admin
        // fields are read from the same element.
        const QList<billing::PlanRecord> parsed = billing::plansFromJson(QJsonArray{each});
        if (parsed.isEmpty())
            continue;
        const QJsonObject object = each.toObject();
        // active defaults to true when the key is missing or not a boolean.
        AdminPlan plan{parsed.first(), object.value("active").toBool(true), textOf(object.value("stripe_price_id")),
                       textOf(object.value("stripe_price_year_id"))};
        // Empty price ids become absent, so that the table shows "none" for them.
        for (std::optional<QString>* id : {&plan.stripePriceId, &plan.stripePriceYearId})
            if (*id && (*id)->isEmpty())
                id->reset();
        plans << plan;
    }
    return plans;
}

} // namespace talvo::admin
