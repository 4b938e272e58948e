#pragma once
// Trading calendars of the substitute service and the closures their rules give: daily, weekly
// (from a weekday to a weekday) and one-off rules in the calendar's local time, turned into UTC
// spans, merged where they overlap.

#include <QJsonObject>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace talvo::devservice {

struct ClosureRuleSpec final {
    qint64 id = 0;
    QString kind; // daily, weekly, once
    std::optional<int> fromDow;
    std::optional<int> toDow;
    QString fromDate;
    QString toDate;
    QString fromTime;
    QString toTime;
    QString validFrom;
    QString validTo;
    std::optional<QString> note;
};

struct CalendarSpec final {
    qint64 id = 0;
    QString code;
    QString name;
    QString tz;
    std::optional<QString> note;
    std::vector<ClosureRuleSpec> rules;
};

// A rule from a request body; the message of what is wrong otherwise.
struct RuleRead final {
    std::optional<ClosureRuleSpec> rule;
    QString error;
};
RuleRead ruleFromBody(const QJsonObject& body);
QJsonObject ruleJson(const ClosureRuleSpec& rule);
QJsonObject calendarJson(const CalendarSpec& calendar);

// The closures of the calendar that overlap [fromMs, toMs), in UTC, oldest first.
std::vector<std::pair<qint64, qint64>> calendarClosures(const CalendarSpec& calendar, qint64 fromMs, qint64 toMs);

} // namespace talvo::devservice
