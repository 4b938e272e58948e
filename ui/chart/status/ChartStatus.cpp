/*
 * Builds every status bar item and the chip from one ChartStatusInputs. deriveChartStatus fills a
 * ChartStatus step by step through small helpers, and they share only the inputs and the resolved
 * user zone. In connectionOf and chipOf the first matching check wins, so the order of the checks
 * is the precedence. Apart from the localised texts and zone lookups, nothing reads state outside
 * the inputs.
 */
#include "ui/chart/status/ChartStatus.h"

#include "ui/i18n/Durations.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/ZoneTime.h"
#include "ui/widgets/RateLimitLine.h"

#include <algorithm>
#include <cmath>

namespace talvo::status {

namespace {

constexpr qint64 kMsPerMinute = 60'000;
const QString kUnknownTime = QStringLiteral("—");

// Offline beats a rate pause, which beats a failure, which beats delay. Delay counts only when a
// store exists.
ConnectionState connectionOf(const ChartStatusInputs& in)
{
    if (!in.online)
        return ConnectionState::Offline;
    if (in.ratePauseS)
        return ConnectionState::RatePause;
    if (in.currentFailed)
        return ConnectionState::Failed;
    if (in.hasStore && isDelayed(in))
        return ConnectionState::Delayed;
    return ConnectionState::Connected;
}

void fillConnection(ChartStatus& status, const ChartStatusInputs& in)
{
    status.connection = connectionOf(in);
    switch (status.connection) {
    case ConnectionState::Offline:
        status.connectionDot = DotKind::Offline;
        status.connectionText = i18n::text(QStringLiteral("shell.offline"));
        break;
    case ConnectionState::RatePause:
        status.connectionDot = DotKind::Stale;
        // ratePauseS holds a value here, because connectionOf picks RatePause only when it does.
        status.connectionText = widgets::rateLimitLineText(*in.ratePauseS);
        break;
    case ConnectionState::Failed:
        status.connectionDot = DotKind::Offline;
        status.connectionText = i18n::text(QStringLiteral("chart.lostRetrying"));
        break;
    case ConnectionState::Delayed:
        status.connectionDot = DotKind::Stale;
        status.connectionText = i18n::text(QStringLiteral("chart.delayed"));
        break;
    case ConnectionState::Connected:
        status.connectionDot = DotKind::Connected;
        status.connectionText = i18n::text(QStringLiteral("shell.connected"));
        break;
    }
}

QString lastProcessedText(const ChartStatusInputs& in, const QTimeZone& zone)
{
    const std::optional<qint64> minuteMs = lastProcessedMinuteMs(in.asOfMs);
    // With asOf unknown the time shows as a dash and the offset is empty, so the result is trimmed
    // at its ends.
    if (!minuteMs)
        return i18n::text(QStringLiteral("chart.lastProcessed"),
                          {{QStringLiteral("time"), kUnknownTime}, {QStringLiteral("offset"), QString()}})
            .trimmed();
    return i18n::text(QStringLiteral("chart.lastProcessed"),
                      {{QStringLiteral("time"), i18n::formatDateTime(*minuteMs, zone)},
                       {QStringLiteral("offset"), i18n::offsetLabelAt(*minuteMs, zone)}});
}

std::optional<QString> archiveText(const ChartStatusInputs& in)
{
    // Example: an archive load first seen at 1000 with now at 1300 has run 300 ms, under 400, so
    // it is not shown yet.
    if (!in.archiveStartMs || in.nowMs - *in.archiveStartMs < kArchiveShownAfterMs)
        return std::nullopt;
    QString text = i18n::text(QStringLiteral("archive.loadingTitle"));
    if (in.archiveDaysLeft && std::isfinite(*in.archiveDaysLeft)) {
        // Days are rounded and kept at 0 or more; for example, 2.6 becomes 3. A missing or
        // non-finite count leaves out the days part.
        const double daysLeft = std::max(0.0, std::round(*in.archiveDaysLeft));
        text += QStringLiteral(" · ") + i18n::plural(QStringLiteral("archive.daysLeft"), daysLeft);
    }
    return text;
}

void fillZones(ChartStatus& status, const ChartStatusInputs& in, const QTimeZone& userZone)
{
    // The title names an empty user zone as UTC; any other name is shown as given.
    const QString userName = in.userZone.isEmpty() ? QStringLiteral("UTC") : in.userZone;
    status.local = i18n::text(QStringLiteral("chart.local"),
                              {{QStringLiteral("offset"), i18n::offsetLabelAt(in.nowMs, userZone)}});
    status.localTitle = i18n::text(QStringLiteral("chart.localTitle"), {{QStringLiteral("tz"), userName}});
    // When the exchange zone is unusable, exchange stays empty and exchangeTitle stays empty, so
    // the bar hides that item.
    if (!i18n::isUsableZone(in.exchangeZone))
        return;
    const QTimeZone exchangeZone = i18n::zoneNamed(in.exchangeZone);
    status.exchange = i18n::text(QStringLiteral("chart.exchange"),
                                 {{QStringLiteral("city"), i18n::zoneDisplayName(in.exchangeZone)},
                                  {QStringLiteral("offset"), i18n::offsetLabelAt(in.nowMs, exchangeZone)}});
    status.exchangeTitle = i18n::text(QStringLiteral("chart.exchangeTitle"), {{QStringLiteral("tz"), in.exchangeZone}});
}

std::optional<StatusChip> chipOf(const ChartStatusInputs& in, const QTimeZone& zone)
{
    // A rate pause gives a chip even without a store; every later chip needs one.
    if (in.ratePauseS)
        return StatusChip{ChipKind::RatePause, DotKind::Stale, widgets::rateLimitLineText(*in.ratePauseS), {}};
    if (!in.hasStore)
        return std::nullopt;
    // A failure gives the lost-retry chip only while online; while offline, the check falls
    // through to the delay chip below.
    if (in.currentFailed && in.online)
        return StatusChip{ChipKind::LostRetry, DotKind::Offline, i18n::text(QStringLiteral("chart.lostRetry")), {}};
    if (isDelayed(in)) {
        // A failure while offline is told by the status bar; the chip still says how old the data is.
        const std::optional<qint64> minuteMs = lastProcessedMinuteMs(in.asOfMs);
        const QString time = minuteMs ? i18n::formatTimeOrDateTime(*minuteMs, in.nowMs, zone) : kUnknownTime;
        return StatusChip{ChipKind::NoFresh,
                          DotKind::Stale,
                          i18n::text(QStringLiteral("chart.noFresh"), {{QStringLiteral("time"), time}}),
                          {}};
    }
    // A loader or heatmap trouble shows only when no rate pause, failure or delay applies.
    const std::optional<market::Trouble> trouble = combinedTrouble(in.loaderTrouble, in.heatmapTrouble);
    if (!trouble)
        return std::nullopt;
    const bool retrying = *trouble == market::Trouble::Retrying;
    return StatusChip{retrying ? ChipKind::TroubleRetrying : ChipKind::TroubleParked, DotKind::Stale,
                      retrying ? i18n::text(QStringLiteral("chart.troubleRetrying"))
                               : i18n::text(QStringLiteral("chart.troubleParked")),
                      i18n::text(QStringLiteral("chart.troubleTitle"))};
}

} // namespace

bool isDelayed(const ChartStatusInputs& inputs)
{
    if (inputs.replaying)
        return false;
    // An unknown asOf counts as delayed. Otherwise the age must exceed 180 000 ms, so exactly 180
    // 000 is not delayed.
    return inputs.asOfMs <= 0 || inputs.nowMs - inputs.asOfMs > kDelayedAfterMs;
}

std::optional<qint64> lastProcessedMinuteMs(qint64 asOfMs)
{
    if (asOfMs <= 0)
        return std::nullopt;
    const qint64 lastMs = asOfMs - 1;
    // Example: asOf 12:05:00.000 gives 12:04:59.999 and so the minute 12:04, while asOf
    // 12:05:00.001 gives 12:05.
    return lastMs - lastMs % kMsPerMinute;
}

std::optional<market::Trouble> combinedTrouble(std::optional<market::Trouble> loader,
                                               std::optional<market::Trouble> heatmap)
{
    if (loader == market::Trouble::Retrying || heatmap == market::Trouble::Retrying)
        return market::Trouble::Retrying;
    // Neither is retrying here, so the loader's trouble is preferred when both are set.
    return loader ? loader : heatmap;
}

ChartStatus deriveChartStatus(const ChartStatusInputs& inputs)
{
    // The user zone is resolved once and reused for the last processed time, the zone items and
    // the chip's time.
    const QTimeZone userZone = i18n::zoneNamed(inputs.userZone);
    ChartStatus status;
    fillConnection(status, inputs);
    if (inputs.hasStore) {
        status.lastProcessed = lastProcessedText(inputs, userZone);
        // The age is left out while replaying or when asOf is unknown.
        if (!inputs.replaying && inputs.asOfMs > 0)
            status.age = i18n::agoTextSince(inputs.asOfMs, inputs.nowMs);
    }
    if (inputs.loadingOlder)
        status.loadingEarlier = i18n::text(QStringLiteral("chart.loadingEarlier"));
    status.archive = archiveText(inputs);
    fillZones(status, inputs, userZone);
    status.chip = chipOf(inputs, userZone);
    return status;
}

} // namespace talvo::status
