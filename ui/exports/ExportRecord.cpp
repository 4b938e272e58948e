/*
 * Converts one element of the service's export list into an ExportRecord, checking each field's
 * JSON type and range so later code sees only usable values. Non-numbers and non-finite numbers
 * become none, times are floored to whole milliseconds, and unknown statuses become Other.
 * exportRecordsFromJson applies this to an array, and safeFileName turns the service's file name
 * into a bare local name.
 */
#include "ui/exports/ExportRecord.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace talvo::exports {

namespace {

// 2^53 - 1, the largest integer a JSON double holds exactly; larger times and counts are treated
// as absent.
constexpr double kMaxExactMs = 9'007'199'254'740'991.0;

std::optional<double> finite(const QJsonValue& value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

std::optional<qint64> epochMs(const QJsonValue& value)
{
    const auto number = finite(value);
    if (!number || std::abs(*number) > kMaxExactMs)
        return std::nullopt;
    return qint64(std::floor(*number));
}

ExportStatus statusOf(const QString& text)
{
    if (text == QStringLiteral("queued"))
        return ExportStatus::Queued;
    if (text == QStringLiteral("running"))
        return ExportStatus::Running;
    if (text == QStringLiteral("ready"))
        return ExportStatus::Ready;
    if (text == QStringLiteral("expired"))
        return ExportStatus::Expired;
    if (text == QStringLiteral("failed"))
        return ExportStatus::Failed;
    return ExportStatus::Other;
}

QString idText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    // A numeric id becomes its integer text, so 42 gives "42"; anything else gives an empty id,
    // which the caller rejects.
    if (const auto number = finite(value); number && std::abs(*number) <= kMaxExactMs)
        return QString::number(qint64(*number));
    return {};
}

} // namespace

bool ExportRecord::downloadable(qint64 nowMs) const
{
    // A ready export without an expiry time is not offered for download.
    return status == ExportStatus::Ready && expiresAtMs && *expiresAtMs > nowMs;
}

std::optional<ExportRecord> exportRecordFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    ExportRecord record;
    record.id = idText(object.value("id"));
    if (record.id.isEmpty())
        return std::nullopt;
    record.instrument = object.value("instrument").toString();
    record.period = object.value("period").toString();
    if (object.value("spec").isObject())
        record.spec = object.value("spec");
    if (const auto columns = finite(object.value("columns")))
        record.columns = int(std::clamp(*columns, 0.0, 1e9));
    record.status = statusOf(object.value("status").toString());
    record.progress = std::clamp(finite(object.value("progress")).value_or(0), 0.0, 100.0);
    record.fileName = object.value("file_name").toString();
    record.bytes = finite(object.value("bytes"));
    if (const auto rows = finite(object.value("rows")); rows && std::abs(*rows) <= kMaxExactMs)
        record.rows = qint64(*rows);
    record.error = object.value("error").toString();
    record.createdAtMs = epochMs(object.value("created_at"));
    record.startedAtMs = epochMs(object.value("started_at"));
    record.readyAtMs = epochMs(object.value("ready_at"));
    record.expiresAtMs = epochMs(object.value("expires_at"));
    return record;
}

std::vector<ExportRecord> exportRecordsFromJson(const QJsonValue& answer)
{
    std::vector<ExportRecord> records;
    for (const QJsonValue& element : answer.toArray()) {
        // The limit counts kept records only, so dropped elements do not use up the 50; a
        // non-array answer yields no records.
        if (records.size() >= size_t(kListLimit))
            break;
        if (auto record = exportRecordFromJson(element))
            records.push_back(std::move(*record));
    }
    return records;
}

bool anyActive(const std::vector<ExportRecord>& records)
{
    return std::any_of(records.begin(), records.end(), [](const ExportRecord& r) { return r.active(); });
}

QString safeFileName(const QString& serviceName, const QString& id)
{
    static const QRegularExpression refused(QStringLiteral("[\\x00-\\x1f<>:\"|?*\\\\/]"));
    QString name = serviceName;
    name.replace(u'\\', u'/');
    // Once backslashes become slashes, both separators mark folders, so only the text after the
    // last one remains.
    name = name.section(u'/', -1);
    name.replace(refused, QStringLiteral("_"));
    // Runs after the reserved characters are replaced: C:\x\.hidden.csv. leaves .hidden.csv. after
    // the folder cut, then hidden.csv once the leading dot and the trailing dot go.
    while (name.startsWith(u'.') || name.startsWith(u' '))
        name.remove(0, 1);
    name = name.trimmed();
    while (name.endsWith(u'.'))
        name.chop(1);
    if (name.isEmpty())
        name = QStringLiteral("talvo-export-%1.csv.gz").arg(QString(id).replace(refused, QStringLiteral("_")));
    return name;
}

} // namespace talvo::exports
