#pragma once
// A SecretStore in memory, for tests: it answers at once, or holds its answers until the test
// releases them, and can be told to refuse writes.

#include "ui/core/SecretStore.h"

#include <QHash>

#include <vector>

namespace talvo::core {

class MemorySecretStore final : public SecretStore {
public:
    void read(const QString& key, ReadDone done) override
    {
        const std::optional<QString> value =
            m_values.contains(key) ? std::optional<QString>(m_values.value(key)) : std::nullopt;
        answer([done = std::move(done), value] { done(value); });
    }
    void write(const QString& key, const QString& value, WriteDone done) override
    {
        if (!m_failWrites)
            m_values.insert(key, value);
        answer([done = std::move(done), ok = !m_failWrites] {
            if (done)
                done(ok);
        });
    }
    void remove(const QString& key, WriteDone done) override
    {
        m_values.remove(key);
        answer([done = std::move(done)] {
            if (done)
                done(true);
        });
    }

    void setFailWrites(bool fail) { m_failWrites = fail; }
    // While holding, answers wait for releaseAnswers() (as a platform store's would).
    void setHolding(bool holding) { m_holding = holding; }
    void releaseAnswers()
    {
        auto waiting = std::exchange(m_waiting, {});
        for (const auto& answer : waiting)
            answer();
    }
    QHash<QString, QString>& values() { return m_values; }

private:
    void answer(std::function<void()> reply)
    {
        if (m_holding)
            m_waiting.push_back(std::move(reply));
        else
            reply();
    }

    QHash<QString, QString> m_values;
    std::vector<std::function<void()>> m_waiting;
    bool m_failWrites = false;
    bool m_holding = false;
};

} // namespace talvo::core
