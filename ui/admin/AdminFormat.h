#pragma once
// The texts and figures every administration section shares: times in UTC, durations, the lag
// badge of a processing position, byte sizes, JSON shown compact or indented, and the
// database-space estimate of a history or of one indicator definition over the instruments.

#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

namespace talvo::admin {

inline constexpr QStringView kDash = u"—";

// An epoch ms as "YYYY-MM-DD HH:mm" in UTC; "—" when absent.
QString timeText(std::optional<qint64> ms);
// The console's value of a date-time field ("YYYY-MM-DDTHH:mm") for an epoch ms.
QString utcValueOf(qint64 ms);
// That minute in UTC; none for an empty or unparseable value.
std::optional<qint64> utcValueToMs(const QString& value);

// A span of ms: "{n} min" below an hour, "{h} h {m} min" (or "{n} h") below 48 hours, else "{n} d".
QString spanText(qint64 ms);

enum class LagLevel { Ok, Warn, Bad };
struct Lag final {
    LagLevel level = LagLevel::Bad;
    QString text;
};
inline constexpr qint64 kMinuteMs = 60'000;
inline constexpr qint64 kLagOkBelowMs = 120'000;
inline constexpr qint64 kLagWarnBelowMs = 600'000;
inline constexpr qint64 kLagLiveBelowMs = 60'000;
// The badge of the newest processed minute starting at `startMs` (none: no data).
Lag lagOf(std::optional<qint64> startMs, qint64 nowMs);

// "1,000 KB", "150 MB", "2.3 GB" in the current locale's number format.
QString sizeText(double bytes);

// A status of an instrument or a definition in the current locale ("active", "paused", "draft", …);
// one the catalog does not know as it is.
QString statusText(const QString& status);

// JSON on one line, and with two-space indentation (an absent value prints as null).
QString compactJson(const QJsonValue& value);
QString indentedJson(const QJsonValue& value);
// Any JSON value (object, array, string, number, true, false, null); the parser's message when
// the text is not one.
struct JsonRead final {
    std::optional<QJsonValue> value;
    QString message;
};
JsonRead readJson(const QString& text);

// The database-space estimate and its constants.
inline constexpr double kCandleBytesPerDay = 339'000;
inline constexpr double kUnknownIndicatorBytesPerDay = 17'774'000;
inline constexpr int kUnknownDefinitionCount = 23;
inline constexpr double kSpaceWarningBytes = 10'000'000'000.0;
inline constexpr qint64 kDayMs = 86'400'000;

struct SpaceEstimate final {
    double bytes = 0;
    qint64 days = 0;
    double perDay = 0;
    int count = 0;
};
// What the estimate needs of an indicator definition and of an instrument.
struct DefinitionCost final {
    int tfMin = 0;
    QJsonValue prediction; // its `futureInterval` is the prediction's length
    QString status;
};
struct InstrumentHistory final {
    bool indicatorsEnabled = false;
    QString status;
    std::optional<qint64> historyFromMs;
};

// 0 when the start is not before now, else the started days.
qint64 historyDays(std::optional<qint64> startMs, qint64 nowMs);
// A definition's bytes per instrument-day; `futureInterval` ≤ 0 means no prediction.
double definitionBytesPerDay(int tfMin, double futureInterval);
// The prediction length of a definition's `prediction` (0 when none or not positive).
double futureIntervalOf(const QJsonValue& prediction);
// An instrument's history from `startMs`, with or without indicators; `definitions` none when not known.
SpaceEstimate historyEstimate(std::optional<qint64> startMs, qint64 nowMs, bool withIndicators,
                              const std::optional<std::vector<DefinitionCost>>& definitions);
// Activating one definition over the instruments with indicators that are active or paused.
SpaceEstimate definitionEstimate(int tfMin, double futureInterval, const std::vector<InstrumentHistory>& instruments,
                                 qint64 nowMs);
// Above the threshold (exactly 10 GB is not).
bool isSpaceWarning(double bytes);

} // namespace talvo::admin
