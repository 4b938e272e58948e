#pragma once
// How asked leads are written in requests: runs of consecutive leads ("0-3.5.7-8"), and whether
// one set of leads covers another.

#include <QList>
#include <QString>

namespace talvo::indicators {

// The leads de-duplicated and ascending, a run a..b (b > a) as "a-b", runs joined by ".".
QString leadRuns(const QList<int>& leads);
// Whether `leads` contains each member of `wanted`.
bool leadsCover(const QList<int>& leads, const QList<int>& wanted);

} // namespace talvo::indicators
