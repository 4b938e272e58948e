/*
 * Keeps secrets as string values in a single JSON object file. Every read, write or remove loads
 * the whole file, changes one key and writes the whole object back through an atomic writer. Each
 * callback runs before its method returns. A missing or unreadable file reads as an empty object,
 * so a read then reports no value.
 */
#include "ui/core/SecretStore.h"

#include "ui/core/AtomicFile.h"
#include "ui/core/CoreLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace talvo::core {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QJsonObject readSecrets(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Invalid JSON or a top level that is not an object yields an empty object, and a later write
    // would replace that file with the new single-key object.
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool writeSecrets(const QString& path, const QJsonObject& secrets)
{
    // The parent folder may not exist yet on first use, so the whole folder chain is made first;
    // failing that, nothing is written.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    AtomicFileWriter writer(path);
    // The new file has these permissions before anything is written to it.
    if (!writer.open() || !writer.setPermissions(kOwnerOnly) ||
        !writer.write(QJsonDocument(secrets).toJson(QJsonDocument::Compact)) || !writer.commit()) {
        qCWarning(lcCore) << "cannot write the private credentials file:" << writer.errorString();
        return false;
    }
    return true;
}

} // namespace

PrivateFileSecretStore::PrivateFileSecretStore(QString path)
    : m_path(std::move(path))
{
}

void PrivateFileSecretStore::read(const QString& key, ReadDone done)
{
    const QJsonValue value = readSecrets(m_path).value(key);
    // A value that is not a string, such as a number or an object, counts as absent.
    done(value.isString() ? std::optional<QString>(value.toString()) : std::nullopt);
}

void PrivateFileSecretStore::write(const QString& key, const QString& value, WriteDone done)
{
    QJsonObject secrets = readSecrets(m_path);
    secrets.insert(key, value);
    const bool ok = writeSecrets(m_path, secrets);
    if (done)
        done(ok);
}

void PrivateFileSecretStore::remove(const QString& key, WriteDone done)
{
    QJsonObject secrets = readSecrets(m_path);
    bool ok = true;
    if (secrets.contains(key)) {
        secrets.remove(key);
        // Removing the last key deletes the file instead of leaving an empty object. A key that is
        // not there changes nothing and still reports success.
        ok = secrets.isEmpty() ? QFile::remove(m_path) : writeSecrets(m_path, secrets);
    }
    if (done)
        done(ok);
}

QString defaultPrivateSecretsPath()
{
    // The settings file is <config>/TALVO/talvo.ini; this one lies beside it.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("TALVO/talvo-credentials.json"));
}

} // namespace talvo::core
