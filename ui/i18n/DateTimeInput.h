#pragma once
// The rules of a typed date/time field: what it accepts, what it stores, what it shows.
// Accepted (after trimming): a date "YYYY-MM-DD", a time "HH:mm" (":ss" allowed and dropped), a
// date-time as date, a blank or "T", and time. Stored: "YYYY-MM-DD", "HH:mm" or "YYYY-MM-DDTHH:mm".

#include "ui/i18n/ZoneTime.h"

#include <QString>

#include <optional>

namespace talvo::i18n {

enum class DateTimeInputKind { DateTime, Date, Time };

// The field's placeholder in the current locale ("YYYY-MM-DD HH:mm", "YYYY-MM-DD", "HH:mm").
QString dateTimeInputPlaceholder(DateTimeInputKind kind);

// The value to store for the typed text; the empty string when the text is empty or not valid
// (a month outside 1-12, a day the month lacks, an hour over 23 or a minute over 59).
QString storedDateTimeInput(DateTimeInputKind kind, const QString& typed);

// The field is marked invalid while its text is not empty and not valid.
bool isDateTimeInputInvalid(DateTimeInputKind kind, const QString& typed);

// A stored value as the field shows it: its first 10, 5 or 16 characters, the "T" as a blank.
QString shownDateTimeInput(DateTimeInputKind kind, const QString& stored);

// The instant of a stored date-time ("YYYY-MM-DDTHH:mm") as a wall time in the zone; none when not valid.
std::optional<qint64> storedDateTimeToInstantMs(const QString& stored, const QTimeZone& zone);

} // namespace talvo::i18n
