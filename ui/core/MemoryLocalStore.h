/*
 * Stores values in a hash under the raw key, with no escaping and no persistence; setFailWrites
 * makes setText return false without storing anything.
 */
#pragma once
// A LocalStore in memory, for tests; it can be told to refuse writes.

#include "ui/core/LocalStore.h"

#include <QHash>

namespace talvo::core {

class MemoryLocalStore final : public LocalStore {
public:
    std::optional<QString> text(const QString& key) const override
    {
        const auto found = m_values.constFind(key);
        return found == m_values.cend() ? std::nullopt : std::optional<QString>(*found);
    }
    bool setText(const QString& key, const QString& value) override
    {
        if (m_failWrites)
            return false;
        m_values.insert(key, value);
        return true;
    }
    // Removal still works while writes are refused.
    void remove(const QString& key) override { m_values.remove(key); }

    void setFailWrites(bool fail) { m_failWrites = fail; }
    // Lets a test inspect exactly what was stored.
    const QHash<QString, QString>& values() const { return m_values; }

private:
    QHash<QString, QString> m_values;
    bool m_failWrites = false;
};

} // namespace talvo::core
