/*
 * Keeps a page resource's last data, error and loading state, with one AbortController per load.
 * Each new load aborts the previous one first, and every state change emits changed().
 */
#include "ui/net/ResourceLoader.h"

#include "ui/net/ServiceClient.h"

namespace talvo::net {

ResourceLoader::ResourceLoader(ServiceClient& client, QObject* parent)
    : QObject(parent)
    , m_client(client)
{
}

ResourceLoader::~ResourceLoader()
{
    cancelPending();
}

void ResourceLoader::cancelPending()
{
    if (m_inFlight)
        m_inFlight->abort();
    m_inFlight.reset();
}

void ResourceLoader::setRequest(const QString& path, const Query& query)
{
    // An unchanged path and query do nothing, so setting the same request again causes no reload.
    if (path == m_path && query == m_query)
        return;
    m_path = path;
    m_query = query;
    // Before start() the request is only stored.
    if (m_started)
        reload();
}

void ResourceLoader::start()
{
    m_started = true;
    reload();
}

void ResourceLoader::reload()
{
    cancelPending();
    // An empty path clears the loading flag but leaves the old data and error as they were.
    if (m_path.isEmpty()) {
        m_loading = false;
        emit changed();
        return;
    }
    m_loading = true;
    m_inFlight.emplace();
    emit changed();
    RequestOptions options;
    options.query = m_query;
    options.signal = m_inFlight->signal();
    // The page shows the pause's 429 while it lasts; the load goes again by itself at its end.
    options.waitOutPause = PauseWait{[this](const RequestError& error) {
                                         // While the load is held, the 429 shows as the error and
                                         // loading is off until onResent turns it back on.
                                         m_loading = false;
                                         m_error = error;
                                         emit changed();
                                     },
                                     [this] {
                                         m_loading = true;
                                         emit changed();
                                     }};
    m_client.request("GET", m_path, std::move(options), [this](const RequestResult& result) {
        // The controller is cleared first, so a later cancelPending() has nothing left to abort.
        m_inFlight.reset();
        m_loading = false;
        if (result.ok()) {
            m_data = result.value;
            m_error.reset();
        } else {
            m_error = result.error;
        }
        emit changed();
    });
}

void ResourceLoader::setData(const QJsonValue& value)
{
    m_data = value;
    emit changed();
}

} // namespace talvo::net
