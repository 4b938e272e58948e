#pragma once
// Labels of the chart's time axis: a tick's weight gives its level, the level its label.

#include <QString>
#include <QTimeZone>

namespace talvo::i18n {

// Weight 70 or more → 0 (year), 60 or more → 1 (year and month), 50 or more → 2 (month and day), else 3.
int timeAxisTickLevel(int weight);

// The label of a level: 0 "YYYY", 1 "YYYY-MM", 2 "MM-DD", 4 "HH:mm:ss", any other "HH:mm".
QString timeAxisLevelLabel(qint64 atMs, int level, const QTimeZone& zone);

// A tick's label: "HH:mm" at level 3; at a higher level its level's label when the tick falls at
// 00:00 in the zone, else "MM-DD HH:mm".
QString timeAxisTickLabel(qint64 atMs, int weight, const QTimeZone& zone);

} // namespace talvo::i18n
