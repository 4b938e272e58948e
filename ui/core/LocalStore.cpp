/*
 * Implements the JSON helpers on top of the text interface, and the QSettings-backed store. A JSON
 * value is stored as its compact text and read back by wrapping it in brackets, so any value type
 * parses. The settings store escapes keys so they stay flat. Each write or removal syncs to disk
 * and restricts the INI file's permissions.
 */
#include "ui/core/LocalStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace talvo::core {

namespace {

// QSettings treats "/" and "\" in keys as groups; our keys are flat, so they are escaped.
QString settingsKey(const QString& key)
{
    QString escaped = key;
    // '%' is escaped first so the "%2F" and "%5C" added afterwards are not escaped again; for
    // example, "a/b%" becomes "a%2Fb%25".
    escaped.replace(u'%', QStringLiteral("%25"))
        .replace(u'/', QStringLiteral("%2F"))
        .replace(u'\\', QStringLiteral("%5C"));
    return escaped;
}

} // namespace

QString LocalStore::textOr(const QString& key, const QString& fallback) const
{
    return text(key).value_or(fallback);
}

QJsonValue LocalStore::json(const QString& key, const QJsonValue& fallback) const
{
    const std::optional<QString> stored = text(key);
    if (!stored)
        return fallback;
    // Wrapping lets scalars (strings, numbers, booleans) parse like objects and arrays.
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray("[") + stored->toUtf8() + QByteArray("]"), &error);
    // Stored text like 1,2 parses as a two-element array, so it counts as not JSON.
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return fallback;
    return document.array().first();
}

bool LocalStore::setJson(const QString& key, const QJsonValue& value)
{
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // The array adds "[" before the value and "]" after it, and mid drops just those two
    // characters; a string value keeps its JSON quotes, and the number 3 is stored as 3.
    return setText(key, QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2)));
}

SettingsLocalStore::SettingsLocalStore()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TALVO"),
                                             QStringLiteral("talvo")))
{
}

SettingsLocalStore::SettingsLocalStore(std::unique_ptr<QSettings> settings)
    : m_settings(std::move(settings))
{
}

SettingsLocalStore::~SettingsLocalStore() = default;

std::optional<QString> SettingsLocalStore::text(const QString& key) const
{
    const QVariant value = m_settings->value(settingsKey(key));
    if (!value.isValid() || !value.canConvert<QString>())
        return std::nullopt;
    return value.toString();
}

bool SettingsLocalStore::setText(const QString& key, const QString& value)
{
    m_settings->setValue(settingsKey(key), value);
    return sync();
}

void SettingsLocalStore::remove(const QString& key)
{
    m_settings->remove(settingsKey(key));
    sync();
}

bool SettingsLocalStore::sync()
{
    m_settings->sync();
    // What the user keeps here is nobody else's to read.
    if (m_settings->format() == QSettings::IniFormat)
        QFile::setPermissions(m_settings->fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return m_settings->status() == QSettings::NoError;
}

} // namespace talvo::core
