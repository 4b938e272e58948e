/*
 * Keeps the user's chart settings rows in memory, keyed by time frame and instrument, and mirrors
 * them to a per-user local cache on every publish. A local edit marks its row pending, bumps its
 * change counter and restarts one save timer whose flush saves every pending row. Loads, flushes
 * and resets run one after another through the step queue. Each row save sends a PUT or a DELETE
 * carrying the last known version, and a version conflict takes the service's row instead. All
 * requests go through `send`, whose callbacks are dropped once the store is disposed.
 */
#include "ui/indicators/ChartSettingsStore.h"

#include "ui/core/LocalStore.h"
#include "ui/market/JsonRead.h"
#include "ui/net/HttpStatus.h"
#include "ui/net/ServiceClient.h"

#include <QJsonArray>
#include <QUrl>

#include <cmath>
#include <limits>
#include <utility>

namespace talvo::indicators {

namespace {

const QString kCollectionPath = QStringLiteral("/me/chart-settings");

// Only an API error with conflict status and code `version_conflict` counts; every other error is
// reported as a failure.
bool isVersionConflict(const net::RequestError& error)
{
    return error.isApi() && error.api.status == net::http::kConflict &&
           error.api.code == QStringLiteral("version_conflict");
}

// Any value that is not a whole, non-negative JSON number within int range gives 0: 3.0 gives 3,
// while 2.5, -1 and the string "4" all give 0.
int versionFrom(const QJsonValue& value)
{
    const double number = value.toDouble(-1);
    const bool whole = value.isDouble() && number >= 0 && number == std::floor(number);
    return whole && number <= std::numeric_limits<int>::max() ? static_cast<int>(number) : 0;
}

} // namespace

// An absent or null `instrument` means the general row, and a non-string or empty instrument
// rejects the item. The settings are normalised, and the version is written only when a pointer is
// given.
std::optional<SettingsRow> settingsRowFromJson(const QJsonValue& value, int* version)
{
    const QJsonObject object = value.toObject();
    const std::optional<market::TimeFrame> tf = market::timeFrameFromText(object.value("tf").toString());
    if (!tf)
        return std::nullopt;
    const QJsonValue instrument = object.value("instrument");
    const bool general = instrument.isUndefined() || instrument.isNull();
    if (!general && (!instrument.isString() || instrument.toString().isEmpty()))
        return std::nullopt;
    SettingsRow row;
    row.tf = *tf;
    row.instrument = general ? QString() : instrument.toString();
    row.settings = normalizeChartSettings(object.value("settings"));
    row.updatedAtMs = market::json::epochMs(object.value("updated_at"));
    if (version)
        *version = versionFrom(object.value("version"));
    return row;
}

ChartSettingsStore::ChartSettingsStore(net::ServiceClient& client, core::Timers& timers, core::LocalStore& store,
                                       QString userId, QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_timers(timers)
    , m_store(store)
    , m_userId(std::move(userId))
{
    // Reading the cache here lets `get` answer before the first `load` returns.
    readCache();
}

ChartSettingsStore::~ChartSettingsStore()
{
    dispose();
}

void ChartSettingsStore::dispose()
{
    // Setting the flag first makes this idempotent and makes any call reached during the teardown
    // return early. Clearing `m_alive` stops callbacks that `send` has already handed out from
    // reaching this object.
    if (m_disposed)
        return;
    m_disposed = true;
    *m_alive = false;
    m_timers.cancel(m_saveTimer);
    m_steps.abort();
    // `std::exchange` leaves `m_held` empty, and the loop aborts only the requests that were
    // waiting out a pause.
    for (auto& [id, held] : std::exchange(m_held, {}))
        held.abort();
}

// The general row of a time frame uses an empty instrument, so it is ordered before that frame's
// instrument rows.
ChartSettingsStore::Key ChartSettingsStore::keyOf(market::TimeFrame tf, const QString& instrument)
{
    return {static_cast<int>(tf), instrument};
}

QString ChartSettingsStore::rowPath(market::TimeFrame tf)
{
    // The time frame text is percent-encoded before it becomes the last path segment.
    return kCollectionPath + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(market::timeFrameText(tf)));
}

ChartSettings ChartSettingsStore::get(market::TimeFrame tf, const QString& instrument) const
{
    // The lookup falls back from the instrument's own row to the general row, then to default
    // settings. An empty instrument goes straight to the general row.
    if (!instrument.isEmpty()) {
        const auto own = m_rows.constFind(keyOf(tf, instrument));
        if (own != m_rows.cend())
            return own->settings;
    }
    const auto general = m_rows.constFind(keyOf(tf, {}));
    return general != m_rows.cend() ? general->settings : ChartSettings{};
}

std::optional<SettingsRow> ChartSettingsStore::entry(market::TimeFrame tf, const QString& instrument) const
{
    // This is an exact lookup with no fallback, so an instrument without its own row gives none.
    const auto found = m_rows.constFind(keyOf(tf, instrument));
    return found == m_rows.cend() ? std::nullopt : std::optional<SettingsRow>(*found);
}

QList<SettingsRow> ChartSettingsStore::ownRows(market::TimeFrame tf) const
{
    QList<SettingsRow> rows; // the map is ordered by instrument within a time frame
    for (const SettingsRow& row : m_rows) {
        if (row.tf == tf && !row.instrument.isEmpty())
            rows << row;
    }
    return rows;
}

int ChartSettingsStore::version(market::TimeFrame tf, const QString& instrument) const
{
    // An unknown row has version 0.
    return m_versions.value(keyOf(tf, instrument), 0);
}

bool ChartSettingsStore::hasPendingWork() const
{
    // A disposed store reports no work, even if rows were left pending.
    if (m_disposed)
        return false;
    return !m_pending.isEmpty() ||
           std::any_of(m_state.cbegin(), m_state.cend(), [](const RowState& state) { return state.inFlight; });
}

void ChartSettingsStore::update(market::TimeFrame tf, const QString& instrument, const Change& change)
{
    if (m_disposed)
        return;
    const Key own = keyOf(tf, instrument);
    // An instrument without its own row edits the general row of the time frame, so the change
    // reaches every instrument that has not been separated.
    const Key key = !instrument.isEmpty() && m_rows.contains(own) ? own : keyOf(tf, {});
    const ChartSettings current = m_rows.contains(key) ? m_rows.value(key).settings : ChartSettings{};
    const ChartSettings next = change(current);
    if (next == current)
        return;
    // A general row brought back to the defaults is dropped, so the next save sends a DELETE.
    // Instrument rows are kept even when they hold the defaults.
    if (key.second.isEmpty() && next == ChartSettings{}) {
        m_rows.remove(key);
    } else {
        SettingsRow row = m_rows.value(key, SettingsRow{tf, key.second, {}, std::nullopt});
        row.settings = next;
        m_rows.insert(key, row);
    }
    markChanged(key);
}

void ChartSettingsStore::separate(market::TimeFrame tf, const QString& instrument)
{
    // This copies the settings currently in effect (the general row, or the defaults) into a new
    // instrument row. It does nothing when that row already exists.
    if (m_disposed || instrument.isEmpty() || m_rows.contains(keyOf(tf, instrument)))
        return;
    m_rows.insert(keyOf(tf, instrument), SettingsRow{tf, instrument, get(tf), std::nullopt});
    markChanged(keyOf(tf, instrument));
}

void ChartSettingsStore::markChanged(const Key& key)
{
    m_conflicted = false;
    m_pending.insert(key);
    // `saveRow` and the resets capture this counter and compare it later, so a change made while a
    // request is under way keeps the row pending.
    ++m_state[key].changeCounter;
    publish();
    m_timers.cancel(m_saveTimer);
    // Restarting the timer saves once, one delay after the last change: edits at 0 ms and 600 ms
    // give a single flush at 1600 ms.
    m_saveTimer = m_timers.once(kSaveDelayMs, [this] {
        m_saveTimer = 0;
        flush();
    });
}

void ChartSettingsStore::publish()
{
    if (m_disposed)
        return;
    writeCache();
    ++m_changeCount;
    emit changed();
}

void ChartSettingsStore::readCache()
{
    // The cache key holds the user id, so each user has their own cache. Invalid items are
    // skipped, and versions are restored together with their rows.
    const QJsonArray items =
        m_store.json(QStringLiteral("talvo.chart.settings.") + m_userId).toObject().value("items").toArray();
    for (const QJsonValue& item : items) {
        int version = 0;
        if (const std::optional<SettingsRow> row = settingsRowFromJson(item, &version)) {
            m_rows.insert(keyOf(row->tf, row->instrument), *row);
            m_versions.insert(keyOf(row->tf, row->instrument), version);
        }
    }
}

void ChartSettingsStore::writeCache() const
{
    QJsonArray items;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        QJsonObject row{{"tf", market::timeFrameText(it->tf)},
                        {"settings", chartSettingsToJson(it->settings)},
                        {"version", m_versions.value(it.key(), 0)}};
        // Nulls for the general instrument and for a missing time stamp are written so that
        // `settingsRowFromJson` reads the row back the same way.
        row.insert("instrument", it->instrument.isEmpty() ? QJsonValue::Null : QJsonValue(it->instrument));
        row.insert("updated_at",
                   it->updatedAtMs ? QJsonValue(static_cast<double>(*it->updatedAtMs)) : QJsonValue::Null);
        items.append(row);
    }
    m_store.setJson(QStringLiteral("talvo.chart.settings.") + m_userId, QJsonObject{{"items", items}});
}

