#pragma once
// The answer of GET /usage as the usage card reads it: the 10-minute window, the day, the daily
// limit and the minutes with traffic, with the four figures derived from them.

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace talvo::developer {

struct UsageMinute final {
    qint64 minuteMs = 0;
    double costUnits = 0;
    double rejected = 0;
    double requests = 0;
};

struct UsageAnswer final {
    bool allKeys = false; // the answer covers every key (scope "api")
    double windowUsed = 0;
    std::optional<double> windowLimit; // none: unlimited
    std::optional<double> today;       // none: unknown
    std::optional<double> dailyLimit;  // none or 0: no daily quota
    QList<UsageMinute> minutes;

    // used / limit, at most 1; 0 without a limit.
    double windowFill() const;
    double requestsTotal() const;
    double rejectedTotal() const;
};

UsageAnswer usageFromJson(const QJsonValue& value);

} // namespace talvo::developer
