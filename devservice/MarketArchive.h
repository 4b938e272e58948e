#pragma once
// The substitute service's archive: days older than the database boundary are served only
// after an archive load has brought them in; loads expire after a day without use.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace talvo::devservice {

class MarketArchive final {
public:
    static constexpr int kMaxDays = 31;
    static constexpr double kIdleHours = 24;

    MarketArchive(qint64 historyFromMs, qint64 boundaryMs);

    qint64 boundaryMs() const { return m_boundaryMs; }
    // Whether the minute at `atMs` can be served (in the database, or loaded and not expired).
    bool holds(const QString& instrument, qint64 atMs, qint64 nowMs) const;

    struct Refusal {
        int status = 0; // 409 archive_loading or 422 archive_range_too_large
        QString code;
        QString message;
        QJsonObject details;
    };
    // An archive load of [fromMs, boundary): refused when too large; otherwise started (it
    // finishes at once, the caller's retry finds it) and answered with archive_loading.
    // Nothing when every day is already loaded.
    std::optional<Refusal> load(const QString& instrument, qint64 fromMs, qint64 nowMs);

    // The `loaded` list of the coverage answer.
    QJsonArray loadedJson(const QString& instrument, qint64 nowMs) const;

private:
    struct Span {
        qint64 fromMs = 0;
        qint64 toMs = 0;
        qint64 expiresAtMs = 0;
    };
    qint64 m_historyFromMs;
    qint64 m_boundaryMs;
    std::map<QString, std::vector<Span>> m_loaded;
};

} // namespace talvo::devservice