void ChartSettingsStore::enqueue(Steps::Step step)
{
    if (m_disposed)
        return;
    m_steps.enqueue(std::move(step));
}

void ChartSettingsStore::send(const QByteArray& method, const QString& path, net::RequestOptions options,
                              std::function<void(const net::RequestResult&)> done)
{
    // Every request gets an id. The first pause callback stores its abort controller in `m_held`
    // while the request waits, and the second callback removes it.
    std::weak_ptr<bool> alive = m_alive;
    // A rate-limit pause delays the request instead of failing it. The request is aborted only
    // while it waits (a disposed store drops what has not gone yet); one under way still lands.
    const quint64 id = m_nextHeld++;
    net::AbortController whileHeld;
    options.signal = whileHeld.signal();
    options.waitOutPause = net::PauseWait{[this, alive, id, whileHeld](const net::RequestError&) {
                                              if (alive.lock())
                                                  m_held.insert({id, whileHeld});
                                          },
                                          [this, alive, id] {
                                              if (alive.lock())
                                                  m_held.erase(id);
                                          }};
    // Once the store is disposed, `done` is never called, so queued steps and joins waiting on it
    // are not resumed.
    m_client.request(method, path, std::move(options), [alive, done](const net::RequestResult& r) {
        if (alive.lock())
            done(r);
    });
}

