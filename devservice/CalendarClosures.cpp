/*
 * Reads closure rules from request bodies, writes rules and calendars as JSON, and expands a
 * calendar's rules into UTC spans for a time window. Dates and times are read in the calendar's
 * zone, or UTC when that zone is invalid, and turned into epoch milliseconds. A daily or weekly
 * rule gives one span per matching day of a padded window, and a one-off rule gives a single span.
 * All spans are then sorted, those outside the window dropped, and overlapping or touching ones
 * joined.
 */
#include "devservice/CalendarClosures.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTimeZone>

#include <algorithm>

namespace talvo::devservice {

namespace {

// Spans are looked for from eight local days before the window. A weekly span can last up to seven
// days, so one that began before the window may still overlap it.
constexpr int kDaysBefore = 8; // a weekly rule reaches up to a week back
// Caps the days walked per rule at 3700, about ten years. Days of a longer window past the cap
// give no daily or weekly spans.
constexpr int kMaxSpanDays = 3700;

QJsonValue textOrNull(const QString& text)
{
    // An empty text becomes JSON null, so optional text fields read as absent.
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QString textOf(const QJsonObject& body, const char* name)
{
    const QJsonValue value = body.value(QLatin1String(name));
    // A missing or non-string field reads as an empty string, and surrounding spaces are dropped.
    return value.isString() ? value.toString().trimmed() : QString();
}

QTime timeOf(const QString& text)
{
    // Tries "HH:mm:ss" first and then "HH:mm". For example "09:30" fails the first format and
    // parses with the second, while anything else gives an invalid time.
    const QTime withSeconds = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
    return withSeconds.isValid() ? withSeconds : QTime::fromString(text, QStringLiteral("HH:mm"));
}

QDate dateOf(const QString& text)
{
    // Expects "YYYY-MM-DD"; empty or malformed text gives an invalid date.
    return QDate::fromString(text, Qt::ISODate);
}

qint64 instantOf(QDate date, QTime time, const QTimeZone& zone)
{
    return QDateTime(date, time, zone).toMSecsSinceEpoch();
}

// An empty bound is open, and both bounds are inclusive, so a rule is valid on its valid_to day
// itself.
bool validOn(const ClosureRuleSpec& rule, QDate day)
{
    if (!rule.validFrom.isEmpty() && day < dateOf(rule.validFrom))
        return false;
    return rule.validTo.isEmpty() || day <= dateOf(rule.validTo);
}

} // namespace

// The checks run in order and the first failure returns its message with no rule. A rule that
// passes keeps id 0.
RuleRead ruleFromBody(const QJsonObject& body)
{
    ClosureRuleSpec rule;
    rule.kind = textOf(body, "kind");
    if (rule.kind != u"daily" && rule.kind != u"weekly" && rule.kind != u"once")
        return {std::nullopt, QStringLiteral("kind must be daily, weekly or once")};
    rule.fromTime = textOf(body, "from_time");
    rule.toTime = textOf(body, "to_time");
    if (!timeOf(rule.fromTime).isValid() || !timeOf(rule.toTime).isValid())
        return {std::nullopt, QStringLiteral("from_time and to_time must be HH:mm")};
    // Weekdays use Qt's numbering, Monday 1 to Sunday 7. A missing or non-numeric value reads as 0
    // and is rejected.
    if (rule.kind == u"weekly") {
        const int from = body.value("from_dow").toInt(0);
        const int to = body.value("to_dow").toInt(0);
        if (from < 1 || from > 7 || to < 1 || to > 7)
            return {std::nullopt, QStringLiteral("a weekly rule needs from_dow and to_dow from 1 to 7")};
        rule.fromDow = from;
        rule.toDow = to;
    }
    // Only one-off rules carry dates. Daily and weekly rules take optional validity bounds
    // instead, and each bound must be a real date if given.
    if (rule.kind == u"once") {
        rule.fromDate = textOf(body, "from_date");
        rule.toDate = textOf(body, "to_date");
        if (!dateOf(rule.fromDate).isValid() || !dateOf(rule.toDate).isValid())
            return {std::nullopt, QStringLiteral("a one-off rule needs from_date and to_date")};
    } else {
        rule.validFrom = textOf(body, "valid_from");
        rule.validTo = textOf(body, "valid_to");
        if ((!rule.validFrom.isEmpty() && !dateOf(rule.validFrom).isValid()) ||
            (!rule.validTo.isEmpty() && !dateOf(rule.validTo).isValid()))
            return {std::nullopt, QStringLiteral("valid_from and valid_to must be dates")};
    }
    const QString note = textOf(body, "note");
    // A blank note stays unset, so it is written back as null.
    if (!note.isEmpty())
        rule.note = note;
    return {rule, QString()};
}

QJsonObject ruleJson(const ClosureRuleSpec& rule)
{
    // Unset weekdays, empty dates and an unset note are written as null; the two times are always
    // strings.
    return QJsonObject{
        {"id", rule.id},
        {"kind", rule.kind},
        {"from_dow", rule.fromDow ? QJsonValue(*rule.fromDow) : QJsonValue(QJsonValue::Null)},
        {"to_dow", rule.toDow ? QJsonValue(*rule.toDow) : QJsonValue(QJsonValue::Null)},
        {"from_date", textOrNull(rule.fromDate)},
        {"to_date", textOrNull(rule.toDate)},
        {"from_time", rule.fromTime},
        {"to_time", rule.toTime},
        {"valid_from", textOrNull(rule.validFrom)},
        {"valid_to", textOrNull(rule.validTo)},
        {"note", rule.note ? QJsonValue(*rule.note) : QJsonValue(QJsonValue::Null)},
    };
}

QJsonObject calendarJson(const CalendarSpec& calendar)
{
    QJsonArray rules;
    // Rules are written in the order the calendar holds them.
    for (const ClosureRuleSpec& rule : calendar.rules)
        rules.append(ruleJson(rule));
    return QJsonObject{{"id", calendar.id},
                       {"code", calendar.code},
                       {"name", calendar.name},
                       {"tz", calendar.tz},
                       {"note", calendar.note ? QJsonValue(*calendar.note) : QJsonValue(QJsonValue::Null)},
                       {"rules", rules}};
}

std::vector<std::pair<qint64, qint64>> calendarClosures(const CalendarSpec& calendar, qint64 fromMs, qint64 toMs)
{
    std::vector<std::pair<qint64, qint64>> spans;
    const QTimeZone zone(calendar.tz.toUtf8());
    // An unknown zone name falls back to UTC rather than failing.
    const QTimeZone local = zone.isValid() ? zone : QTimeZone::utc();
    const QDate first = QDateTime::fromMSecsSinceEpoch(fromMs, local).date().addDays(-kDaysBefore);
    // The walk ends one local day after the day holding toMs, and never goes more than
    // kMaxSpanDays past its start.
    QDate last = QDateTime::fromMSecsSinceEpoch(toMs, local).date().addDays(1);
    last = std::min(last, first.addDays(kMaxSpanDays));
    for (const ClosureRuleSpec& rule : calendar.rules) {
        const QTime from = timeOf(rule.fromTime);
        const QTime to = timeOf(rule.toTime);
        // A one-off rule gives its span whatever the window or validity bounds. The merge loop
        // below drops it if it misses the window.
        if (rule.kind == u"once") {
            spans.emplace_back(instantOf(dateOf(rule.fromDate), from, local),
                               instantOf(dateOf(rule.toDate), to, local));
            continue;
        }
        for (QDate day = first; day <= last; day = day.addDays(1)) {
            if (!validOn(rule, day))
                continue;
            // A weekly span starts only on its from_dow.
            if (rule.kind == u"weekly" && day.dayOfWeek() != rule.fromDow.value_or(0))
                continue;
            const qint64 start = instantOf(day, from, local);
            // The number of days from from_dow forward to to_dow. For example Friday 5 to Monday 1
            // gives (1 - 5 + 7) % 7 = 3, so the span ends on Monday.
            const int ahead = rule.kind == u"weekly" ? (rule.toDow.value_or(0) - rule.fromDow.value_or(0) + 7) % 7 : 0;
            qint64 end = instantOf(day.addDays(ahead), to, local);
            // An end at or before the start rolls forward. A daily 22:00 to 06:00 span ends at
            // 06:00 the next day, and a weekly rule whose two weekdays match ends a week later.
            if (end <= start)
                end = instantOf(day.addDays(ahead + (rule.kind == u"weekly" ? 7 : 1)), to, local);
            spans.emplace_back(start, end);
        }
    }
    // Sorting by start, then end, is needed for the single-pass merge below.
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<qint64, qint64>> merged;
    for (const auto& span : spans) {
        // Spans wholly outside [fromMs, toMs), or empty or inverted, are dropped. Kept spans are
        // not clipped, so a result may start before fromMs or end after toMs.
        if (span.second <= fromMs || span.first >= toMs || span.second <= span.first)
            continue;
        // A span that starts at or before the last kept end is folded into it, so touching spans
        // join as well.
        if (!merged.empty() && span.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, span.second);
        else
            merged.push_back(span);
    }
    return merged;
}

} // namespace talvo::devservice
