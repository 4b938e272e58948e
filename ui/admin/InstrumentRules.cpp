/*
 * Turns the instrument form drafts into JSON request bodies after local checks, and formats
 * order-book settings, node roles and gap entries for display. Each body function returns either a
 * body with an empty error, or no body with a translated message built by refuse, so callers test
 * whether the body is present. The checks run in a fixed order, so the first failing one decides
 * the message the user sees.
 */
#include "ui/admin/InstrumentRules.h"

#include "ui/admin/AdminFormat.h"
#include "ui/admin/CalendarRules.h"
#include "ui/i18n/Localisation.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>

namespace talvo::admin {

namespace {

// Twelve significant digits in 'g' format drops trailing zeros, so 0.5 shows as "0.5" and 2.0 as
// "2".
constexpr int kNumberPrecision = 12;

// An empty text is sent as JSON null rather than "", so the service receives no value at all.
QJsonValue textOrNull(const QString& text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

FormBody refuse(const QString& key)
{
    return {std::nullopt, i18n::text(key)};
}

} // namespace

QString canonicalName(const QString& sourceCode, const QString& symbol)
{
    // For example, source "SRC" with symbol " btcusdt " gives "SRC:BTCUSDT"; a symbol of only
    // spaces gives an empty name.
    const QString trimmed = symbol.trimmed().toUpper();
    if (sourceCode.isEmpty() || trimmed.isEmpty())
        return {};
    return sourceCode + u':' + trimmed;
}

qint64 defaultHistoryStartMs(qint64 nowMs)
{
    // The year is read in UTC rather than local time, so the result is the same on every machine,
    // even in the hours around New Year.
    const int year = QDateTime::fromMSecsSinceEpoch(nowMs, QTimeZone::utc()).date().year();
    return QDateTime(QDate(year - 1, 1, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
}

FormBody instrumentBody(const InstrumentDraft& draft)
{
    const QString symbol = draft.symbol.trimmed().toUpper();
    const QString base = draft.base.trimmed().toUpper();
    const QString quote = draft.quote.trimmed().toUpper();
    // Trimming and upper-casing come before the emptiness tests, so a field of only spaces counts
    // as missing; a source id that is undefined or null counts as missing too.
    if (draft.sourceId.isUndefined() || draft.sourceId.isNull() || draft.sourceCode.isEmpty() || symbol.isEmpty() ||
        base.isEmpty() || quote.isEmpty())
        return refuse(QStringLiteral("adminInstruments.required"));
    // A history start that utcValueToMs cannot turn into milliseconds refuses with its own
    // message, after the required fields have passed.
    const std::optional<qint64> historyFrom = utcValueToMs(draft.historyFrom);
    if (!historyFrom)
        return refuse(QStringLiteral("adminInstruments.historyRequired"));
    const QString zoneText = draft.displayZone.trimmed();
    // An empty zone is allowed and becomes null in the body; a non-empty one must be known, and
    // the value knownZone returns is sent instead of the raw text.
    const std::optional<QString> zone = knownZone(zoneText);
    if (!zoneText.isEmpty() && !zone)
        return refuse(QStringLiteral("adminInstruments.zoneError"));
    // Price decimals are clamped to 0..10, so 12 is sent as 10 and -1 as 0. Status is always
    // "active" and book always null; the book is set later through bookBody. The history start
    // goes out as a double because JSON numbers are doubles.
    QJsonObject body{
        {"display_tz", textOrNull(zone.value_or(QString()))},
        {"source_id", draft.sourceId},
        {"symbol", symbol},
        {"canonical", canonicalName(draft.sourceCode, symbol)},
        {"asset_class", draft.assetClass},
        {"base", base},
        {"quote", quote},
        {"price_decimals", std::clamp(draft.priceDecimals, kMinPriceDecimals, kMaxPriceDecimals)},
        {"calendar_id", draft.calendarId},
        {"group_id", draft.groupId},
        {"status", QStringLiteral("active")},
        {"indicators_enabled", draft.indicators},
        {"book", QJsonValue(QJsonValue::Null)},
        {"history_from_ms", static_cast<double>(*historyFrom)},
        {"entitlement_grp", draft.visibilityGroup.trimmed()},
    };
    return {body, QString()};
}

std::optional<double> positiveNumber(const QString& text)
{
    bool ok = false;
    // The trimmed text is copied before replace, because replace changes the string in place. For
    // example, "0,5" reads as 0.5, while "abc", "inf", "0" and "-1" are all refused.
    const double value = QString(text.trimmed()).replace(u',', u'.').toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

QString numberText(double value)
{
    return QString::number(value, 'g', kNumberPrecision);
}

FormBody bookBody(const BookDraft& draft)
{
    // When collection is off, the step and range fields are ignored, so leftover invalid text
    // cannot stop the book from being switched off.
    if (!draft.collect)
        return {QJsonObject{{"book", QJsonValue(QJsonValue::Null)}}, QString()};
    const std::optional<double> step = positiveNumber(draft.step);
    const std::optional<double> range = positiveNumber(draft.rangePct);
    if (!step || !range)
        return refuse(QStringLiteral("adminInstruments.bookPositive"));
    return {QJsonObject{{"book", QJsonObject{{"step", *step}, {"range_pct", *range}}}}, QString()};
}

FormBody zoneBody(const QString& text)
{
    // A field of only spaces clears the zone (null) instead of being checked against the known
    // zones.
    if (text.trimmed().isEmpty())
        return {QJsonObject{{"display_tz", QJsonValue(QJsonValue::Null)}}, QString()};
    const std::optional<QString> zone = knownZone(text);
    if (!zone)
        return refuse(QStringLiteral("adminInstruments.zoneError"));
    return {QJsonObject{{"display_tz", *zone}}, QString()};
}

QString bookText(const QJsonValue& book)
{
    const QJsonObject object = book.toObject();
    // Only step is checked; a missing range_pct reads as 0. For example, step 0.5 with range 2
    // gives "0.5 · ±2%".
    if (!book.isObject() || !object.value("step").isDouble())
        return i18n::text(QStringLiteral("adminInstruments.bookOff"));
    return numberText(object.value("step").toDouble()) + QStringLiteral(" · ±") +
           numberText(object.value("range_pct").toDouble()) + u'%';
}

RoleBadge roleBadge(const QString& role)
{
    // Roles are compared in lower case; any role other than leader or follower is shown
    // lower-cased as it is, untranslated and with no tone.
    const QString lower = role.toLower();
    if (lower == u"leader")
        return {i18n::text(QStringLiteral("adminNodes.roleLeader")), QStringLiteral("good"), true};
    if (lower == u"follower")
        return {i18n::text(QStringLiteral("adminNodes.roleFollower")), QString(), true};
    return {lower, QString(), false};
}

QString gapTone(const QString& kind)
{
    // Every kind other than these two, including an empty one, gets the "bad" tone.
    return kind == u"expected" || kind == u"filled" ? QString() : QStringLiteral("bad");
}

QString gapInstrument(const QJsonObject& gap)
{
    const QJsonValue instrument = gap.value("instrument");
    // The id text is used when the instrument name is missing, not a string, or empty.
    if (instrument.isString() && !instrument.toString().isEmpty())
        return instrument.toString();
    return idText(gap.value("instrument_id"));
}

} // namespace talvo::admin
