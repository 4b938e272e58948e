#pragma once
// Spans of time in words of the current locale: relative "ago" times and durations in minutes.

#include <QString>
#include <QtGlobal>

namespace talvo::i18n {

// "{n}s ago" under a minute, then "{n} min ago", "{n} h ago" under 48 hours, else "{n} days ago";
// each unit rounded from the elapsed seconds (negative counts as 0).
QString agoText(double elapsedS);
// agoText() of the time from `atMs` to `nowMs`.
QString agoTextSince(qint64 atMs, qint64 nowMs);

// Plain: "90 min" style texts; By: "by that much" (differs in Hungarian: "{n} perccel").
enum class DurationForm { Plain, By };

// Under 60 minutes "{n} min"; under a day whole hours and the rest ("1 h 30 min", "2 h");
// from a day whole days and the rest hours ("1 d 1 h", "2 d").
QString durationText(qint64 minutes, DurationForm form = DurationForm::Plain);

} // namespace talvo::i18n
