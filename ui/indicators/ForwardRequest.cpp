/*
 * Writes lead lists compactly for requests and checks whether one lead list covers another.
 */
#include "ui/indicators/ForwardRequest.h"

#include <QStringList>

#include <algorithm>

namespace talvo::indicators {

QString leadRuns(const QList<int>& leads)
{
    QList<int> sorted = leads;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QStringList runs;
    // Each pass extends a run while the next value is one more. {8, 0, 1, 2, 3, 5, 7, 3} becomes
    // "0-3.5.7-8"; an empty list gives an empty string.
    for (qsizetype i = 0; i < sorted.size();) {
        qsizetype end = i;
        while (end + 1 < sorted.size() && sorted.at(end + 1) == sorted.at(end) + 1)
            ++end;
        runs.append(end > i ? QString::number(sorted.at(i)) + QLatin1Char('-') + QString::number(sorted.at(end))
                            : QString::number(sorted.at(i)));
        i = end + 1;
    }
    return runs.join(QLatin1Char('.'));
}

bool leadsCover(const QList<int>& leads, const QList<int>& wanted)
{
    // An empty `wanted` is always covered.
    return std::all_of(wanted.begin(), wanted.end(), [&](int k) { return leads.contains(k); });
}

} // namespace talvo::indicators
