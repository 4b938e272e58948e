/*
 * Formats export values for display through the localisation keys: byte sizes, estimated
 * durations, time left before expiry, book resolutions, chosen code lists, preset names and texts,
 * and the summary of an export's spec. It also formats price steps and ranges in the instrument's
 * quote, and the wizard's problem messages. Each function returns finished text, with kDash for
 * absent sizes and expiries. hoursAndMinutes is shared by the estimate and time-left texts, and
 * codeListText by the spec summary and the preset problem.
 */
#include "ui/exports/ExportTexts.h"

#include "ui/i18n/Localisation.h"
#include "ui/i18n/Numbers.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace talvo::exports {

namespace {

constexpr double kKilo = 1024;
constexpr double kWholeUnitFrom = 100;
constexpr double kDecimalTolerance = 1e-9;
constexpr int kMinutesPerHour = 60;
constexpr int kMinutesPerDay = 1440;
constexpr qint64 kMinuteMs = 60'000;

// Picks the shortest key: 45 gives minutes only, 120 gives 2 hours, and 90 gives 1 hour and 30
// minutes.
QString hoursAndMinutes(qint64 totalMinutes)
{
    if (totalMinutes < kMinutesPerHour)
        return i18n::text(QStringLiteral("duration.min"), {{"n", totalMinutes}});
    const qint64 hours = totalMinutes / kMinutesPerHour;
    const qint64 rest = totalMinutes % kMinutesPerHour;
    if (rest == 0)
        return i18n::text(QStringLiteral("duration.h"), {{"n", hours}});
    return i18n::text(QStringLiteral("duration.hMin"), {{"h", hours}, {"m", rest}});
}

} // namespace

QString byteSizeText(std::optional<double> bytes)
{
    if (!bytes || !std::isfinite(*bytes))
        return kDash;
    if (*bytes < kKilo)
        return i18n::text(QStringLiteral("exports.size.b"), {{"n", i18n::localDecimals(*bytes, 0)}});
    static const char* const kUnits[] = {"exports.size.kb", "exports.size.mb", "exports.size.gb"};
    double value = *bytes / kKilo;
    int unit = 0;
    // Stops at gigabytes, so larger sizes stay in GB. 1,572,864 bytes is 1536 KB, and one more
    // division gives 1.5 MB; from 100 units on, no decimal is shown.
    while (value >= kKilo && unit < 2) {
        value /= kKilo;
        ++unit;
    }
    const int decimals = value >= kWholeUnitFrom ? 0 : 1;
    return i18n::text(QLatin1String(kUnits[unit]), {{"n", i18n::localDecimals(value, decimals)}});
}

QString estimateDurationText(double seconds)
{
    // Non-finite and sub-second estimates count as 1 second.
    const qint64 s = std::max<qint64>(1, std::llround(std::isfinite(seconds) ? seconds : 1));
    if (s < kMinutesPerHour)
        return i18n::text(QStringLiteral("exports.est.seconds"), {{"n", s}});
    // From a minute on, the seconds are rounded to whole minutes: 89 s becomes 1 minute, and 5400
    // s is passed on as 90 minutes.
    return hoursAndMinutes(std::llround(double(s) / kMinutesPerHour));
}

QString timeLeftText(std::optional<qint64> expiresAtMs, qint64 nowMs)
{
    if (!expiresAtMs)
        return kDash;
    // An expiry exactly at now already counts as expired, matching the strict comparison in
    // downloadable.
    if (*expiresAtMs <= nowMs)
        return i18n::text(QStringLiteral("exports.left.expired"));
    // Whole minutes, rounded down; 59 seconds left falls to the under-a-minute text.
    const qint64 minutes = (*expiresAtMs - nowMs) / kMinuteMs;
    if (minutes < 1)
        return i18n::text(QStringLiteral("exports.left.underMinute"));
    return hoursAndMinutes(minutes);
}

QString resolutionText(int minutes)
{
    // Days are tested first, so 1440 reads as 1 day rather than 24 hours; 120 gives 2 hours, and
    // 90 stays 90 minutes.
    if (minutes % kMinutesPerDay == 0)
        return i18n::text(QStringLiteral("exports.res.d"), {{"n", minutes / kMinutesPerDay}});
    if (minutes % kMinutesPerHour == 0)
        return i18n::text(QStringLiteral("exports.res.h"), {{"n", minutes / kMinutesPerHour}});
    return i18n::text(QStringLiteral("exports.res.min"), {{"n", minutes}});
}

QString codeListText(const QStringList& codes)
{
    QStringList parts;
    for (const CodeFamily& family : codeFamilies()) {
        QStringList chosen;
        for (const QString& code : family.codes) {
            if (codes.contains(code))
                chosen.append(code);
        }
        if (chosen.isEmpty())
            continue;
        // A family of one code is named by the family, one pick from a larger family by its code,
        // and several picks by the family name with their count, such as ×2. Codes in no family
        // are left out.
        if (family.codes.size() == 1)
            parts.append(family.name);
        else if (chosen.size() == 1)
            parts.append(chosen.front());
        else
            parts.append(family.name + QStringLiteral(" ×") + QString::number(chosen.size()));
    }
    return parts.join(QStringLiteral(", "));
}

QString presetName(Preset preset)
{
    switch (preset) {
    case Preset::Ancient: return i18n::text(QStringLiteral("exports.preset.ancient"));
    case Preset::All: return i18n::text(QStringLiteral("exports.preset.all"));
    case Preset::Custom: return i18n::text(QStringLiteral("exports.preset.custom"));
    }
    return {};
}

