#pragma once
// Secrets by key (the session token) kept where the platform keeps credentials: the Windows
// Credential Manager, the Secret Service on Linux, the macOS keychain; or, where none is available,
// a file only the user may read. The platform stores answer later, so every call reports back
// through its callback, on the event loop or at once.

#include <QString>

#include <functional>
#include <optional>

namespace talvo::core {

class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The value, or none when there is none (or it cannot be read).
    using ReadDone = std::function<void(const std::optional<QString>& value)>;
    // Whether the store did what was asked.
    using WriteDone = std::function<void(bool ok)>;

    virtual void read(const QString& key, ReadDone done) = 0;
    virtual void write(const QString& key, const QString& value, WriteDone done) = 0;
    virtual void remove(const QString& key, WriteDone done) = 0;
};

// The stand-in for a missing platform store: one JSON file that only the user may read and write,
// replaced atomically on every change.
class PrivateFileSecretStore final : public SecretStore {
public:
    explicit PrivateFileSecretStore(QString path);

    void read(const QString& key, ReadDone done) override;
    void write(const QString& key, const QString& value, WriteDone done) override;
    void remove(const QString& key, WriteDone done) override;

    const QString& path() const { return m_path; }

private:
    QString m_path;
};

// Where the program keeps that file: beside its settings, in the user's configuration folder.
QString defaultPrivateSecretsPath();

} // namespace talvo::core
