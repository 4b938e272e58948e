#pragma once
// A user's chart settings for one time frame (or one instrument in it): which indicators depart
// from their default visibility, the prediction, display and heatmap switches, the oscillator
// layout and the forward-line preferences. Everything from outside is normalised field by field.

#include "ui/indicators/ForwardPrefs.h"
#include "ui/indicators/OscLayout.h"
#include "ui/market/TimeFrame.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

namespace talvo::indicators {

// `futureBand`: `auto` keeps a saved view's own share; else a percentage of the chart width.
enum class FutureBand { Auto, P10, P25, P40 };
QString futureBandId(FutureBand band);

struct ChartSettings final {
    QMap<QString, bool> shown; // departures from the default visibility
    bool mfCurve = false;
    bool showFuture = true;
    FutureBand futureBand = FutureBand::Auto;
    int fan = 5;
    bool heatmap = true;
    double heatThreshold = 0.1;
    double heatOpacity = 1.0;
    OscLayout oscLayout = OscLayout::Type;
    bool oscGuides = true;
    QStringList oscCollapsed;
    bool valueLabels = true;
    bool withdrawn = false;
    bool focus = true;
    bool boldLines = false;
    ForwardPrefs forward;

    friend bool operator==(const ChartSettings&, const ChartSettings&) = default;
};

// Anything that is not an object gives the defaults; then each field on its own.
ChartSettings normalizeChartSettings(const QJsonValue& value);
QJsonObject chartSettingsToJson(const ChartSettings& settings);

// Whether an indicator is shown by default on a time frame (FREQ never; others by the table of
// their pair, level or period; a number outside the table shows everywhere).
bool defaultVisible(const QString& code, market::TimeFrame tf);
// Its `shown` entry when there is one, else its default visibility.
bool isVisible(const ChartSettings& settings, const QString& code, market::TimeFrame tf);
// Sets the visibility of `codes`; entries equal to the default are removed, so `shown` holds only
// departures.
ChartSettings withVisibility(ChartSettings settings, const QStringList& codes, bool visible, market::TimeFrame tf);

// The compared fields in their order, with their label keys.
struct ComparedField final {
    QString field;
    QString labelKey;
};
const QList<ComparedField>& comparedFields();
// The fields (ids) of `comparedFields()` whose values differ.
QStringList changedFields(const ChartSettings& a, const ChartSettings& b);

} // namespace talvo::indicators
