#pragma once
// Loads one resource of a page with GET: when started, whenever its path or query change and on
// reload(). A newer load aborts the older one; a failure keeps the last data; after a 429 it
// loads again by itself as soon as the rate-limit pause ends.

#include "ui/net/AbortSignal.h"
#include "ui/net/ApiError.h"
#include "ui/net/RequestOptions.h"

#include <QJsonValue>
#include <QObject>

#include <optional>

namespace talvo::net {

class ServiceClient;

class ResourceLoader final : public QObject {
    Q_OBJECT
public:
    explicit ResourceLoader(ServiceClient& client, QObject* parent = nullptr);
    ~ResourceLoader() override;

    // An empty path loads nothing.
    void setRequest(const QString& path, const Query& query = {});
    // Begins loading (a page calls it when first shown).
    void start();
    void reload();
    void setData(const QJsonValue& value);

    QJsonValue data() const { return m_data; }
    bool hasData() const { return !m_data.isUndefined(); }
    const std::optional<RequestError>& error() const { return m_error; }
    bool loading() const { return m_loading; }

signals:
    void changed();

private:
    void cancelPending();

    ServiceClient& m_client;
    QString m_path;
    Query m_query;
    bool m_started = false;
    QJsonValue m_data = QJsonValue::Undefined;
    std::optional<RequestError> m_error;
    bool m_loading = false;
    std::optional<AbortController> m_inFlight; // also while the rate-limit pause holds the load
};

} // namespace talvo::net
