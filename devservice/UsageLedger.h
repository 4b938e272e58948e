#pragma once
// What every market answer cost, minute by minute, per user and per source (the web terminal or
// one API key), and the GET /usage answer made from it: the sliding 10-minute window, the UTC day
// and the minutes of the asked span.

#include <QJsonObject>
#include <QString>

#include <map>
#include <optional>
#include <tuple>

namespace talvo::devservice {

class UsageLedger final {
public:
    static constexpr qint64 kMinuteMs = 60'000;
    static constexpr qint64 kWindowMs = 10 * kMinuteMs;

    // The web terminal's source; a key's is its id.
    static QString webSource() { return QStringLiteral("web"); }

    void record(int userId, const QString& source, qint64 atMs, double costUnits, bool rejected);

    // Which sources an answer covers: the web terminal, every key, or one key.
    struct Scope {
        enum class Kind { Web, AllKeys, Key } kind = Kind::Web;
        QString keyId;
    };
    struct Limits {
        std::optional<double> windowUnits; // none: unlimited
        std::optional<double> dailyUnits;  // none: no daily quota
    };
    QJsonObject answer(int userId, const Scope& scope, qint64 fromMs, qint64 toMs, qint64 nowMs,
                       const Limits& limits) const;

private:
    struct Minute {
        double costUnits = 0;
        double rejected = 0;
        double requests = 0;
    };
    // (user, source, minute start) → the minute's traffic.
    std::map<std::tuple<int, QString, qint64>, Minute> m_minutes;
};

// What an answer of `body` costs: a credit per 1,000 data points, at least one.
double creditsOf(const QByteArray& body);

} // namespace talvo::devservice