void ChartSettingsStore::load(Done done)
{
    enqueue([this, done](const Steps::Done& next) {
        send("GET", kCollectionPath, {}, [this, done, next](const net::RequestResult& result) {
            // A failed load leaves every row as it was; the error is reported and the queue moves
            // on.
            if (!result.ok()) {
                if (done)
                    done(result.error);
                next();
                return;
            }
            QMap<Key, QJsonObject> remote;
            for (const QJsonValue& item : result.value.toObject().value("items").toArray()) {
                if (const std::optional<SettingsRow> row = settingsRowFromJson(item))
                    remote.insert(keyOf(row->tf, row->instrument), item.toObject());
            }
            // This walks the union of local and service keys. A local row that the service no
            // longer has, and that has no pending change, is removed together with its version.
            QSet<Key> keys(m_rows.keyBegin(), m_rows.keyEnd());
            for (auto it = remote.cbegin(); it != remote.cend(); ++it)
                keys.insert(it.key());
            for (const Key& key : keys) {
                if (m_pending.contains(key))
                    continue; // a local change wins until it is saved
                if (remote.contains(key))
                    takeServiceRow(key, remote.value(key));
                else {
                    m_rows.remove(key);
                    m_versions.remove(key);
                }
            }
            publish();
            if (done)
                done(std::nullopt);
            next();
        });
    });
}

// An item that does not parse leaves the local row and version untouched.
void ChartSettingsStore::takeServiceRow(const Key& key, const QJsonObject& json)
{
    int version = 0;
    const std::optional<SettingsRow> row = settingsRowFromJson(json, &version);
    if (!row)
        return;
    m_rows.insert(key, *row);
    m_versions.insert(key, version);
}

