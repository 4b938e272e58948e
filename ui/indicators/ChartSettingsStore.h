#pragma once
// The signed-in user's chart settings rows (general per time frame, separate per instrument and
// time frame): cached locally so the chart draws at once, saved 1 s after the last change with
// optimistic versions, the service's row adopted on a version conflict, and rate-limit pauses
// waited out. One store per user; a disposed store ignores every call.

#include "ui/core/AsyncSteps.h"
#include "ui/core/Timers.h"
#include "ui/indicators/ChartSettings.h"
#include "ui/net/AbortSignal.h"
#include "ui/net/ApiError.h"

#include <QMap>
#include <QObject>
#include <QSet>

#include <functional>
#include <map>
#include <optional>

namespace talvo::core {
class LocalStore;
}
namespace talvo::net {
class ServiceClient;
struct RequestOptions;
struct RequestResult;
} // namespace talvo::net

namespace talvo::indicators {

struct SettingsRow final {
    market::TimeFrame tf = market::TimeFrame::M1;
    QString instrument; // empty for the general row
    ChartSettings settings;
    std::optional<qint64> updatedAtMs;
};

class ChartSettingsStore final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kSaveDelayMs = 1000;
    using Done = std::function<void(const std::optional<net::RequestError>&)>;
    using Change = std::function<ChartSettings(const ChartSettings&)>;

    ChartSettingsStore(net::ServiceClient& client, core::Timers& timers, core::LocalStore& store, QString userId,
                       QObject* parent = nullptr);
    ~ChartSettingsStore() override;

    ChartSettings get(market::TimeFrame tf, const QString& instrument = {}) const;
    std::optional<SettingsRow> entry(market::TimeFrame tf, const QString& instrument = {}) const;
    QList<SettingsRow> ownRows(market::TimeFrame tf) const;
    bool failed() const { return m_failed; }
    bool conflicted() const { return m_conflicted; }
    int changeCount() const { return m_changeCount; }
    int version(market::TimeFrame tf, const QString& instrument = {}) const;
    // Whether changes wait to be sent or saves are still under way.
    bool hasPendingWork() const;

    void update(market::TimeFrame tf, const QString& instrument, const Change& change);
    void separate(market::TimeFrame tf, const QString& instrument);
    void load(Done done = {});
    void flush(Done done = {});
    // Sends every pending row now with keep-alive, outside the queue, ignoring failures.
    void sendNow();
    void reset(market::TimeFrame tf, const QString& instrument, Done done = {});
    void resetAll(Done done = {});
    void dispose();

signals:
    void changed();

private:
    using Key = QPair<int, QString>; // time frame index, instrument
    struct RowState {
        int changeCounter = 0;
        quint64 latestRequest = 0;
        bool inFlight = false;
        std::vector<std::function<void()>> afterRequest;
    };

    static Key keyOf(market::TimeFrame tf, const QString& instrument);
    static QString rowPath(market::TimeFrame tf);
    void markChanged(const Key& key);
    void publish();
    void readCache();
    void writeCache() const;
    using Steps = core::AsyncSteps<net::RequestError>;
    // Runs `step` after the loads, saves and resets queued before it.
    void enqueue(Steps::Step step);
    void send(const QByteArray& method, const QString& path, net::RequestOptions options,
              std::function<void(const net::RequestResult&)> done);
    void saveRow(const Key& key, bool immediate, Done done);
    void adopt(const Key& key, const QJsonValue& current, const std::optional<ChartSettings>& wanted);
    void takeServiceRow(const Key& key, const QJsonObject& row);

    net::ServiceClient& m_client;
    core::Timers& m_timers;
    core::LocalStore& m_store;
    QString m_userId;
    bool m_disposed = false;
    QMap<Key, SettingsRow> m_rows;
    QMap<Key, int> m_versions;
    QSet<Key> m_pending;
    QMap<Key, RowState> m_state;
    quint64 m_nextRequest = 1;
    bool m_failed = false;
    bool m_conflicted = false;
    int m_changeCount = 0;
    core::TimerId m_saveTimer = 0;
    Steps m_steps;                                  // the queue, and the join of the rows a flush saves
    std::map<quint64, net::AbortController> m_held; // requests waiting for the rate-limit pause to end
    quint64 m_nextHeld = 1;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// A row of the service's list (or of the cache): none when its time frame or instrument is invalid.
std::optional<SettingsRow> settingsRowFromJson(const QJsonValue& value, int* version = nullptr);

} // namespace talvo::indicators
