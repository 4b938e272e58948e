/*
 * Formats a minute count with the largest whole unit among days, hours and minutes; text input is
 * parsed first.
 */
#include "ui/indicators/MinutesLabel.h"

#include <cmath>

namespace talvo::indicators {

namespace {

// Whole numbers without exponent or trailing zeros ("5", "1440", "2.5").
QString plainNumber(double value)
{
    return QString::number(value, 'g', 15);
}

} // namespace

QString minutesLabel(double minutes)
{
    // Zero, negative, infinite or NaN values print as bare numbers with no unit.
    if (!std::isfinite(minutes) || minutes <= 0)
        return plainNumber(minutes);
    // Days are tried before hours because every day count also divides by 60: 2880 gives "2d", 120
    // "2h", 90 "90m".
    if (std::fmod(minutes, 1440) == 0)
        return plainNumber(minutes / 1440) + QLatin1Char('d');
    if (std::fmod(minutes, 60) == 0)
        return plainNumber(minutes / 60) + QLatin1Char('h');
    return plainNumber(minutes) + QLatin1Char('m');
}

QString minutesLabel(const QString& minutes)
{
    bool ok = false;
    const double value = minutes.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0)
        return minutes;
    return minutesLabel(value);
}

} // namespace talvo::indicators
