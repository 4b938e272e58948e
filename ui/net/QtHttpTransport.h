#pragma once
// HttpTransport over QNetworkAccessManager. It refuses, without sending, every URL outside
// the service's own origin: the client talks to its service and nothing else.

#include "ui/net/HttpTransport.h"

#include <QObject>

class QNetworkAccessManager;

namespace talvo::net {

class QtHttpTransport final : public QObject, public HttpTransport {
public:
    // `serviceBaseUrl`: the fixed base; its origin is the only one requests may go to.
    explicit QtHttpTransport(const QString& serviceBaseUrl, QObject* parent = nullptr);
    ~QtHttpTransport() override;

    void send(const HttpRequest& request, const AbortSignal& abort, std::function<void(HttpResult)> done) override;

private:
    QNetworkAccessManager* m_network; // child of this object
    QString m_allowedOrigin;
};

} // namespace talvo::net
