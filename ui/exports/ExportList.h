#pragma once
// The export list's data and clock: GET /exports converted into records, the list's own "now"
// (so expiry texts and the ready/expired badges move on), and one repeating timer: every 3,000 ms
// a reload while anything is queued or running, else every 60,000 ms only the clock. The timer is
// re-armed when that condition changes and stops with the list.

#include "ui/core/Timers.h"
#include "ui/exports/ExportRecord.h"
#include "ui/net/ApiError.h"

#include <QObject>

#include <optional>
#include <vector>

namespace talvo::net {
class ResourceLoader;
class ServiceClient;
} // namespace talvo::net

namespace talvo::exports {

inline constexpr qint64 kActiveRefreshMs = 3'000;
inline constexpr qint64 kIdleTickMs = 60'000;

class ExportList final : public QObject {
    Q_OBJECT
public:
    ExportList(net::ServiceClient& client, core::Timers& timers, QObject* parent = nullptr);
    ~ExportList() override;

    void start();
    void reload();

    const std::vector<ExportRecord>& records() const { return m_records; }
    qint64 nowMs() const { return m_nowMs; }
    net::ResourceLoader* loader() const { return m_loader; }
    // The period the timer runs with now (0 before the first answer).
    qint64 tickMs() const { return m_tickMs; }

signals:
    void changed();

private:
    void adopt();
    void arm(qint64 periodMs);
    void tick();

    core::Timers& m_timers;
    net::ResourceLoader* m_loader;
    std::vector<ExportRecord> m_records;
    qint64 m_nowMs = 0;
    qint64 m_tickMs = 0;
    core::TimerId m_timer = 0;
};

} // namespace talvo::exports
