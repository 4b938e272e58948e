/*
 * Keeps one copy of the program per user through a local-socket server name. A start first tries
 * to hand its arguments to a running copy, then tries to listen itself. If listening fails, it
 * retries the hand-over in case another copy won a race. As a last resort it removes a stale
 * socket and listens again. The arguments travel as one QStringList serialised with QDataStream.
 * The primary copy reads each connection in a transaction until the whole list has arrived, then
 * emits argumentsReceived.
 */
#include "src/SingleInstance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace talvo::host {

namespace {

// These waits block, because claim runs before the event loop starts.
constexpr int kConnectTimeoutMs = 1000;
constexpr int kWriteTimeoutMs = 2000;
// A command line is short; anything larger is not from a copy of this program.
constexpr qint64 kMaxMessageBytes = 64 * 1024;

// Reads USER, then USERNAME, and returns empty when neither is set.
QString userName()
{
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("USERNAME");
    return name;
}

} // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent)
    , m_serverName(std::move(serverName))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultServerName(const QString& applicationId)
{
    const QString overridden = qEnvironmentVariable("TALVO_INSTANCE_NAME");
    if (!overridden.isEmpty())
        return overridden;
#ifdef Q_OS_WIN
    // Appends the first 16 hex digits of the SHA-256 of the user name, so each user gets a
    // different name without the user name itself appearing in it.
    const QByteArray user = QCryptographicHash::hash(userName().toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("%1-%2").arg(applicationId, QString::fromLatin1(user.left(16)));
#else
    // The runtime directory is private to the user, so the socket is too.
    const QString runtimeDir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a runtime directory, the same hashed per-user name as on Windows is used.
    if (!runtimeDir.isEmpty())
        return runtimeDir + QStringLiteral("/%1.instance").arg(applicationId);
    const QByteArray user = QCryptographicHash::hash(userName().toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("%1-%2").arg(applicationId, QString::fromLatin1(user.left(16)));
#endif
}

SingleInstance::Role SingleInstance::claim(const QStringList& arguments)
{
    // Sending first means a running copy is found before anything is removed.
    if (sendToPrimary(arguments))
        return Role::Secondary;
    if (listen())
        return Role::Primary;
    // Another copy may have started at the same moment and won the name.
    if (sendToPrimary(arguments))
        return Role::Secondary;
    // Nobody answers: the socket is left over from a copy that ended abnormally.
    QLocalServer::removeServer(m_serverName);
    // Failed only when listening fails even after the stale name has been removed.
    return listen() ? Role::Primary : Role::Failed;
}

bool SingleInstance::sendToPrimary(const QStringList& arguments) const
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    // False when nobody answers within kConnectTimeoutMs; claim takes that to mean there is no
    // primary copy.
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    QByteArray message;
    QDataStream stream(&message, QIODevice::WriteOnly);
    stream << arguments;
    socket.write(message);
    if (!socket.waitForBytesWritten(kWriteTimeoutMs))
        return false;
    socket.disconnectFromServer();
    // The disconnect may complete at once. Waiting only while still connected lets the written
    // bytes drain first.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kWriteTimeoutMs);
    return true;
}

bool SingleInstance::listen()
{
    auto server = std::make_unique<QLocalServer>(this);
    // Restricts the socket to the current user.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_serverName))
        return false;
    // Released only after listen succeeded, and then owned through its QObject parent. On failure,
    // the unique_ptr deletes the server.
    m_server = server.release();
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return true;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Each socket deletes itself once the other copy closes the connection.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Checked on every readyRead, so a sender that keeps adding bytes is cut off once more
            // than 64 KiB are waiting.
            if (socket->bytesAvailable() > kMaxMessageBytes) {
                socket->abort();
                return;
            }
            QDataStream stream(socket);
            // The transaction rolls back a partial read, so a list that arrives over several
            // readyRead signals is parsed only once it is complete.
            stream.startTransaction();
            QStringList arguments;
            stream >> arguments;
            if (!stream.commitTransaction())
                return; // wait for the rest
            // Each connection carries one list, so it is closed as soon as that list has been
            // read.
            socket->disconnectFromServer();
            emit argumentsReceived(arguments);
        });
    }
}

} // namespace talvo::host
