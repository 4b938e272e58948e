/*
 * Keeps the user's colour settings and the administrators' theme colours in a per-user local cache
 * and in step with the service, each signalling changed() after an update. ColourStore reads its
 * cache on construction, load fetches /me/colors, and change applies an edit, publishes it and
 * restarts a debounced flush that sends the settings with the held version. The reply to that PUT
 * either takes the new version, adopts the server's copy on a version conflict or marks the
 * failure. ThemeColoursStore reads /theme-colors with one read at a time and a re-read gap, and
 * put installs an administrator's save, which makes a read already in flight be ignored. Callbacks
 * hold the alive flag weakly so that one arriving after the store is destroyed returns without
 * touching members.
 */
#include "ui/indicators/ColourStores.h"

#include "ui/core/LocalStore.h"
#include "ui/net/HttpStatus.h"
#include "ui/net/ServiceClient.h"

#include <QJsonDocument>

namespace talvo::indicators {

namespace {

// A conflict is an API error whose status equals net::http::kConflict and whose code is
// "version_conflict"; any other failure is handled as a plain save failure.
bool isVersionConflict(const net::RequestError& error)
{
    return error.isApi() && error.api.status == net::http::kConflict &&
           error.api.code == QStringLiteral("version_conflict");
}

int versionOf(const QJsonValue& value)
{
    // A missing, non-numeric or negative version reads as 0.
    return value.isDouble() && value.toDouble() >= 0 ? value.toInt() : 0;
}

} // namespace

ColourStore::ColourStore(net::ServiceClient& client, core::Timers& timers, core::LocalStore& store, QString userId,
                         QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_timers(timers)
    , m_store(store)
    , m_cacheKey(QStringLiteral("talvo.colors.") + userId)
{
    // A malformed or missing cache yields default settings and version 0.
    const QJsonObject cached = m_store.json(m_cacheKey).toObject();
    m_colours = normalizeColourSettings(cached.value("colors"));
    m_version = versionOf(cached.value("version"));
}

ColourStore::~ColourStore()
{
    dispose();
}

// Repeat calls do nothing; the pending save timer is cancelled, so unsaved edits are not sent.
void ColourStore::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    *m_alive = false;
    m_timers.cancel(m_saveTimer);
}

void ColourStore::publish()
{
    if (m_disposed)
        return;
    // The cache is written before the signal, so listeners and the next start see the same state.
    m_store.setJson(m_cacheKey, QJsonObject{{"colors", colourSettingsToJson(m_colours)}, {"version", m_version}});
    emit changed();
}

void ColourStore::load()
{
    if (m_disposed)
        return;
    m_loading = true;
    std::weak_ptr<bool> alive = m_alive;
    m_client.get(QStringLiteral("/me/colors"), {}, {}, [this, alive](const net::RequestResult& result) {
        if (!alive.lock())
            return;
        m_loading = false;
        if (!result.ok()) {
            m_loadError = result.error;
            publish();
            return;
        }
        m_loadError.reset();
        // While local edits are unsaved the server's answer is not applied, so they are not lost;
        // the store is still marked loaded.
        if (!m_dirty) {
            const QJsonObject answer = result.value.toObject();
            m_colours = normalizeColourSettings(answer.value("settings"));
            m_version = versionOf(answer.value("version"));
        }
        m_loaded = true;
        publish();
    });
}

// Each edit restarts the timer, so a burst of edits sends one save 1000 ms after the last of them;
// a new edit also clears the conflict flag.
void ColourStore::change(const std::function<ColourSettings(const ColourSettings&)>& edit)
{
    if (m_disposed)
        return;
    m_colours = edit(m_colours);
    m_dirty = true;
    m_conflicted = false;
    publish();
    m_timers.cancel(m_saveTimer);
    m_saveTimer = m_timers.once(kSaveDelayMs, [this] {
        m_saveTimer = 0;
        flush();
    });
}

void ColourStore::flush()
{
    if (m_disposed)
        return;
    // Cancelling here keeps an explicit flush from being followed by the timer's own. When a save
    // is in flight this returns, and that save's reply schedules another if edits arrived
    // meanwhile.
    m_timers.cancel(m_saveTimer);
    m_saveTimer = 0;
    if (!m_dirty || m_saving)
        return;
    m_saving = true;
    const ColourSettings sent = m_colours;
    std::weak_ptr<bool> alive = m_alive;
    m_client.put(QStringLiteral("/me/colors"),
                 QJsonObject{{"settings", colourSettingsToJson(sent)}, {"version", m_version}},
                 [this, alive, sent](const net::RequestResult& result) {
                     if (!alive.lock())
                         return;
                     m_saving = false;
                     if (result.ok()) {
                         m_version = versionOf(result.value.toObject().value("version"));
                         m_failed = false;
                         // Comparing with the sent copy keeps the store dirty when edits came
                         // during the request, and they go out in a new save with the fresh
                         // version.
                         m_dirty = !(m_colours == sent);
                         if (m_dirty)
                             m_saveTimer = m_timers.once(kSaveDelayMs, [this] {
                                 m_saveTimer = 0;
                                 flush();
                             });
                     } else if (isVersionConflict(*result.error)) {
                         const QJsonObject current = result.error->api.details.toObject().value("current").toObject();
                         m_colours = normalizeColourSettings(current.value("settings"));
                         m_version = versionOf(current.value("version"));
                         m_dirty = false;
                         m_failed = false;
                         m_conflicted = true;
                     } else {
                         // The edits stay dirty; no retry is scheduled here, so the next change or
                         // flush sends them again.
                         m_failed = true;
                     }
                     publish();
                 });
}

ThemeColoursStore::ThemeColoursStore(net::ServiceClient& client, core::Timers& timers, core::LocalStore& store,
                                     QString userId, QObject* parent)
    : QObject(parent)
    , m_client(client)
    , m_timers(timers)
    , m_store(store)
    , m_cacheKey(QStringLiteral("talvo.themeColors.") + userId)
{
    const QJsonObject cached = m_store.json(m_cacheKey).toObject();
    m_dark = themeColoursEntryFromJson(cached.value("dark"));
    m_light = themeColoursEntryFromJson(cached.value("light"));
}

ThemeColoursStore::~ThemeColoursStore()
{
    dispose();
}

// The abort stops a read in flight.
void ThemeColoursStore::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    *m_alive = false;
    if (m_read)
        m_read->abort();
}

