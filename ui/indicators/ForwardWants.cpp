/*
 * Turns forward preferences and plan access into the per-code wants sent to the market store.
 * userForwardWants applies the master switch, visibility and each code's own switch, then hands
 * the codes to forwardWants. forwardWants attaches the effective draw-at and the leads to ask.
 */
#include "ui/indicators/ForwardWants.h"

#include "ui/indicators/ForwardLeads.h"

#include <algorithm>

namespace talvo::indicators {

market::ForwardWants forwardWants(const ForwardPrefs& prefs, const ForwardAccess& access, const QStringList& codes)
{
    market::ForwardWants wants;
    // Without line access, nothing is asked, whatever the preferences say.
    if (!access.lines)
        return wants;
    const DrawAt at = effectiveDrawAt(prefs, access);
    for (const QString& code : codes) {
        // Codes outside the forward table are skipped.
        const auto codeSpec = forwardSpec(code);
        if (!codeSpec)
            continue;
        const QList<int> leads = leadsToAsk(*codeSpec, chosenLeads(prefs, code, *codeSpec));
        // For codes whose first lead is 0, lead 0 is always asked, so those codes are never left
        // out here.
        if (!leads.isEmpty())
            wants[code] = market::ForwardWant{at, std::vector<int>(leads.begin(), leads.end())};
    }
    return wants;
}

bool isForecastItem(const ChartIndicator& item, const QSet<QString>& visibleCodes)
{
    return visibleCodes.contains(item.code) && item.predicts && !item.signalOnly && forwardSpec(item.code).has_value();
}

market::ForwardWants userForwardWants(const ForwardPrefs& prefs, const ForwardAccess& access,
                                      const QList<ChartIndicator>& indicators, const QSet<QString>& visibleCodes)
{
    if (!prefs.on)
        return {};
    QStringList codes;
    for (const ChartIndicator& item : indicators) {
        // A code without an entry reads as switched off, so only codes switched on explicitly are
        // asked.
        if (isForecastItem(item, visibleCodes) && prefs.codes.value(item.code).on)
            codes.append(item.code);
    }
    return forwardWants(prefs, access, codes);
}

bool leadsCover(const std::vector<int>& leads, const std::vector<int>& wanted)
{
    // An empty `wanted` is always covered; `leads` need not be sorted.
    return std::all_of(wanted.begin(), wanted.end(),
                       [&](int k) { return std::find(leads.begin(), leads.end(), k) != leads.end(); });
}

} // namespace talvo::indicators
