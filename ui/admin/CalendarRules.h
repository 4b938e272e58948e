#pragma once
// The closure rules of a trading calendar as the console shows and sends them: a rule read from
// the service, its one-line text ("Every day 22:00–23:00", "Fri 22:00 → Sun 22:00", a one-off
// closure between two dates) with its validity, the defaults of a new rule, the body a rule is
// saved with, and the check of an IANA time-zone name.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace talvo::admin {

inline constexpr int kMonday = 1;
inline constexpr int kFriday = 5;
inline constexpr int kSunday = 7;
inline const QString kDefaultRuleTime = QStringLiteral("22:00");

struct ClosureRule final {
    QString id;
    QString kind = QStringLiteral("weekly"); // daily, weekly or once
    std::optional<int> fromDow;              // weekly only; 1 = Monday … 7 = Sunday
    std::optional<int> toDow;
    QString fromDate; // once only: "YYYY-MM-DD"
    QString toDate;
    QString fromTime; // "HH:mm", possibly with seconds
    QString toTime;
    QString validFrom; // daily and weekly: optional dates
    QString validTo;
    QString note;
};

// An id as text for paths and lookups (numbers without decimals).
QString idText(const QJsonValue& id);
ClosureRule ruleFromJson(const QJsonObject& object);
// A new rule: weekly, Friday 22:00 to Sunday 22:00.
ClosureRule newClosureRule();

// "Mon" … "Sun"; "?" for a missing or unknown day.
QString weekdayShortName(std::optional<int> dow);
// A time cut to hours:minutes.
QString cutToMinutes(const QString& time);
// The rule's text in the current locale, with " (valid … – …)" for a bounded daily or weekly rule.
QString ruleText(const ClosureRule& rule);

// The body a rule is saved with (every field but the id; fields of other kinds null), or the
// message of a local check.
struct RuleBody final {
    std::optional<QJsonObject> body;
    QString error;
};
RuleBody ruleBody(const ClosureRule& rule);

// A zone name trimmed; none when the platform's zone database does not know it (an empty name
// included).
std::optional<QString> knownZone(const QString& text);

} // namespace talvo::admin
