/*
 * Keeps the administrators' per-user state in hash maps keyed by user id (block flags, limit
 * overrides, customer ids and manual grants), plus plan prices keyed by plan code. It also holds
 * the pure rules of the users endpoints. The route code changes this state through the setters and
 * reads it back when it builds user JSON; the static functions take all their input as arguments
 * and touch no state. A limit override passes through overrideProblem, then overrideOf for
 * storage, and effectiveProfile merges it over a plan profile while overrideActive holds.
 */
#include "devservice/AdminUserModel.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace talvo::devservice {

namespace {

// The only keys a web or api profile may hold. overrideProblem refuses any other key.
const QStringList kLimitKeys{QStringLiteral("per_sec"), QStringLiteral("burst"), QStringLiteral("window_10m_units"),
                             QStringLiteral("daily_units")};

// Credit keys may be zero or null, while the rate keys must be at least 1.
bool isCreditKey(const QString& key)
{
    return key == u"window_10m_units" || key == u"daily_units";
}

// Whole means a JSON number that is finite, has no fraction and lies between 0 and
// kMaxLimitNumber. A numeric string such as "5" is not whole.
bool isWhole(const QJsonValue& value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return std::isfinite(number) && std::floor(number) == number && number >= 0 &&
           number <= static_cast<double>(AdminUserModel::kMaxLimitNumber);
}

} // namespace

void AdminUserModel::setBlocked(int userId, bool blocked)
{
    // Presence in the hash is the flag. The stored value is never read, and unblocking removes the
    // entry.
    if (blocked)
        m_blocked.insert(userId, true);
    else
        m_blocked.remove(userId);
}

std::optional<QJsonObject> AdminUserModel::limitsOverride(int userId) const
{
    const auto found = m_overrides.constFind(userId);
    return found == m_overrides.cend() ? std::nullopt : std::optional<QJsonObject>(*found);
}

void AdminUserModel::setLimitsOverride(int userId, const QJsonObject& override)
{
    m_overrides.insert(userId, override);
}

bool AdminUserModel::removeLimitsOverride(int userId)
{
    // True only when an override existed, which lets the delete route skip auditing a no-op.
    return m_overrides.remove(userId) > 0;
}

std::optional<QString> AdminUserModel::stripeCustomer(int userId) const
{
    const auto found = m_customers.constFind(userId);
    return found == m_customers.cend() ? std::nullopt : std::optional<QString>(*found);
}

QString AdminUserModel::createStripeCustomer(int userId)
{
    // The counter is shared by all users and only grows, so ids do not repeat within a run. The
    // first id is cus_dev000001, padded to six digits.
    const QString id = QStringLiteral("cus_dev%1").arg(m_nextCustomer++, 6, 10, QLatin1Char('0'));
    m_customers.insert(userId, id);
    return id;
}

QString AdminUserModel::stripeCustomerUrl(const QString& customerId)
{
    return QStringLiteral("https://dashboard.stripe.com/test/customers/") + customerId;
}

const std::vector<ManualSubscription>& AdminUserModel::manualSubscriptions(int userId) const
{
    // A static empty list lets unknown users get a reference without an entry being inserted into
    // the map.
    static const std::vector<ManualSubscription> none;
    const auto found = m_manual.constFind(userId);
    return found == m_manual.cend() ? none : *found;
}

void AdminUserModel::grant(int userId, ManualSubscription subscription)
{
    // operator[] creates the list on the first grant. A grant with the same plan code replaces the
    // older one, so each code appears at most once per user.
    std::vector<ManualSubscription>& list = m_manual[userId];
    std::erase_if(list, [&](const ManualSubscription& each) { return each.planCode == subscription.planCode; });
    list.push_back(std::move(subscription));
}

PlanPrices AdminUserModel::prices(const QString& planCode) const
{
    return m_prices.value(planCode);
}

void AdminUserModel::setPrices(const QString& planCode, PlanPrices prices)
{
    m_prices.insert(planCode, std::move(prices));
}

QString AdminUserModel::cursorFor(int offset)
{
    // The cursor is the text "u:" followed by the offset, encoded as base64url. offsetOf reverses
    // it.
    return QString::fromLatin1(QByteArray("u:" + QByteArray::number(offset)).toBase64(QByteArray::Base64UrlEncoding));
}

std::optional<int> AdminUserModel::offsetOf(const QString& cursor)
{
    const QByteArray raw = QByteArray::fromBase64(cursor.toLatin1(), QByteArray::Base64UrlEncoding);
    // Anything that does not decode to the "u:" prefix followed by a non-negative integer is
    // refused.
    if (!raw.startsWith("u:"))
        return std::nullopt;
    bool ok = false;
    const int offset = raw.mid(2).toInt(&ok);
    return ok && offset >= 0 ? std::optional<int>(offset) : std::nullopt;
}

