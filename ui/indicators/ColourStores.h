#pragma once
// The user's colour settings synchronised with the account (cache, 1 s debounced save, version
// conflicts adopt the other device's colours), and the read-only store of the administrators'
// theme colours (cache, joined reads, at most one re-read a minute).

#include "ui/core/Timers.h"
#include "ui/indicators/ColourSchemes.h"
#include "ui/net/AbortSignal.h"
#include "ui/net/ApiError.h"

#include <QObject>

#include <functional>
#include <optional>

namespace talvo::core {
class LocalStore;
}
namespace talvo::net {
class ServiceClient;
}

namespace talvo::indicators {

class ColourStore final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kSaveDelayMs = 1000;

    ColourStore(net::ServiceClient& client, core::Timers& timers, core::LocalStore& store, QString userId,
                QObject* parent = nullptr);
    ~ColourStore() override;

    const ColourSettings& colours() const { return m_colours; }
    int version() const { return m_version; }
    bool loaded() const { return m_loaded; }
    bool dirty() const { return m_dirty; }
    bool failed() const { return m_failed; }
    bool conflicted() const { return m_conflicted; }
    // The failure of the last load while no later load succeeded; the held colours stay.
    const std::optional<net::RequestError>& loadError() const { return m_loadError; }
    bool loading() const { return m_loading; }

    void load();
    void change(const std::function<ColourSettings(const ColourSettings&)>& edit);
    void flush();
    void dispose();

signals:
    void changed();

private:
    void publish();

    net::ServiceClient& m_client;
    core::Timers& m_timers;
    core::LocalStore& m_store;
    QString m_cacheKey;
    ColourSettings m_colours;
    int m_version = 0;
    bool m_loaded = false;
    bool m_dirty = false;
    bool m_failed = false;
    bool m_conflicted = false;
    bool m_saving = false;
    bool m_disposed = false;
    bool m_loading = false;
    std::optional<net::RequestError> m_loadError;
    core::TimerId m_saveTimer = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class ThemeColoursStore final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kRereadGapMs = 60'000;

    ThemeColoursStore(net::ServiceClient& client, core::Timers& timers, core::LocalStore& store, QString userId,
                      QObject* parent = nullptr);
    ~ThemeColoursStore() override;

    const std::optional<ThemeColoursEntry>& theme(bool dark) const { return dark ? m_dark : m_light; }
    bool loaded() const { return m_loaded; }
    bool hasError() const { return m_error; }

    void load();
    // Loads unless a read is in flight or the last one started less than a minute ago.
    void reread();
    // After an administrator's save or reset.
    void put(bool dark, const std::optional<ThemeColoursEntry>& entry);
    void dispose();

signals:
    void changed();

private:
    QJsonObject toJson() const;
    void writeCache() const;

    net::ServiceClient& m_client;
    core::Timers& m_timers;
    core::LocalStore& m_store;
    QString m_cacheKey;
    std::optional<ThemeColoursEntry> m_dark;
    std::optional<ThemeColoursEntry> m_light;
    bool m_loaded = false;
    bool m_error = false;
    bool m_reading = false;
    std::optional<qint64> m_lastReadMs;
    int m_puts = 0;
    bool m_disposed = false;
    std::optional<net::AbortController> m_read;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::indicators
