/*
 * Reads, writes and edits the user's forward-line preferences. Stored JSON is normalized field by
 * field into ForwardPrefs, and forwardPrefsToJson writes the same shape back. The edit functions
 * return a changed copy instead of mutating. chosenLeads filters stored leads through the code's
 * offered ladder, which ties stored values to the current ForwardSpec.
 */
#include "ui/indicators/ForwardPrefs.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace talvo::indicators {

namespace {

// Stored leads above this bound are dropped as malformed.
constexpr int kMaxStoredLead = 1000;
const QList<int> kDefaultLeads = {1, 2, 3, 4, 5};

QList<int> storedLeads(const QJsonValue& leads)
{
    QList<int> kept;
    if (!leads.isArray())
        return kept;
    for (const QJsonValue& lead : leads.toArray()) {
        if (!lead.isDouble())
            continue;
        const double value = lead.toDouble();
        // Only whole numbers from 0 to 1000 survive; 2.5, −1 and non-numbers are silently skipped.
        if (std::floor(value) == value && value >= 0 && value <= kMaxStoredLead)
            kept.append(static_cast<int>(value));
    }
    return kept;
}

QList<int> sortedDistinct(QList<int> leads)
{
    std::sort(leads.begin(), leads.end());
    leads.erase(std::unique(leads.begin(), leads.end()), leads.end());
    return leads;
}

} // namespace

ForwardAccess forwardAccess(bool forwardGranted, bool forwardAnalysisGranted)
{
    return {forwardGranted, forwardGranted && forwardAnalysisGranted};
}

ForwardPrefs normalizeForwardPrefs(const QJsonValue& stored)
{
    ForwardPrefs prefs;
    if (!stored.isObject())
        return prefs;
    const QJsonObject object = stored.toObject();
    // A missing or non-boolean "on" keeps the default, off.
    if (const QJsonValue on = object.value(QLatin1String("on")); on.isBool())
        prefs.on = on.toBool();
    const QJsonValue at = object.value(QLatin1String("at"));
    // Any value other than the exact string "forecast" falls back to Target.
    prefs.at = at.isString() && at.toString() == QLatin1String("forecast") ? DrawAt::Forecast : DrawAt::Target;
    // A missing or non-object "codes" reads as an empty object, so no code entries are kept.
    const QJsonObject codes = object.value(QLatin1String("codes")).toObject();
    for (auto it = codes.begin(); it != codes.end(); ++it) {
        if (!it.value().isObject())
            continue;
        const QJsonObject entry = it.value().toObject();
        const QJsonValue on = entry.value(QLatin1String("on"));
        // A code's switch is on only when it is stored as boolean true.
        prefs.codes.insert(it.key(), {on.isBool() && on.toBool(), storedLeads(entry.value(QLatin1String("leads")))});
    }
    return prefs;
}

QJsonObject forwardPrefsToJson(const ForwardPrefs& prefs)
{
    QJsonObject codes;
    for (auto it = prefs.codes.begin(); it != prefs.codes.end(); ++it) {
        QJsonArray leads;
        for (int k : it.value().leads)
            leads.append(k);
        codes.insert(it.key(), QJsonObject{{QStringLiteral("on"), it.value().on}, {QStringLiteral("leads"), leads}});
    }
    return {
        {QStringLiteral("on"), prefs.on}, {QStringLiteral("at"), drawAtId(prefs.at)}, {QStringLiteral("codes"), codes}};
}

QList<int> chosenLeads(const ForwardPrefs& prefs, const QString& code, const ForwardSpec& codeSpec)
{
    const auto entry = prefs.codes.constFind(code);
    // The 1…5 default applies only without an entry; an entry with an empty list stays empty.
    const QList<int> leads = entry == prefs.codes.constEnd() ? kDefaultLeads : entry->leads;
    QList<int> chosen;
    // The offered ladder decides order and membership: for DEMA-3a, a stored 12 falls out because
    // the ladder steps 10, 16, 22.
    for (int k : offeredLeads(codeSpec)) {
        if (leads.contains(k))
            chosen.append(k);
    }
    return chosen;
}

bool codeForwardOn(const ForwardPrefs& prefs, const QString& code)
{
    return prefs.on && prefs.codes.value(code).on;
}

ForwardPrefs toggleCodeForward(const ForwardPrefs& prefs, const QString& code, const ForwardSpec& codeSpec)
{
    ForwardPrefs next = prefs;
    // The flip starts from the effective state. With the master off and the code on, the code
    // counts as off, so the toggle turns both on.
    const bool on = !codeForwardOn(prefs, code);
    // The stored leads are replaced by the filtered chosen ones, so leads no longer offered are
    // dropped.
    next.codes.insert(code, {on, chosenLeads(prefs, code, codeSpec)});
    if (on)
        next.on = true;
    return next;
}

ForwardPrefs setCodeLeads(const ForwardPrefs& prefs, const QString& code, const QList<int>& leads)
{
    ForwardPrefs next = prefs;
    const auto entry = prefs.codes.constFind(code);
    const bool on = entry == prefs.codes.constEnd() ? true : entry->on;
    next.codes.insert(code, {on, sortedDistinct(leads)});
    return next;
}

DrawAt effectiveDrawAt(const ForwardPrefs& prefs, const ForwardAccess& access)
{
    // Without analysis access, a stored forecast preference is still drawn at target.
    return access.analysis && prefs.at == DrawAt::Forecast ? DrawAt::Forecast : DrawAt::Target;
}

QString chipLabel(bool on, const ForwardSpec& codeSpec, const QList<int>& chosen, const TextOf& text)
{
    if (!on)
        return QStringLiteral("+k");
    if (chosen.isEmpty())
        return codeSpec.first == 0 ? QStringLiteral("+0") : text(QStringLiteral("fwd.noneChip"));
    // For example, {2, 5, 3} gives "+2…5", and {4} gives "+4".
    const auto [lowest, highest] = std::minmax_element(chosen.begin(), chosen.end());
    if (*lowest == *highest)
        return QLatin1Char('+') + QString::number(*lowest);
    return QLatin1Char('+') + QString::number(*lowest) + QStringLiteral("…") + QString::number(*highest);
}

} // namespace talvo::indicators
