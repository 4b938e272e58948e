#pragma once
// The rules of the instrument forms: the canonical name an instrument is added under, the default
// history start, the body of a new instrument, of its order-book setting and of its exchange
// zone (each checked first), the text of an order-book setting, and the badges of a node's role
// and of a gap's kind.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace talvo::admin {

inline constexpr int kMinPriceDecimals = 0;
inline constexpr int kMaxPriceDecimals = 10;
inline constexpr int kDefaultPriceDecimals = 2;
inline constexpr double kDefaultBookRangePct = 2;
inline const QString kDefaultVisibilityGroup = QStringLiteral("basic");

// The source's code, ":" and the trimmed symbol in upper case; empty while either is missing.
QString canonicalName(const QString& sourceCode, const QString& symbol);
// 00:00 UTC on 1 January of the UTC year before that of `nowMs`.
qint64 defaultHistoryStartMs(qint64 nowMs);

// A body to send, or the message of a local check.
struct FormBody final {
    std::optional<QJsonObject> body;
    QString error;
};

struct InstrumentDraft final {
    QJsonValue sourceId;
    QString sourceCode;
    QString symbol;
    QString base;
    QString quote;
    QString assetClass = QStringLiteral("crypto");
    int priceDecimals = kDefaultPriceDecimals;
    QJsonValue calendarId;
    QJsonValue groupId;
    QString historyFrom; // a UTC date-time value
    QString visibilityGroup = kDefaultVisibilityGroup;
    QString displayZone;
    bool indicators = true;
};
FormBody instrumentBody(const InstrumentDraft& draft);

struct BookDraft final {
    bool collect = false;
    QString step;
    QString rangePct;
};
// {"book": {"step", "range_pct"}} or {"book": null}.
FormBody bookBody(const BookDraft& draft);
// {"display_tz": zone or null}.
FormBody zoneBody(const QString& text);

// A positive finite number read from a field (a decimal comma is taken as a point).
std::optional<double> positiveNumber(const QString& text);
// A number as a field shows it ("0.5", "2").
QString numberText(double value);
// "{step} · ±{range}%", or "off" when there is no book.
QString bookText(const QJsonValue& book);

// A node's role lower-cased and the badge tone it gets ("good" for a leader, "" otherwise).
struct RoleBadge final {
    QString text;
    QString tone;
    bool translated = false; // "leader" and "follower" are catalog texts
};
RoleBadge roleBadge(const QString& role);
// The badge tone of a gap's kind: neutral for expected and filled, failure for the others.
QString gapTone(const QString& kind);
// A gap's instrument: its canonical name, else its instrument id.
QString gapInstrument(const QJsonObject& gap);

} // namespace talvo::admin
