/*
 * Keeps secrets in the platform credential store through QtKeychain jobs. Each job starts
 * asynchronously and is answered in its finished handler, with a private file store as the
 * fallback. A failed read falls back to the file. A successful write removes the file's copy,
 * while a refused write goes to the file instead. A removal always removes the secret from the
 * file as well. Each handler first checks a weak pointer to m_alive and does nothing once it has
 * expired.
 */
#include "src/KeychainSecretStore.h"

#include "src/HostLog.h"

#include <qt6keychain/keychain.h>

namespace talvo::host {

KeychainSecretStore::KeychainSecretStore(QString service, std::unique_ptr<core::SecretStore> fallback, QObject* parent)
    : QObject(parent)
    , m_service(std::move(service))
    , m_fallback(std::move(fallback))
{
}

KeychainSecretStore::~KeychainSecretStore()
{
    *m_alive = false;
}

void KeychainSecretStore::read(const QString& key, ReadDone done)
{
    auto* job = new QKeychain::ReadPasswordJob(m_service, this); // deletes itself when finished
    job->setKey(key);
    std::weak_ptr<bool> alive = m_alive;
    connect(job, &QKeychain::Job::finished, this, [this, alive, key, done](QKeychain::Job* finished) {
        // An expired pointer means the store is gone, so the handler returns without touching
        // m_fallback or calling done.
        if (!alive.lock())
            return;
        if (finished->error() == QKeychain::NoError) {
            done(static_cast<QKeychain::ReadPasswordJob*>(finished)->textData());
            return;
        }
        // A missing entry is normal when the secret lives only in the file or nowhere, so only
        // other errors are logged. In both cases the fallback's answer goes to done.
        if (finished->error() != QKeychain::EntryNotFound)
            qCInfo(lcHost) << "the platform credential store cannot be read; using the private file";
        m_fallback->read(key, done);
    });
    job->start();
}

void KeychainSecretStore::write(const QString& key, const QString& value, WriteDone done)
{
    auto* job = new QKeychain::WritePasswordJob(m_service, this);
    job->setKey(key);
    job->setTextData(value);
    std::weak_ptr<bool> alive = m_alive;
    connect(job, &QKeychain::Job::finished, this, [this, alive, key, value, done](QKeychain::Job* finished) {
        if (!alive.lock())
            return;
        if (finished->error() == QKeychain::NoError) {
            // The empty callback means the outcome of this removal is not waited for.
            m_fallback->remove(key, {}); // no second copy outside the platform store
            // done may be empty here. On the fallback paths it is passed on exactly as given.
            if (done)
                done(true);
            return;
        }
        qCInfo(lcHost) << "the platform credential store refused a write; using the private file";
        m_fallback->write(key, value, done);
    });
    job->start();
}

void KeychainSecretStore::remove(const QString& key, WriteDone done)
{
    auto* job = new QKeychain::DeletePasswordJob(m_service, this);
    job->setKey(key);
    std::weak_ptr<bool> alive = m_alive;
    // The job's own result is ignored; done reports only the outcome of the fallback removal.
    connect(job, &QKeychain::Job::finished, this, [this, alive, key, done](QKeychain::Job*) {
        if (!alive.lock())
            return;
        // Gone from both places, whatever the platform store said.
        m_fallback->remove(key, done);
    });
    job->start();
}

} // namespace talvo::host
