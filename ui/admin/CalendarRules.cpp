/*
 * Converts closure rules between the service's JSON and the ClosureRule struct, renders a rule as
 * one line of localised text, and builds the body a rule is saved with. Reading tolerates missing
 * or mistyped fields: a non-string field becomes empty text and a non-number day becomes no day.
 * Writing goes the other way: empty text and absent days become JSON null, and the fields that do
 * not belong to the rule's kind are forced to null. The helpers in the anonymous namespace do
 * these conversions one field at a time.
 */
#include "ui/admin/CalendarRules.h"

#include "ui/i18n/Localisation.h"
#include "ui/i18n/ZoneTime.h"

namespace talvo::admin {

namespace {

// Five characters are "HH:mm", so "22:00:00" is cut to "22:00" and "22:00" stays as it is.
constexpr int kTimeMinutesLength = 5;
const QString kArrow = QStringLiteral(" → ");
const QString kUnknown = QStringLiteral("?");
const QString kOpenEnd = QStringLiteral("…");

QJsonValue textOrNull(const QString& text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QJsonValue dayOrNull(std::optional<int> dow)
{
    return dow ? QJsonValue(*dow) : QJsonValue(QJsonValue::Null);
}

QString textOf(const QJsonObject& object, const char* name)
{
    const QJsonValue value = object.value(QLatin1String(name));
    return value.isString() ? value.toString() : QString();
}

std::optional<int> dayOf(const QJsonObject& object, const char* name)
{
    const QJsonValue value = object.value(QLatin1String(name));
    // Only a JSON number counts as a day: 5 gives 5, but the string "5" gives no day.
    return value.isDouble() ? std::optional<int>(value.toInt()) : std::nullopt;
}

QString orUnknown(const QString& text)
{
    return text.isEmpty() ? kUnknown : text;
}

} // namespace

QString idText(const QJsonValue& id)
{
    // The cast drops any fraction, so a numeric id 42 gives "42" and 42.9 also gives "42"; a
    // string id passes through, and any other type gives empty text.
    if (id.isDouble())
        return QString::number(static_cast<qint64>(id.toDouble()));
    return id.toString();
}

ClosureRule ruleFromJson(const QJsonObject& object)
{
    ClosureRule rule;
    rule.id = idText(object.value("id"));
    rule.kind = textOf(object, "kind");
    rule.fromDow = dayOf(object, "from_dow");
    rule.toDow = dayOf(object, "to_dow");
    rule.fromDate = textOf(object, "from_date");
    rule.toDate = textOf(object, "to_date");
    rule.fromTime = textOf(object, "from_time");
    rule.toTime = textOf(object, "to_time");
    rule.validFrom = textOf(object, "valid_from");
    rule.validTo = textOf(object, "valid_to");
    rule.note = textOf(object, "note");
    return rule;
}

ClosureRule newClosureRule()
{
    ClosureRule rule;
    rule.kind = QStringLiteral("weekly");
    rule.fromDow = kFriday;
    rule.toDow = kSunday;
    rule.fromTime = kDefaultRuleTime;
    rule.toTime = kDefaultRuleTime;
    return rule;
}

QString weekdayShortName(std::optional<int> dow)
{
    // Days outside 1 to 7, such as 0 or 8, show as "?"; a valid day picks a catalog key built from
    // its number, such as "adminCalendars.day5".
    if (!dow || *dow < kMonday || *dow > kSunday)
        return kUnknown;
    return i18n::text(QStringLiteral("adminCalendars.day%1").arg(*dow));
}

QString cutToMinutes(const QString& time)
{
    return time.left(kTimeMinutesLength);
}

// Any kind other than daily and weekly is shown as a one-off between two dates, with "?" for a
// missing date. That branch returns at once, so a once rule never gets the validity suffix.
QString ruleText(const ClosureRule& rule)
{
    const QString from = cutToMinutes(rule.fromTime);
    const QString to = cutToMinutes(rule.toTime);
    QString text;
    if (rule.kind == u"daily")
        text = i18n::text(QStringLiteral("adminCalendars.ruleDaily"), {{"from", from}, {"to", to}});
    else if (rule.kind == u"weekly")
        text = weekdayShortName(rule.fromDow) + u' ' + from + kArrow + weekdayShortName(rule.toDow) + u' ' + to;
    else
        return orUnknown(rule.fromDate) + u' ' + from + kArrow + orUnknown(rule.toDate) + u' ' + to;
    if (rule.validFrom.isEmpty() && rule.validTo.isEmpty())
        return text;
    // An open end shows as "…": a rule with only validTo set reads "(… – validTo)" in the
    // catalog's form.
    const QString valid = i18n::text(QStringLiteral("adminCalendars.ruleValid"),
                                     {{"from", rule.validFrom.isEmpty() ? kOpenEnd : rule.validFrom},
                                      {"to", rule.validTo.isEmpty() ? kOpenEnd : rule.validTo}});
    return text + QStringLiteral(" (") + valid + u')';
}

RuleBody ruleBody(const ClosureRule& rule)
{
    const bool weekly = rule.kind == u"weekly";
    const bool once = rule.kind == u"once";
    // A once rule needs both dates before anything is sent; the caller gets no body and the
    // message instead.
    if (once && (rule.fromDate.isEmpty() || rule.toDate.isEmpty()))
        return {std::nullopt, i18n::text(QStringLiteral("adminCalendars.onceNeedsDates"))};
    // Trimming means a note of only spaces is saved as null rather than as blanks.
    const QString note = rule.note.trimmed();
    // Days are kept only for weekly, dates only for once, and validity only for daily and weekly.
    // A daily rule that still holds fromDow 5 from an earlier edit therefore sends from_dow as
    // null.
    QJsonObject body{
        {"kind", rule.kind},
        {"from_dow", weekly ? dayOrNull(rule.fromDow) : QJsonValue(QJsonValue::Null)},
        {"to_dow", weekly ? dayOrNull(rule.toDow) : QJsonValue(QJsonValue::Null)},
        {"from_date", once ? textOrNull(rule.fromDate) : QJsonValue(QJsonValue::Null)},
        {"to_date", once ? textOrNull(rule.toDate) : QJsonValue(QJsonValue::Null)},
        {"from_time", textOrNull(rule.fromTime)},
        {"to_time", textOrNull(rule.toTime)},
        {"valid_from", once ? QJsonValue(QJsonValue::Null) : textOrNull(rule.validFrom)},
        {"valid_to", once ? QJsonValue(QJsonValue::Null) : textOrNull(rule.validTo)},
        {"note", textOrNull(note)},
    };
    return {body, QString()};
}

std::optional<QString> knownZone(const QString& text)
{
    // The name is trimmed before the check, so " UTC " is accepted and returned as "UTC".
    const QString zone = text.trimmed();
    if (zone.isEmpty() || !i18n::isUsableZone(zone))
        return std::nullopt;
    return zone;
}

} // namespace talvo::admin