QJsonObject ThemeColoursStore::toJson() const
{
    return QJsonObject{{"dark", themeColoursEntryToJson(m_dark)}, {"light", themeColoursEntryToJson(m_light)}};
}

void ThemeColoursStore::writeCache() const
{
    m_store.setJson(m_cacheKey, toJson());
}

void ThemeColoursStore::load()
{
    // The putsBefore snapshot lets the reply detect an administrator's put made while the read was
    // in flight.
    if (m_disposed || m_reading)
        return; // a read in flight is joined
    m_reading = true;
    m_lastReadMs = m_timers.nowMs();
    const int putsBefore = m_puts;
    m_read.emplace();
    std::weak_ptr<bool> alive = m_alive;
    m_client.get(QStringLiteral("/theme-colors"), {}, m_read->signal(),
                 [this, alive, putsBefore](const net::RequestResult& result) {
                     if (!alive.lock())
                         return;
                     m_reading = false;
                     m_read.reset();
                     if (m_puts != putsBefore)
                         return; // an administrator's save is newer than this answer
                     if (!result.ok()) {
                         m_error = true;
                         emit changed();
                         return;
                     }
                     const QJsonObject answer = result.value.toObject();
                     const std::optional<ThemeColoursEntry> dark = themeColoursEntryFromJson(answer.value("dark"));
                     const std::optional<ThemeColoursEntry> light = themeColoursEntryFromJson(answer.value("light"));
                     // An unchanged answer after a successful load writes nothing and stays
                     // silent; after an error it still goes through, so the error is cleared.
                     const bool same = dark == m_dark && light == m_light;
                     if (same && m_loaded && !m_error)
                         return;
                     m_dark = dark;
                     m_light = light;
                     m_loaded = true;
                     m_error = false;
                     writeCache();
                     emit changed();
                 });
}

void ThemeColoursStore::reread()
{
    if (m_reading)
        return;
    // The gap runs from the start of the last read: started at 10 000 ms and asked again at 50 000
    // ms, the 40 000 ms gap is under 60 000, so nothing is read.
    if (m_lastReadMs && m_timers.nowMs() - *m_lastReadMs < kRereadGapMs)
        return;
    load();
}

// Counting puts makes every read begun earlier drop its answer. An empty entry records a reset of
// that theme.
void ThemeColoursStore::put(bool dark, const std::optional<ThemeColoursEntry>& entry)
{
    if (m_disposed)
        return;
    ++m_puts;
    (dark ? m_dark : m_light) = entry;
    m_loaded = true;
    m_error = false;
    writeCache();
    emit changed();
}

} // namespace talvo::indicators
