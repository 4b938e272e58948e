/*
 * Provides pure formatting and estimate functions shared by the administration sections, with no
 * state of their own. Times are always read and written in UTC. Lag, span and size texts come from
 * the translation catalog and the local number format at the moment of the call. JSON goes through
 * jsonText, which wraps scalars so that QJsonDocument, which takes only objects and arrays, can
 * print them, while readJson wraps input so that it can parse them. The space estimates combine
 * historyDays and definitionBytesPerDay into a SpaceEstimate, which SpaceEstimateBox displays.
 */
#include "ui/admin/AdminFormat.h"

#include "ui/i18n/Formatting.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/Translator.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <array>
#include <cmath>
#include <cstdlib>

namespace talvo::admin {

namespace {

// Timeframes in minutes that definitionBytesPerDay counts as larger than a definition's own, when
// they are whole multiples of it.
constexpr std::array<int, 8> kLadderMin{1, 5, 15, 30, 60, 240, 720, 1440};
constexpr double kMinutesPerDay = 1440;

QString jsonText(const QJsonValue& value, QJsonDocument::JsonFormat format)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(format)).trimmed();
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(format)).trimmed();
    if (value.isUndefined() || value.isNull())
        return QStringLiteral("null");
    // A scalar: written inside an array, then unwrapped.
    const QString wrapped = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    // Strips the brackets around the single element, for example "[42]" becomes "42" and "["a"]"
    // becomes "\"a\"".
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace

