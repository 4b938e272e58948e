#pragma once
// The substitute service's archive: days older than the database boundary are served only
// after an archive load has brought them in. A load takes time per day (so clients see its
// progress), may be refused as too large, and its days expire after some idle hours without
// use. Every time is passed in, so the archive runs on any clock.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace talvo::devservice {

class MarketArchive final {
public:
    static constexpr int kMaxDays = 31;
    static constexpr int kDefaultMsPerDay = 400;
    static constexpr double kDefaultIdleHours = 24;
    // The longest an answer about a load under way is held back waiting for its next day, so
    // that a client repeating at once neither spins nor meets its own time-out.
    static constexpr qint64 kMaxHoldMs = 10'000;

    // What development may turn (see ArchiveRoutes).
    struct Knobs {
        int msPerDay = kDefaultMsPerDay; // how long a load takes per day; 0: at once
        double idleHours = kDefaultIdleHours;
        // Loads of more days are refused as too large; 0 refuses every load. None: kMaxDays.
        std::optional<int> refuseAboveDays;
    };

    MarketArchive(qint64 historyFromMs, qint64 boundaryMs);

    qint64 boundaryMs() const { return m_boundaryMs; }
    const Knobs& knobs() const { return m_knobs; }
    void setKnobs(const Knobs& knobs) { m_knobs = knobs; }
    // Forgets every loaded day and every load under way.
    void forget() { m_loaded.clear(); }

    // Whether the minute at `atMs` can be served (in the database, or loaded and not expired).
    bool holds(const QString& instrument, qint64 atMs, qint64 nowMs) const;
    // Serving loaded days from `fromMs` on is a use: it keeps their loads from expiring.
    void use(const QString& instrument, qint64 fromMs, qint64 nowMs);

    struct Refusal {
        int status = 0; // 409 archive_loading or 422 archive_range_too_large
        QString code;
        QString message;
        QJsonObject details;
        // How long to hold the answer back; its details already describe that later moment.
        qint64 holdMs = 0;
    };
    // An archive load of [fromMs, boundary): refused when too large; otherwise started and
    // answered at once with archive_loading. While it runs, asking again answers with its days
    // left, held until its next day is done. Nothing once every day is loaded.
    std::optional<Refusal> load(const QString& instrument, qint64 fromMs, qint64 nowMs);

    // The `loaded` list of the coverage answer: finished loads that have not expired.
    QJsonArray loadedJson(const QString& instrument, qint64 nowMs) const;

private:
    struct Span {
        qint64 fromMs = 0;
        qint64 toMs = 0;
        qint64 startedAtMs = 0;
        qint64 readyAtMs = 0;
        qint64 expiresAtMs = 0;

        bool ready(qint64 nowMs) const { return readyAtMs <= nowMs && nowMs < expiresAtMs; }
        bool underWay(qint64 nowMs) const { return nowMs < readyAtMs; }
        bool contains(qint64 atMs) const { return fromMs <= atMs && atMs < toMs; }
    };
    bool underWay(const QString& instrument, qint64 atMs, qint64 nowMs) const;
    qint64 idleMs() const;
    Refusal tooLarge(qint64 fromMs, qint64 days, int limitDays) const;
    static Refusal progress(const Span& span, qint64 nowMs, bool starting);

    qint64 m_historyFromMs;
    qint64 m_boundaryMs;
    Knobs m_knobs;
    std::map<QString, std::vector<Span>> m_loaded;
};

} // namespace talvo::devservice
