#pragma once
// Starts the substitute service on a free loopback port for one test and stops it afterwards.

#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <optional>

namespace talvo::testing {

class DevServiceProcess final {
public:
    DevServiceProcess();
    ~DevServiceProcess();
    DevServiceProcess(const DevServiceProcess&) = delete;
    DevServiceProcess& operator=(const DevServiceProcess&) = delete;

    // Starts the service and waits for the line that names its port.
    bool start();
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    QString origin() const;
    // "http://127.0.0.1:<port>/api/v1"
    QString baseUrl() const;
    // A session token of a seeded user from the service's development sign-in (empty when it
    // fails); an `expiresInS` of 0 gives one that has already expired.
    QString sessionToken(const QString& email, std::optional<qint64> expiresInS = std::nullopt) const;
    // The next answers for a path prefix get the given fault (see the service's /dev/faults).
    bool injectFault(const QJsonObject& fault) const;
    bool clearFaults() const;
    // Requests the service holds unanswered by a stall fault whose client is still connected
    // (-1 when the service cannot tell).
    int stalledRequests() const;
    // Turns the archive's knobs (see the service's /dev/archive): {"ms_per_day", "idle_hours",
    // "refuse_above_days"}; the members left out keep their value.
    bool setArchiveKnobs(const QJsonObject& knobs) const;
    // The default knobs, with every loaded day and load under way forgotten.
    bool resetArchive() const;
    // POSTs `body` to a development path ("/dev/telegram/complete") and gives the answer's object
    // (empty for an empty answer); none when the request failed.
    std::optional<QJsonObject> postDev(const QString& path, const QJsonObject& body) const;

private:
    // A development request answered within the start bound; none when it failed.
    std::optional<QByteArray> call(const QByteArray& verb, const QString& path, const QJsonObject& body) const;

    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace talvo::testing
