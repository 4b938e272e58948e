#pragma once
// The program's credential store: the platform's own (Windows Credential Manager, the Secret
// Service on Linux, the macOS keychain) through QtKeychain. Where the platform has none, or it
// refuses, the secret goes to the private file store instead, and a secret found there is still
// read; once the platform store holds a secret, the file loses its copy.

#include "ui/core/SecretStore.h"

#include <QObject>

#include <memory>

namespace talvo::host {

class KeychainSecretStore final : public QObject, public core::SecretStore {
public:
    // `service`: the name the entries are filed under in the platform store.
    KeychainSecretStore(QString service, std::unique_ptr<core::SecretStore> fallback, QObject* parent = nullptr);
    ~KeychainSecretStore() override;

    void read(const QString& key, ReadDone done) override;
    void write(const QString& key, const QString& value, WriteDone done) override;
    void remove(const QString& key, WriteDone done) override;

private:
    QString m_service;
    std::unique_ptr<core::SecretStore> m_fallback;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace talvo::host
