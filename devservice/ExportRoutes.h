#pragma once
// The substitute service's data exports: GET /exports, POST /exports/estimate, POST /exports
// (202; the same request while it is active gets the same id; a third active one is refused with
// 409), GET /exports/{id} and GET /exports/{id}/download (gzip, streamed from disk; 409 before it
// is ready, 404 once expired). An export moves queued → running (with progress, while its file
// is written a slice at a time) → ready → expired 24 h later. The clock is the store's own, so
// tests can move it:
//   POST /api/v1/dev/exports {"advance_ms": n, "rows_per_tick": n}   moves the clock; paces the work (0: full speed)
//   POST /api/v1/dev/exports/sample {"email": e, "bytes": n}          an export of about n bytes

#include "devservice/Accounts.h"
#include "devservice/DevRouter.h"
#include "devservice/MarketWindows.h"

#include <QJsonObject>
#include <QObject>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace talvo::devservice {

class ExportWriter;
class GzipFile;

class ExportRoutes final : public QObject {
public:
    static constexpr qint64 kKeptMs = 24 * 3'600'000;
    static constexpr int kMaxActive = 2;
    static constexpr int kListLimit = 50;

    ExportRoutes(Accounts& accounts, std::shared_ptr<MarketState> market, QObject* parent = nullptr);
    ~ExportRoutes() override;

    void addRoutes(DevRouter& router);
    qint64 nowMs() const;

private:
    struct Job;
    DevReply list(const DevUser& user);
    DevReply estimate(const DevUser& user, const QJsonObject& body);
    DevReply create(const DevUser& user, const QJsonObject& body);
    DevReply one(const DevUser& user, const QString& id);
    DevReply download(const DevUser& user, const QString& id);
    DevReply devControl(const QJsonObject& body);
    DevReply devSample(const QJsonObject& body);
    Job* find(const DevUser& user, const QString& id);
    QJsonObject recordJson(const Job& job) const;
    QString statusOf(const Job& job) const;
    void work();

    Accounts& m_accounts;
    std::shared_ptr<MarketState> m_market;
    std::vector<std::unique_ptr<Job>> m_jobs; // oldest first
    QTemporaryDir m_files;
    QTimer m_worker;
    qint64 m_clockOffsetMs = 0;
    int m_rowsPerTick = 0; // 0: as many rows as a tick's budget allows
    int m_nextId = 1;
};

} // namespace talvo::devservice
