#pragma once
// Text by key that survives restarts (per user of the computer), with JSON helpers.
// An unreadable or unparsable value gives the default; a failed write is ignored.

#include <QJsonValue>
#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace talvo::core {

class LocalStore {
public:
    virtual ~LocalStore() = default;

    virtual std::optional<QString> text(const QString& key) const = 0;
    // Returns false when the value could not be stored.
    virtual bool setText(const QString& key, const QString& value) = 0;
    virtual void remove(const QString& key) = 0;

    QString textOr(const QString& key, const QString& fallback) const;
    // The JSON value stored under `key`, or `fallback` when missing or not JSON.
    QJsonValue json(const QString& key, const QJsonValue& fallback = QJsonValue()) const;
    bool setJson(const QString& key, const QJsonValue& value);
};

// The program's store: QSettings in the user's settings location, a file only the user may read.
class SettingsLocalStore final : public LocalStore {
public:
    SettingsLocalStore();
    explicit SettingsLocalStore(std::unique_ptr<QSettings> settings);
    ~SettingsLocalStore() override;

    std::optional<QString> text(const QString& key) const override;
    bool setText(const QString& key, const QString& value) override;
    void remove(const QString& key) override;

private:
    bool sync();

    std::unique_ptr<QSettings> m_settings;
};

} // namespace talvo::core
