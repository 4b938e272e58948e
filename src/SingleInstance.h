#pragma once
// Keeps the program to one running copy per user. The first copy listens on a per-user local
// socket; a later copy hands its command line to it and exits.

#include <QObject>
#include <QStringList>

class QLocalServer;

namespace talvo::host {

class SingleInstance final : public QObject {
    Q_OBJECT
public:
    enum class Role { Primary, Secondary, Failed };

    explicit SingleInstance(QString serverName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The per-user server name for an application id (TALVO_INSTANCE_NAME overrides it).
    static QString defaultServerName(const QString& applicationId);

    // Becomes the primary copy, or hands `arguments` to the running one.
    Role claim(const QStringList& arguments);

    QString serverName() const { return m_serverName; }

signals:
    // A later copy was started with these arguments (program path first).
    void argumentsReceived(const QStringList& arguments);

private:
    bool sendToPrimary(const QStringList& arguments) const;
    bool listen();
    void acceptConnections();

    QString m_serverName;
    QLocalServer* m_server = nullptr;
};

} // namespace talvo::host
