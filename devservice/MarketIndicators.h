#pragma once
// The substitute service's indicator catalog and the synthetic indicator values computed over
// candles: each type looks like what it promises (averages on price, channels around it,
// 0–100 and −100…100 oscillators, signals with marks), plus its predictions.

#include "devservice/MarketData.h"

#include <QJsonObject>

#include <limits>
#include <vector>

namespace talvo::devservice {

inline constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

struct IndicatorSpec final {
    QString code;
    QString type;
    QJsonValue tf;      // as published: minutes or a text
    int ownMinutes = 0; // 0 when the indicator has no period of its own
    bool predicts = true;
    QString dark;
    QString light;
    int precision = -1;    // -1: none published
    int forwardLength = 0; // own periods a forward line reaches; 0: no forward lines
    int forwardMinutes = 15;
    int firstLead = 1;

    bool channel() const { return type == QLatin1String("NWE") || type == QLatin1String("FCHAN"); }
    bool bounded() const;
    bool isSigned() const { return type == QLatin1String("MFRACTAL"); }
    bool hasMarks() const { return type == QLatin1String("ZIVIZ") || type == QLatin1String("MFRACTAL"); }
    int lines() const { return channel() ? 3 : 1; }
    QJsonObject toJson() const;
};

struct SignalAt final {
    int index = 0;
    int dir = 0;
};

struct MarkAt final {
    qint64 ms = 0;
    int code = 0; // ±1, ±2 confirmed
    int kept = 1;
};

struct IndicatorValues final {
    std::vector<double> v; // NaN where there is no value
    std::vector<double> u;
    std::vector<double> l;
    std::vector<SignalAt> turns; // signals
    std::vector<MarkAt> marks;
};

const std::vector<IndicatorSpec>& indicatorCatalog();
const IndicatorSpec* indicatorSpec(const QString& code);

// Values over `bars` (one per bar), for a view of `viewMinutes`.
IndicatorValues computeIndicator(const IndicatorSpec& spec, const std::vector<Candle>& bars, int viewMinutes);
// What the indicator predicted at bar `from` for `steps` bars later (from the values up to
// `from` only). NaN when it had no value there.
double predictValue(const IndicatorSpec& spec, const std::vector<double>& values, int from, int steps);
// Half the channel's width predicted `steps` bars after `from`.
double predictHalfWidth(const IndicatorValues& values, int from, int steps);

} // namespace talvo::devservice
