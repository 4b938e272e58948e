#pragma once
// One language's message catalog: message key → template, read from a flat JSON object.
// Plural keys are ordinary keys ending in "#one" or "#other".

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace talvo::i18n {

class MessageCatalog final {
public:
    MessageCatalog() = default;
    explicit MessageCatalog(QHash<QString, QString> templates);

    // Reads a flat JSON object of strings. Returns the catalog and, through `error`, what was wrong
    // (not an object, a value that is not a string); a broken file gives an empty catalog.
    static MessageCatalog fromJson(const QByteArray& json, QString* error = nullptr);
    // Reads a catalog file (a resource path such as ":/i18n/en.json" or a file path).
    static MessageCatalog fromFile(const QString& path, QString* error = nullptr);

    bool contains(const QString& key) const { return m_templates.contains(key); }
    std::optional<QString> templateOf(const QString& key) const;
    QStringList keys() const { return m_templates.keys(); }
    qsizetype size() const { return m_templates.size(); }

private:
    QHash<QString, QString> m_templates;
};

} // namespace talvo::i18n