QString timeText(std::optional<qint64> ms)
{
    if (!ms)
        return kDash.toString();
    return QDateTime::fromMSecsSinceEpoch(*ms, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString utcValueOf(qint64 ms)
{
    // The ISO text of a UTC time has the form "YYYY-MM-DDTHH:mm:ssZ". Keeping 16 characters drops
    // the seconds and the zone, leaving the field's minute format.
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(Qt::ISODate).left(16);
}

std::optional<qint64> utcValueToMs(const QString& value)
{
    return i18n::storedDateTimeToInstantMs(value, QTimeZone::utc());
}

QString spanText(qint64 ms)
{
    // The sign is dropped and the span is rounded to the nearest minute, for example 89 999 ms
    // gives 1.5 minutes, which rounds to 2 min.
    const qint64 minutes = std::llround(static_cast<double>(std::abs(ms)) / kMinuteMs);
    if (minutes < 60)
        return i18n::text(QStringLiteral("duration.min"), {{"n", minutes}});
    const qint64 hours = minutes / 60;
    if (hours < 48) {
        const qint64 rest = minutes % 60;
        if (rest == 0)
            return i18n::text(QStringLiteral("duration.h"), {{"n", hours}});
        return i18n::text(QStringLiteral("duration.hMin"), {{"h", hours}, {"m", rest}});
    }
    // From 48 hours on, whole hours are rounded to days, for example 3 000 min gives 50 h, which
    // becomes 2 d.
    return i18n::text(QStringLiteral("duration.d"), {{"n", std::llround(static_cast<double>(hours) / 24)}});
}

Lag lagOf(std::optional<qint64> startMs, qint64 nowMs)
{
    if (!startMs)
        return Lag{LagLevel::Bad, i18n::text(QStringLiteral("adminCommon.lagNoData"))};
    // The minute starting at startMs ends one minute later, so lag is counted from that end and
    // clamped at zero. For example, a start of 0 and now of 200 000 give 140 000 ms: Warn (from
    // 120 000 up to 600 000) and a "behind" text, since it is at least 60 000.
    const qint64 behind = std::max<qint64>(0, nowMs - (*startMs + kMinuteMs));
    Lag lag;
    lag.level = behind < kLagOkBelowMs ? LagLevel::Ok : behind < kLagWarnBelowMs ? LagLevel::Warn : LagLevel::Bad;
    lag.text = behind < kLagLiveBelowMs
                   ? i18n::text(QStringLiteral("adminCommon.lagLive"))
                   : i18n::text(QStringLiteral("adminCommon.lagBehind"), {{"time", spanText(behind)}});
    return lag;
}

QString sizeText(double bytes)
{
    if (bytes >= 1e9) {
        // Shows one decimal unless it rounds to .0, for example 2.3e9 gives 23 tenths and "2.3
        // GB", while 3.04e9 rounds to 30 tenths and gives "3 GB".
        const bool whole = std::llround(bytes / 1e8) % 10 == 0;
        return i18n::localNumber(bytes / 1e9, whole ? 0 : 1) + QStringLiteral(" GB");
    }
    if (bytes >= 1e6)
        return i18n::localNumber(bytes / 1e6, bytes >= 1e8 ? 0 : 2) + QStringLiteral(" MB");
    return i18n::localNumber(bytes / 1e3, 0) + QStringLiteral(" KB");
}

QString compactJson(const QJsonValue& value)
{
    return jsonText(value, QJsonDocument::Compact);
}

QString indentedJson(const QJsonValue& value)
{
    // Qt indents by four spaces; the console shows two.
    const QStringList lines = jsonText(value, QJsonDocument::Indented).split(u'\n');
    QStringList halved;
    halved.reserve(lines.size());
    for (const QString& line : lines) {
        qsizetype indent = 0;
        while (indent < line.size() && line.at(indent) == u' ')
            ++indent;
        halved.append(line.mid(indent - indent / 2));
    }
    return halved.join(u'\n');
}

JsonRead readJson(const QString& text)
{
    // Wrapped in an array so that a scalar parses too; one element exactly.
    QJsonParseError error{};
    // An empty or blank text parses as an empty array and reports "no value", while "1, 2" yields
    // two items and reports "more than one value".
    const QString wrapped = QLatin1Char('[') + text + QStringLiteral("\n]");
    const QJsonDocument document = QJsonDocument::fromJson(wrapped.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return JsonRead{std::nullopt, error.errorString()};
    const QJsonArray items = document.array();
    if (items.size() != 1)
        return JsonRead{std::nullopt,
                        items.isEmpty() ? QStringLiteral("no value") : QStringLiteral("more than one value")};
    return JsonRead{items.first(), {}};
}

qint64 historyDays(std::optional<qint64> startMs, qint64 nowMs)
{
    if (!startMs || *startMs >= nowMs)
        return 0;
    // Rounds up to started days, for example 1 ms gives 1 and exactly 86 400 000 ms also gives 1.
    return (nowMs - *startMs + kDayMs - 1) / kDayMs;
}

double definitionBytesPerDay(int tfMin, double futureInterval)
{
    // A fractional prediction length is rounded down, and a negative or zero one counts as no
    // prediction.
    const double future = futureInterval > 0 ? std::floor(futureInterval) : 0;
    double own = 0;
    double larger = 0;
    if (tfMin > 0) {
        own = kMinutesPerDay / tfMin;
        // Sums the bars per day of each larger timeframe that divides evenly. For tfMin 5, all of
        // 15, 30, 60, 240, 720 and 1440 qualify, giving 96 + 48 + 24 + 6 + 2 + 1 = 177, against
        // 288 of its own.
        for (int ladder : kLadderMin) {
            if (ladder > tfMin && ladder % tfMin == 0)
                larger += kMinutesPerDay / ladder;
        }
    }
    double bytes = own * 1'300'000 / 1'946 + larger * 860'000 / 1'389;
    // With tfMin ≤ 0, own and larger stay 0, and this per-minute term is skipped. Only the
    // prediction term can then add bytes.
    if (tfMin > 0)
        bytes += kMinutesPerDay * (1 + future) * 4'400'000 / 535'680;
    bytes += own * 2'943'000 / 1'946;
    if (future > 0)
        bytes += kMinutesPerDay * (3'598'000.0 / 28'800 + future * 4'673'000 / 502'560);
    return bytes;
}

double futureIntervalOf(const QJsonValue& prediction)
{
    const QJsonValue interval = prediction.toObject().value(QStringLiteral("futureInterval"));
    // A missing key, a non-object prediction, a non-number or a value ≤ 0 all give 0, which means
    // no prediction.
    return interval.isDouble() && interval.toDouble() > 0 ? interval.toDouble() : 0;
}

SpaceEstimate historyEstimate(std::optional<qint64> startMs, qint64 nowMs, bool withIndicators,
                              const std::optional<std::vector<DefinitionCost>>& definitions)
{
    SpaceEstimate estimate;
    estimate.days = historyDays(startMs, nowMs);
    estimate.perDay = kCandleBytesPerDay;
    if (withIndicators) {
        if (definitions) {
            for (const DefinitionCost& definition : *definitions) {
                // Only active and draft definitions add to the per-day size and to the count;
                // every other status is skipped.
                if (definition.status != u"active" && definition.status != u"draft")
                    continue;
                estimate.perDay += definitionBytesPerDay(definition.tfMin, futureIntervalOf(definition.prediction));
                ++estimate.count;
            }
        } else {
            // When the definitions are not known, fixed figures stand in for them.
            estimate.perDay += kUnknownIndicatorBytesPerDay;
            estimate.count = kUnknownDefinitionCount;
        }
    }
    // For example, 10 days of candles alone give 10 × 339 000 = 3 390 000 bytes.
    estimate.bytes = static_cast<double>(estimate.days) * estimate.perDay;
    return estimate;
}

SpaceEstimate definitionEstimate(int tfMin, double futureInterval, const std::vector<InstrumentHistory>& instruments,
                                 qint64 nowMs)
{
    SpaceEstimate estimate;
    estimate.perDay = definitionBytesPerDay(tfMin, futureInterval);
    for (const InstrumentHistory& instrument : instruments) {
        // The days of every qualifying instrument are added together, so bytes are instrument-days
        // multiplied by the definition's per-day size.
        if (!instrument.indicatorsEnabled || (instrument.status != u"active" && instrument.status != u"paused"))
            continue;
        estimate.days += historyDays(instrument.historyFromMs, nowMs);
        ++estimate.count;
    }
    estimate.bytes = static_cast<double>(estimate.days) * estimate.perDay;
    return estimate;
}

bool isSpaceWarning(double bytes)
{
    return bytes > kSpaceWarningBytes;
}

QString statusText(const QString& status)
{
    const QString key = QStringLiteral("adminCommon.status.") + status;
    // A status without a catalog entry is shown exactly as received.
    return i18n::translator().templateOf(key) ? i18n::text(key) : status;
}

} // namespace talvo::admin
