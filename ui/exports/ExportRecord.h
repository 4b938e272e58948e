#pragma once
// One export as the service lists it (GET /exports, GET /exports/{id}), converted once at the
// boundary, and the small questions the list and the download ask of it.

#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

namespace talvo::exports {

enum class ExportStatus { Queued, Running, Ready, Expired, Failed, Other };

struct ExportRecord final {
    QString id;
    QString instrument;
    QString period;
    QJsonValue spec = QJsonValue::Undefined; // absent for the classic export
    std::optional<int> columns;
    ExportStatus status = ExportStatus::Other;
    double progress = 0;
    QString fileName;
    std::optional<double> bytes;
    std::optional<qint64> rows;
    QString error;
    std::optional<qint64> createdAtMs;
    std::optional<qint64> startedAtMs;
    std::optional<qint64> readyAtMs;
    std::optional<qint64> expiresAtMs;

    bool active() const { return status == ExportStatus::Queued || status == ExportStatus::Running; }
    // Ready and still kept at `nowMs`.
    bool downloadable(qint64 nowMs) const;
};

inline constexpr int kListLimit = 50;

// Nothing for an element that is not an object or has no id.
std::optional<ExportRecord> exportRecordFromJson(const QJsonValue& value);
// The answer's records in order, at most the newest 50; malformed elements dropped.
std::vector<ExportRecord> exportRecordsFromJson(const QJsonValue& answer);
bool anyActive(const std::vector<ExportRecord>& records);

// The service's file name reduced to a bare name: no folders, no leading dots, no characters a
// file system refuses; a fallback for what is left empty.
QString safeFileName(const QString& serviceName, const QString& id);

} // namespace talvo::exports
