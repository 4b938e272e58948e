/*
 * Writes forward-line wants as text: the request parameter, the signatures that give equal
 * requests equal keys, and the chart store key.
 */
#include "ui/market/ForwardSyntax.h"

#include <QStringList>

#include <algorithm>

namespace talvo::market {

QString chartStoreKey(const QString& canonical, TimeFrame tf)
{
    return canonical + u'|' + timeFrameText(tf);
}

QString leadsText(std::vector<int> leads)
{
    std::sort(leads.begin(), leads.end());
    // Works on a sorted, deduplicated copy, so {4,2,3,3,9} gives "2-4.9" and an empty list gives
    // "".
    leads.erase(std::unique(leads.begin(), leads.end()), leads.end());
    QStringList runs;
    for (size_t i = 0; i < leads.size();) {
        size_t end = i;
        // Extends the run while the next lead is exactly one more.
        while (end + 1 < leads.size() && leads[end + 1] == leads[end] + 1)
            ++end;
        runs << (end > i ? QStringLiteral("%1-%2").arg(leads[i]).arg(leads[end]) : QString::number(leads[i]));
        i = end + 1;
    }
    return runs.join(u'.');
}

QString forwardParameter(const ForwardWants& wants)
{
    QStringList parts;
    for (const auto& [code, want] : wants) {
        if (!want.leads.empty())
            parts << code + u':' + leadsText(want.leads);
    }
    return parts.join(u',');
}

bool wantsForecast(const ForwardWants& wants)
{
    return std::any_of(wants.begin(), wants.end(), [](const auto& entry) {
        return !entry.second.leads.empty() && entry.second.at == ForwardAt::Forecast;
    });
}

QString forwardSignature(const ForwardWant& want)
{
    if (want.leads.empty())
        return {};
    // Wants with the same leads at different `at` differ only in this letter.
    return (want.at == ForwardAt::Forecast ? QStringLiteral("A") : QStringLiteral("B")) + leadsText(want.leads);
}

QString forwardSetSignature(const ForwardWants& wants)
{
    QStringList parts;
    for (const auto& [code, want] : wants) {
        if (!want.leads.empty())
            parts << code + u'=' + forwardSignature(want);
    }
    return parts.join(u';');
}

} // namespace talvo::market
