#pragma once
// The `/indicators` answer of the substitute service: values over the asked window, the
// predicted future with older fans, signals, marks and forward lines, and the point budget.

#include "devservice/MarketData.h"

#include <QJsonObject>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace talvo::devservice {

inline constexpr qint64 kPointBudget = 19000;

struct IndicatorsParams final {
    const InstrumentSpec* instrument = nullptr;
    int viewMinutes = 1;
    QStringList codes;
    int count = 400;
    qint64 asOfMs = 0;
    std::optional<qint64> endMs; // window mode: no future, no fans
    int future = 0;
    int fan = 0;
    std::map<QString, std::vector<int>> forward; // code to wanted leads
    bool forwardAtForecast = false;
    QString mode;
    qint64 servedFromMs = 0; // real time points before it are left out
};

// "DEMA-3a:1-10.16,FREQ-5min:0-19" to leads per code; nothing when it does not read.
std::optional<std::map<QString, std::vector<int>>> parseForwardParameter(const QString& text);
// The points the request asks, as the client counts them.
qint64 pointsAsked(const IndicatorsParams& params);
QJsonObject indicatorsAnswer(MarketData& data, const IndicatorsParams& params);

} // namespace talvo::devservice