void ChartSettingsStore::flush(Done done)
{
    enqueue([this, done](const Steps::Done& next) {
        // The pending set is read when this step runs, not when `flush` is called. If nothing is
        // pending, the failed flag is cleared.
        const QList<Key> keys(m_pending.cbegin(), m_pending.cend());
        if (keys.isEmpty()) {
            m_failed = false;
            if (done)
                done(std::nullopt);
            next();
            return;
        }
        std::vector<Steps::Step> saves;
        for (const Key& key : keys)
            saves.push_back([this, key](const Steps::Done& saved) { saveRow(key, false, saved); });
        // Every pending row is saved at once, and the join waits for all of them. The first error,
        // if any, sets the failed flag.
        m_steps.run(Steps::parallel(std::move(saves), Steps::Join::All),
                    [this, done, next](const Steps::Error& firstError) {
                        m_failed = firstError.has_value();
                        publish();
                        if (done)
                            done(firstError);
                        next();
                    });
    });
}

void ChartSettingsStore::sendNow()
{
    if (m_disposed)
        return;
    // This bypasses the queue and does not wait for a request already under way. `keepAlive` is
    // set from `immediate`, and no `done` is given, so failures are not observed.
    m_timers.cancel(m_saveTimer);
    m_saveTimer = 0;
    for (const Key& key : QList<Key>(m_pending.cbegin(), m_pending.cend()))
        saveRow(key, true, {});
}

void ChartSettingsStore::saveRow(const Key& key, bool immediate, Done done)
{
    RowState& state = m_state[key];
    // A queued save waits behind a request already under way for the same row and is rerun from
    // `afterRequest` when that response arrives.
    if (!immediate && state.inFlight) {
        state.afterRequest.push_back([this, key, done] { saveRow(key, false, done); });
        return;
    }
    // A row an earlier save already cleared from the pending set completes at once without a
    // request.
    if (m_disposed || !m_pending.contains(key)) {
        if (done)
            done(std::nullopt);
        return;
    }
    const int counter = state.changeCounter;
    const std::optional<SettingsRow> row =
        m_rows.contains(key) ? std::optional<SettingsRow>(m_rows.value(key)) : std::nullopt;
    const int version = m_versions.value(key, 0);
    const quint64 request = m_nextRequest++;
    // Only the newest request of a row clears `inFlight` and applies its result, so an older
    // response arriving late changes nothing.
    state.latestRequest = request;
    state.inFlight = true;

    const auto tf = static_cast<market::TimeFrame>(key.first);
    net::RequestOptions options;
    options.keepAlive = immediate;
    if (!key.second.isEmpty())
        options.query.append({QStringLiteral("instrument"), key.second});
    QByteArray method = "PUT";
    // A row still present is PUT with its settings and version; a removed row is deleted with the
    // version placed first in the query.
    if (row) {
        options.body = QJsonObject{{"settings", chartSettingsToJson(row->settings)}, {"version", version}};
    } else {
        method = "DELETE";
        options.query.prepend({QStringLiteral("version"), version});
    }

    const auto finish = [this, key, request, counter, row, method, done](const net::RequestResult& result) {
        RowState& rowState = m_state[key];
        const bool latest = rowState.latestRequest == request;
        if (latest)
            rowState.inFlight = false;
        std::optional<net::RequestError> failure;
        if (!result.ok()) {
            // A conflict is not passed to `done` as a failure. Only the newest request adopts the
            // service's row.
            if (isVersionConflict(*result.error)) {
                if (latest) {
                    const QJsonValue details = result.error->api.details;
                    adopt(key, details.toObject().value("current"),
                          row ? std::optional<ChartSettings>(row->settings) : std::nullopt);
                }
            } else {
                failure = result.error;
            }
        } else if (latest) {
            if (method == "PUT") {
                int version = 0;
                const std::optional<SettingsRow> stored = settingsRowFromJson(result.value, &version);
                // The version is taken from the returned row, or from a bare `version` field when
                // the body is not a valid row.
                m_versions.insert(key, stored ? version : versionFrom(result.value.toObject().value("version")));
                const bool replaced = rowState.changeCounter != counter;
                // The time stamp is copied only when no edit happened after the request was built.
                if (stored && !replaced && m_rows.contains(key))
                    m_rows[key].updatedAtMs = stored->updatedAtMs;
            } else {
                m_versions.remove(key);
            }
            // Example: the counter was 3 when the request was built, and an edit since then made
            // it 4, so the row stays pending for the next save.
            if (rowState.changeCounter == counter)
                m_pending.remove(key);
        }
        // The waiters are moved out before they run, so a resumed save can queue fresh waiters on
        // the emptied list.
        auto waiting = std::move(rowState.afterRequest);
        rowState.afterRequest.clear();
        if (done)
            done(failure);
        for (const auto& resume : waiting)
            resume();
    };
    send(method, rowPath(tf), options, finish);
}

