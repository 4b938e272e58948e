#pragma once
// What one forecast card shows, worked out from the store: the leads, the small chart of the
// last 60 evaluation steps with the forward lines, the older and current predictions and the now
// mark, the turns the current prediction expects, and the then-and-now rows. A plain value, so
// a card redraws only when it changes.

#include "ui/chart/forecast/ForecastMath.h"
#include "ui/chart/forecast/SmallChart.h"
#include "ui/indicators/ChartIndicator.h"
#include "ui/indicators/ForwardPrefs.h"
#include "ui/market/ChartStore.h"

#include <QTimeZone>

#include <optional>
#include <vector>

namespace talvo::forecast {

inline constexpr int kForecastChartPeriods = 60;
inline constexpr int kForecastChartHeightPx = 150;
inline const QVector<qreal> kPredictionDash{2, 3};
// The older predictions' opacities, the newest first.
inline constexpr std::array<double, 5> kOlderOpacities{0.62, 0.44, 0.31, 0.21, 0.13};

struct ForecastColours final {
    QColor up;
    QColor down;
    QColor nowMark;
};

struct ForecastCardInputs final {
    indicators::ChartIndicator item;
    const market::ChartStore* store = nullptr;
    indicators::ForwardPrefs prefs;
    qint64 tfSec = 900;
    bool showFuture = true;
    int rows = 10;
    ForecastColours colours;
};

enum class PredictionState { FutureOff, None, Shown };
enum class LinesState { Loading, NoClosed, Rows };

struct ForecastCardModel final {
    std::vector<int> leads;
    std::optional<double> last;
    bool loading = true; // no now time or no series yet
    SmallChartModel chart;
    PredictionState prediction = PredictionState::None;
    std::optional<qint64> predictionEnd; // the current prediction's last time
    std::vector<Turn> turns;
    LinesState lines = LinesState::Loading;
    std::vector<ThenNowRow> rows;
    bool operator==(const ForecastCardModel&) const = default;
};

// The leads the card shows: the chosen leads to ask (lead 0 first for FREQ and HULL), whatever
// the code's switches.
std::vector<int> cardLeads(const indicators::ForwardPrefs& prefs, const QString& code);
ForecastCardModel forecastCardModel(const ForecastCardInputs& inputs);

} // namespace talvo::forecast
