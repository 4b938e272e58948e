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
    if (m_cancelResume)
        m_cancelResume();
    m_cancelResume = {};
}

void ResourceLoader::setRequest(const QString& path, const Query& query)
{
    if (path == m_path && query == m_query)
        return;
    m_path = path;
    m_query = query;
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
    if (m_path.isEmpty()) {
        m_loading = false;
        emit changed();
        return;
    }
    m_loading = true;
    m_inFlight.emplace();
    emit changed();
    m_client.get(m_path, m_query, m_inFlight->signal(), [this](const RequestResult& result) {
        m_inFlight.reset();
        m_loading = false;
        if (result.ok()) {
            m_data = result.value;
            m_error.reset();
        } else {
            m_error = result.error;
            if (isRateLimited(*m_error) && m_client.gate().blocked())
                m_cancelResume = m_client.gate().whenOpen([this] {
                    m_cancelResume = {};
                    reload();
                });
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