void ChartSettingsStore::adopt(const Key& key, const QJsonValue& current, const std::optional<ChartSettings>& wanted)
{
    std::optional<ChartSettings> theirs;
    // A current row from the service replaces the local row; otherwise the row is removed. Either
    // way, the row is no longer pending.
    if (current.isObject()) {
        takeServiceRow(key, current.toObject());
        theirs = m_rows.contains(key) ? std::optional<ChartSettings>(m_rows.value(key).settings) : std::nullopt;
    } else {
        m_rows.remove(key);
        m_versions.remove(key);
    }
    m_pending.remove(key);
    // The conflict flag is raised only when the service's state differs from what was being saved.
    // Both sides having no row counts as the same, and so does a PUT of X meeting X.
    const bool same = (theirs && wanted && *theirs == *wanted) || (!theirs && !wanted);
    if (!same)
        m_conflicted = true;
}

void ChartSettingsStore::reset(market::TimeFrame tf, const QString& instrument, Done done)
{
    enqueue([this, tf, instrument, done](const Steps::Done& next) {
        m_conflicted = false;
        const Key key = keyOf(tf, instrument);
        // Keeps the change counter from when this step starts, so an edit made during the request
        // survives the reset.
        const int counter = m_state[key].changeCounter;
        net::RequestOptions options;
        options.query.append({QStringLiteral("version"), m_versions.value(key, 0)});
        if (!instrument.isEmpty())
            options.query.append({QStringLiteral("instrument"), instrument});
        send("DELETE", rowPath(tf), options, [this, key, counter, done, next](const net::RequestResult& result) {
            std::optional<net::RequestError> failure;
            if (!result.ok()) {
                // On a conflict the service's row is taken. If the service still has a row, the
                // reset is reported as failed; if the row is already gone, it counts as success.
                if (isVersionConflict(*result.error)) {
                    const QJsonValue current = result.error->api.details.toObject().value("current");
                    adopt(key, current, std::nullopt);
                    if (current.isObject())
                        failure = result.error;
                } else {
                    failure = result.error;
                }
            } else {
                m_versions.remove(key);
                if (m_state[key].changeCounter == counter) {
                    m_rows.remove(key);
                    m_pending.remove(key);
                }
            }
            publish();
            if (done)
                done(failure);
            next();
        });
    });
}

void ChartSettingsStore::resetAll(Done done)
{
    enqueue([this, done](const Steps::Done& next) {
        m_conflicted = false;
        QMap<Key, int> counters;
        // The counters of every known row are saved. A row never edited has no state and compares
        // 0 with 0, so it is removed on success.
        for (auto it = m_state.cbegin(); it != m_state.cend(); ++it)
            counters.insert(it.key(), it->changeCounter);
        send("DELETE", kCollectionPath, {}, [this, counters, done, next](const net::RequestResult& result) {
            if (result.ok()) {
                m_versions.clear();
                // After a successful delete, every row with no edit since the step started is
                // removed. On failure, nothing but the publish happens.
                for (const Key& key : QList<Key>(m_rows.keyBegin(), m_rows.keyEnd())) {
                    if (m_state.value(key).changeCounter == counters.value(key, 0)) {
                        m_rows.remove(key);
                        m_pending.remove(key);
                    }
                }
            }
            publish();
            if (done)
                done(result.error);
            next();
        });
    });
}

} // namespace talvo::indicators