UsersPageResult AdminUserModel::page(std::vector<UserListEntry> entries, const UsersQuery& query)
{
    std::erase_if(entries, [&query](const UserListEntry& entry) {
        // q matches a case-insensitive substring of the e-mail or the exact decimal id, so q "12"
        // also keeps every address that contains "12".
        if (!query.q.isEmpty() && !entry.email.contains(query.q, Qt::CaseInsensitive) &&
            QString::number(entry.id) != query.q)
            return true;
        if (!query.role.isEmpty() && entry.role != query.role)
            return true;
        if (query.blocked && (entry.status == u"blocked") != *query.blocked)
            return true;
        // The plan filter matches a whole plan code in the list, ignoring case, not a substring of
        // one.
        return !query.plan.isEmpty() && !entry.planCodes.contains(query.plan, Qt::CaseInsensitive);
    });
    const bool byLogin = query.sort == u"last_login_at";
    const bool ascending = query.order == u"asc";
    std::stable_sort(entries.begin(), entries.end(), [&](const UserListEntry& a, const UserListEntry& b) {
        // A user who never signed in sorts as -1, so last when descending and first when
        // ascending.
        const qint64 left = byLogin ? a.lastLoginAtMs.value_or(-1) : a.createdAtMs;
        const qint64 right = byLogin ? b.lastLoginAtMs.value_or(-1) : b.createdAtMs;
        if (left != right)
            return ascending ? left < right : left > right;
        // Equal keys fall back to the id in the same direction, so the order is total and pages of
        // unchanged data do not shift.
        return ascending ? a.id < b.id : a.id > b.id;
    });
    UsersPageResult result;
    result.total = static_cast<int>(entries.size());
    // Example: with 120 matches, offset 100 and limit 50, end is 120, rows 100 to 119 are returned
    // and there is no cursor. With offset 0, end is 50 and the cursor points at 50. An offset past
    // the total gives an empty page.
    const int end = std::min(result.total, query.offset + query.limit);
    for (int i = query.offset; i < end; ++i)
        result.users.append(entries[static_cast<std::size_t>(i)].json);
    if (end < result.total)
        result.nextCursor = cursorFor(end);
    return result;
}

QString AdminUserModel::overrideProblem(const QJsonObject& request, qint64 nowMs)
{
    // Returns the first problem found, so each message names a single field.
    for (auto it = request.begin(); it != request.end(); ++it) {
        const QString& name = it.key();
        if (name == u"web" || name == u"api") {
            if (!it->isObject())
                return name + QStringLiteral(" must be an object");
            const QJsonObject profile = it->toObject();
            for (auto key = profile.begin(); key != profile.end(); ++key) {
                if (!kLimitKeys.contains(key.key()))
                    return QStringLiteral("unknown limit ") + key.key();
                // Null is allowed only for the credit keys. A null per_sec fails the whole-number
                // check.
                if (key->isNull() && isCreditKey(key.key()))
                    continue;
                if (!isWhole(*key))
                    return key.key() + QStringLiteral(" must be a whole number");
                if (!isCreditKey(key.key()) && key->toDouble() < 1)
                    return key.key() + QStringLiteral(" must be at least 1");
            }
        } else if (name == u"until") {
            if (!it->isDouble() || it->toDouble() <= static_cast<double>(nowMs))
                return QStringLiteral("until must be in the future");
        } else if (name == u"note") {
            if (!it->isString() || it->toString().trimmed().size() > kMaxNoteChars)
                return QStringLiteral("note is text of at most 500 characters");
        } else {
            return QStringLiteral("unknown field ") + name;
        }
    }
    // All fields may be valid yet set nothing, as in {"note":"x"} or {"web":{}}, and such a
    // request is refused here.
    if (request.value("web").toObject().isEmpty() && request.value("api").toObject().isEmpty())
        return QStringLiteral("set at least one limit");
    return {};
}

QJsonObject AdminUserModel::overrideOf(const QJsonObject& request)
{
    QJsonObject kept;
    // Empty profiles are dropped, so {"web":{},"api":{"burst":3}} keeps only api.
    for (const char* side : {"web", "api"})
        if (!request.value(QLatin1String(side)).toObject().isEmpty())
            kept.insert(QLatin1String(side), request.value(QLatin1String(side)));
    if (request.contains("until"))
        kept.insert("until", request.value("until"));
    const QString note = request.value("note").toString().trimmed();
    if (!note.isEmpty())
        kept.insert("note", note);
    return kept;
}

QJsonValue AdminUserModel::effectiveProfile(const QJsonValue& planProfile, const QJsonValue& overrideProfile)
{
    // Without a plan profile a side has no limits at all, even when the override sets keys for it.
    if (!planProfile.isObject())
        return QJsonValue::Null;
    QJsonObject effective = planProfile.toObject();
    const QJsonObject override = overrideProfile.toObject();
    // Override keys replace the plan's: plan {"per_sec":5,"burst":10} with override {"burst":20}
    // gives {"per_sec":5,"burst":20}. A null credit key in the override replaces the plan value
    // with null.
    for (auto it = override.begin(); it != override.end(); ++it)
        effective.insert(it.key(), *it);
    return effective;
}

bool AdminUserModel::overrideActive(const QJsonObject& override, qint64 nowMs)
{
    // An override without until never expires.
    return !override.contains("until") || override.value("until").toDouble() > static_cast<double>(nowMs);
}

} // namespace talvo::devservice
