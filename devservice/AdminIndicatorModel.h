#pragma once
// The substitute service's indicator definitions, in memory: numbered versions per code, seeded
// with one active version of every code of the market's indicator catalog. A new version starts
// as a draft whose catch-up runs over the instruments on the model's clock: each instrument
// starts a few seconds after the draft was made and reaches the newest minute after some
// minutes. A draft that has caught up everywhere can be activated; it then becomes the one active
// version of its code (the previous one retires) and the one the user catalog answers.

#include "devservice/MarketIndicators.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace talvo::devservice {

struct CatchUpInstrument final {
    QString canonical;
    qint64 historyFromMs = 0;
};

struct DefinitionRecord final {
    qint64 id = 0;
    QString code;
    int version = 0;
    QString status; // draft, active, paused, retired
    QString type;
    int tfMin = 0;
    QJsonObject params;
    QJsonObject prediction;
    QJsonObject display;
    QString group;
    qint64 createdAtMs = 0;
    QString createdBy;
    bool seeded = false; // computed before the service started: caught up everywhere
};

class AdminIndicatorModel final {
public:
    static constexpr qint64 kCatchUpDelayMs = 5'000;
    static constexpr qint64 kCatchUpBaseMs = 10 * 60'000;
    static constexpr qint64 kCatchUpStepMs = 2 * 60'000; // each further instrument takes this much longer

    using Clock = std::function<qint64()>;
    AdminIndicatorModel(std::vector<CatchUpInstrument> instruments, Clock clock);

    qint64 nowMs() const { return m_clock(); }
    QJsonArray listJson() const;
    QJsonObject recordJson(const DefinitionRecord& record) const;
    const DefinitionRecord* find(qint64 id) const;

    // A draft from a request body; the refusal's status and message in `error` when it is not one.
    struct Refusal final {
        int status = 400;
        QString code;
        QString message;
    };
    std::optional<DefinitionRecord> createDraft(const QJsonObject& body, const QString& author, Refusal& error);
    // Makes a caught-up draft the active version of its code.
    std::optional<Refusal> activate(qint64 id);
    bool caughtUp(const DefinitionRecord& record) const;

    // The user catalog: one entry per code with an active version, in the order the codes
    // appeared.
    struct ActiveIndicator final {
        IndicatorSpec definition;
        QString group;
    };
    std::vector<ActiveIndicator> activeIndicators() const;

    static const QStringList& types();
    static bool isTimeFrame(int tfMin);
    static bool isCode(const QString& code);

private:
    void seed();
    QJsonArray catchUpJson(const DefinitionRecord& record) const;

    std::vector<CatchUpInstrument> m_instruments;
    Clock m_clock;
    std::vector<DefinitionRecord> m_records; // in creation order
    qint64 m_nextId = 1;
};

} // namespace talvo::devservice
