/*
 * Turns elapsed seconds into a localised "ago" text and minute counts into localised duration
 * texts. Each branch picks a catalog key and fills its count placeholders.
 */
#include "ui/i18n/Durations.h"

#include "ui/i18n/Localisation.h"

#include <cmath>

namespace talvo::i18n {
namespace {

// Half up, as the client rounds everywhere.
qint64 rounded(double value)
{
    return static_cast<qint64>(std::floor(value + 0.5));
}

QVariantHash count(qint64 n)
{
    return {{QStringLiteral("n"), n}};
}

} // namespace

QString agoText(double elapsedS)
{
    // NaN and infinite inputs show as 0 seconds.
    const qint64 seconds = std::isfinite(elapsedS) ? rounded(std::max(0.0, elapsedS)) : 0;
    if (seconds < 60)
        return text(QStringLiteral("time.secondsAgo"), count(seconds));
    // Each unit is rounded from the seconds: 3599 s gives 59.98, which rounds to 60 minutes, so
    // the hours branch says 1 h.
    const qint64 minutes = rounded(seconds / 60.0);
    if (minutes < 60)
        return text(QStringLiteral("time.minutesAgo"), count(minutes));
    const qint64 hours = rounded(seconds / 3600.0);
    if (hours < 48)
        return text(QStringLiteral("time.hoursAgo"), count(hours));
    // Days are rounded from the already rounded hours: 60 h gives 2.5, which rounds to 3 days.
    return text(QStringLiteral("time.daysAgo"), count(rounded(hours / 24.0)));
}

QString agoTextSince(qint64 atMs, qint64 nowMs)
{
    return agoText(static_cast<double>(nowMs - atMs) / 1000.0);
}

QString durationText(qint64 minutes, DurationForm form)
{
    const bool by = form == DurationForm::By;
    // Negative minutes also land here and are shown as they are.
    if (minutes < 60)
        return text(by ? QStringLiteral("duration.by.min") : QStringLiteral("duration.min"), count(minutes));
    if (minutes < 1440) {
        // Integer division: 90 minutes gives 1 h and a rest of 30 min.
        const qint64 hours = minutes / 60;
        const qint64 rest = minutes % 60;
        if (rest == 0)
            return text(by ? QStringLiteral("duration.by.h") : QStringLiteral("duration.h"), count(hours));
        return text(by ? QStringLiteral("duration.by.hMin") : QStringLiteral("duration.hMin"),
                    {{QStringLiteral("h"), hours}, {QStringLiteral("m"), rest}});
    }
    const qint64 days = minutes / 1440;
    // Leftover minutes under an hour are dropped: 1530 minutes gives 1 d 1 h.
    const qint64 restHours = (minutes % 1440) / 60;
    if (restHours == 0)
        return text(by ? QStringLiteral("duration.by.d") : QStringLiteral("duration.d"), count(days));
    return text(by ? QStringLiteral("duration.by.dH") : QStringLiteral("duration.dH"),
                {{QStringLiteral("d"), days}, {QStringLiteral("h"), restHours}});
}

} // namespace talvo::i18n
