/*
 * Parses an indicator's own time frame into minutes and formats minute counts as short labels.
 * JSON numbers and texts both pass through positive(), so a zero, negative or non-finite result
 * comes back as no value. minutesLabel works the other way, from a count to text such as "4h".
 */
#include "ui/indicators/OwnPeriod.h"

#include <QRegularExpression>

#include <cmath>

namespace talvo::indicators {

namespace {

// Whole numbers without exponent or trailing zeros ("5", "1440", "2.5").
QString plainNumber(double value)
{
    return QString::number(value, 'g', 15);
}

std::optional<double> positive(double minutes)
{
    if (!std::isfinite(minutes) || minutes <= 0)
        return std::nullopt;
    return minutes;
}

} // namespace

std::optional<double> ownPeriodMinutes(const QJsonValue& tf)
{
    // A JSON number is taken as minutes, with no unit applied.
    if (tf.isDouble())
        return positive(tf.toDouble());
    if (tf.isString())
        return ownPeriodMinutes(tf.toString());
    return std::nullopt;
}

std::optional<double> ownPeriodMinutes(const QString& tf)
{
    // Static, so it compiles once. The \d+ admits only whole counts, so "1.5h" or "-5" gives no
    // value, and blanks may only sit between the count and the unit.
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)\\s*(m|min|h|d)?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(tf);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double count = match.captured(1).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    const QString unit = match.captured(2).toLower();
    // No unit, "m" or "min" counts as minutes: "4h" gives 240, "1d" gives 1440 and "15" gives 15.
    const double factor = unit == QLatin1String("h") ? 60 : unit == QLatin1String("d") ? 1440 : 1;
    // Checked again because "0h" matches the pattern but is no period.
    return positive(count * factor);
}

QString minutesLabel(double minutes)
{
    if (!std::isfinite(minutes) || minutes <= 0)
        return plainNumber(minutes);
    // 240 gives "4h", 1440 gives "1d", 45 gives "45m".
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
    // Text that is not a number above 0 comes back unchanged, e.g. "abc" or "0".
    if (!ok || !std::isfinite(value) || value <= 0)
        return minutes;
    return minutesLabel(value);
}

} // namespace talvo::indicators