QString presetText(Preset preset)
{
    switch (preset) {
    case Preset::Ancient: return i18n::text(QStringLiteral("exports.preset.ancientText"));
    case Preset::All: return i18n::text(QStringLiteral("exports.preset.allText"));
    case Preset::Custom: return i18n::text(QStringLiteral("exports.preset.customText"));
    }
    return {};
}

QString columnsText(int columns)
{
    return i18n::text(QStringLiteral("exports.columns"), {{"n", i18n::localNumber(columns)}});
}

QString daysKeptText(int days)
{
    return i18n::plural(QStringLiteral("exports.keptDays"), days);
}

QString specSummary(const QJsonValue& spec, std::optional<int> columns)
{
    QStringList parts;
    const QJsonObject object = spec.toObject();
    if (object.value("kind").toString() == QStringLiteral("book")) {
        parts.append(i18n::text(QStringLiteral("exports.spec.book"),
                                {{"res", resolutionText(object.value("resolution_min").toInt())},
                                 {"mult", object.value("step_mult").toInt()},
                                 {"levels", object.value("levels").toInt()}}));
    } else {
        // A spec that is not an object reads as empty here, so the classic export takes this
        // branch too.
        const std::optional<Preset> preset = presetFromWire(object.value("preset").toString());
        if (preset == Preset::Custom) {
            QStringList codes;
            for (const QJsonValue& code : object.value("codes").toArray())
                codes.append(code.toString());
            parts.append(i18n::text(QStringLiteral("exports.spec.custom"), {{"list", codeListText(codes)}}));
            if (object.value("volume").toBool())
                parts.append(i18n::text(QStringLiteral("exports.spec.volumes")));
            if (object.value("past").toBool())
                parts.append(i18n::text(QStringLiteral("exports.spec.past")));
            if (object.value("forward").toBool())
                parts.append(i18n::text(QStringLiteral("exports.spec.forecast")));
        } else {
            // Where presetFromWire gives none, the Ancient preset's name stands in.
            parts.append(presetName(preset.value_or(Preset::Ancient)));
        }
    }
    if (columns)
        parts.append(columnsText(*columns));
    return parts.join(QStringLiteral(" · "));
}

int fewestDecimals(double amount, int maxDecimals)
{
    // Tries each count below maxDecimals and takes the first that leaves the amount an integer
    // within a relative tolerance: 0.25 fails at 0 and 1 and passes at 2 as 25. The tolerance
    // absorbs floating-point noise left by multiplying a step. If no count fits, maxDecimals is
    // returned; a negative maximum gives 0.
    for (int decimals = 0; decimals < maxDecimals; ++decimals) {
        const double scaled = amount * std::pow(10.0, decimals);
        if (std::abs(scaled - std::round(scaled)) <= kDecimalTolerance * std::abs(scaled))
            return decimals;
    }
    return std::max(0, maxDecimals);
}

QString priceAmountText(double amount, const WizardInstrument& instrument)
{
    const QString number = i18n::fixedDecimals(amount, fewestDecimals(amount, instrument.priceDecimals));
    return instrument.quote.isEmpty() ? number : number + u' ' + instrument.quote;
}

QString priceStepText(const WizardInstrument& instrument, int stepMult)
{
    if (!instrument.bookStep)
        return i18n::text(QStringLiteral("exports.stepOfStored"), {{"mult", QStringLiteral("×%1").arg(stepMult)}});
    // With a step of 0.01 and a multiplier of 5, the text names 0.05 and the stored 0.01, each
    // with the fewest decimals it needs.
    return i18n::text(QStringLiteral("exports.stepIs"),
                      {{"step", priceAmountText(*instrument.bookStep * stepMult, instrument)},
                       {"stored", priceAmountText(*instrument.bookStep, instrument)}});
}

std::optional<QString> priceRangeText(const WizardInstrument& instrument, int stepMult, std::optional<int> levels)
{
    if (!instrument.bookStep || !levels)
        return std::nullopt;
    // The range spans step × multiplier × levels, so 0.01, 5 and 20 levels give 1.
    return i18n::text(QStringLiteral("exports.range"),
                      {{"amount", priceAmountText(*instrument.bookStep * stepMult * *levels, instrument)}});
}

QString problemText(const Problem& problem, const WizardChoices& choices, const WizardView& view,
                    const WizardContext& context)
{
    // Without a resolved instrument, the messages that name it get empty text.
    const QString instrument = view.instrument ? view.instrument->canonical : QString();
    switch (problem.kind) {
    case ProblemKind::BookLocked: return i18n::text(QStringLiteral("exports.problem.bookLocked"));
    case ProblemKind::Instrument: return i18n::text(QStringLiteral("exports.problem.instrument"));
    case ProblemKind::NoBook: return i18n::text(QStringLiteral("exports.problem.noBook"), {{"instrument", instrument}});
    case ProblemKind::NoBookData:
        return i18n::text(QStringLiteral("exports.problem.noBookData"), {{"instrument", instrument}});
    case ProblemKind::Period: return i18n::text(QStringLiteral("exports.problem.period"));
    case ProblemKind::Preset:
        return i18n::text(QStringLiteral("exports.problem.preset"),
                          {{"preset", presetName(choices.preset)},
                           {"codes", codeListText(missingCodes(choices.preset, context.available))}});
    case ProblemKind::NoCodes: return i18n::text(QStringLiteral("exports.problem.noCodes"));
    case ProblemKind::Levels: return i18n::text(QStringLiteral("exports.problem.levels"), {{"max", kMaxLevels}});
    case ProblemKind::Book1m:
        return i18n::text(QStringLiteral("exports.problem.book1m"),
                          {{"period", view.periodCode}, {"kept", daysKeptText(view.daysKept)}});
    }
    return {};
}

} // namespace talvo::exports
