/*
 * Tests the date, time, zone, duration and number formatting helpers against fixed instants and
 * named zones, so results do not depend on the machine's clock or local zone. Rows write instants
 * as ISO UTC strings, which utcMs turns into epoch milliseconds, and zones are looked up by name
 * through zoneNamed. agoText and durationText switch the process-wide locale with setLocale. Qt's
 * cleanup hook restores English after each test function, so a Hungarian row cannot leak into the
 * next slot. Most slots are data-driven, with a _data function supplying rows to the slot of the
 * same name.
 */
#include "tst_formatting.h"

#include "ui/i18n/Formatting.h"
#include "ui/i18n/Localisation.h"

#include <QDateTime>
#include <QTest>

#include <cmath>
#include <limits>

using namespace talvo::i18n;

namespace {

// The Z suffix makes the string parse as UTC. Q_ASSERT stops a debug build on a malformed test
// string.
qint64 utcMs(const QString& isoUtc)
{
    const QDateTime at = QDateTime::fromString(isoUtc, Qt::ISODate);
    Q_ASSERT(at.isValid());
    return at.toMSecsSinceEpoch();
}

// Lets rows name zones by IANA id. The last offsetLabel row expects a name that cannot be used to
// behave as UTC in the offset functions.
QTimeZone zone(const QString& name)
{
    return zoneNamed(name);
}

} // namespace

// Qt runs this after each test function, so every slot starts in English whatever locale the
// previous one set.
void FormattingTest::cleanup()
{
    setLocale(kEnglish);
}

void FormattingTest::offsetLabel_data()
{
    QTest::addColumn<QString>("zoneName");
    QTest::addColumn<QString>("atUtc");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("label");
    // A zero minute part is dropped and a nonzero one is kept as H:MM, so 345 minutes reads
    // UTC+5:45 and 120 reads UTC+2. Negative offsets use U+2212 rather than a hyphen (−210 gives
    // UTC−3:30), and a zero offset is plain UTC.
    QTest::newRow("Kathmandu") << "Asia/Kathmandu"
                               << "2026-01-15T12:00:00Z" << 345 << "UTC+5:45";
    QTest::newRow("UTC") << "UTC"
                         << "2026-01-15T12:00:00Z" << 0 << "UTC";
    QTest::newRow("St Johns winter") << "America/St_Johns"
                                     << "2026-01-15T12:00:00Z" << -210 << "UTC\u22123:30";
    QTest::newRow("New York winter") << "America/New_York"
                                     << "2026-01-15T12:00:00Z" << -300 << "UTC\u22125";
    QTest::newRow("Budapest summer") << "Europe/Budapest"
                                     << "2026-07-01T12:00:00Z" << 120 << "UTC+2";
    // An unknown zone is expected to give offset 0 and the label UTC, not an error.
    QTest::newRow("unusable zone reads as UTC") << "Nowhere/Land"
                                                << "2026-07-01T12:00:00Z" << 0 << "UTC";
}

void FormattingTest::offsetLabel()
{
    QFETCH(QString, zoneName);
    QFETCH(QString, atUtc);
    QFETCH(int, minutes);
    QFETCH(QString, label);
    QCOMPARE(zoneOffsetMinutes(utcMs(atUtc), zone(zoneName)), minutes);
    QCOMPARE(offsetLabelAt(utcMs(atUtc), zone(zoneName)), label);
}

void FormattingTest::dateAndTimeFormats()
{
    // 22:05:09 UTC is 00:05:09 in Budapest in summer (UTC+2), so the local date moves to the next
    // day while the UTC line keeps the original day.
    const qint64 atMs = utcMs(QStringLiteral("2026-07-01T22:05:09Z"));
    const QTimeZone budapest = zone(QStringLiteral("Europe/Budapest"));
    QCOMPARE(formatDateTime(atMs, budapest), QStringLiteral("2026-07-02 00:05"));
    QCOMPARE(formatTime(atMs, budapest), QStringLiteral("00:05"));
    QCOMPARE(formatDate(atMs, budapest), QStringLiteral("2026-07-02"));
    QCOMPARE(formatTimeWithSeconds(atMs, budapest), QStringLiteral("00:05:09"));
    // The parts are year, month, day, hour, minute and second of the local wall time, in that
    // order.
    QCOMPARE(calendarParts(atMs, budapest), (CalendarParts{2026, 7, 2, 0, 5, 9}));
    QCOMPARE(formatDateTime(atMs, QTimeZone::utc()), QStringLiteral("2026-07-01 22:05"));
}

void FormattingTest::timeOrDateTime_data()
{
    QTest::addColumn<QString>("zoneName");
    QTest::addColumn<QString>("atUtc");
    QTest::addColumn<QString>("expected");
    // Now is 2026-07-01 21:30 UTC, 23:30 in Budapest.
    QTest::newRow("same local day") << "Europe/Budapest"
                                    << "2026-07-01T21:50:00Z"
                                    << "23:50";
    // 22:10 UTC is 00:10 in Budapest, past local midnight while now is still 23:30 local, so the
    // date is added. In UTC both instants fall on the same day, so only the time shows.
    QTest::newRow("next local day") << "Europe/Budapest"
                                    << "2026-07-01T22:10:00Z"
                                    << "2026-07-02 00:10";
    QTest::newRow("same UTC day") << "UTC"
                                  << "2026-07-01T22:10:00Z"
                                  << "22:10";
    // The clock time equals now's, but the day differs, so the full date-time is shown.
    QTest::newRow("a year earlier") << "UTC"
                                    << "2025-07-01T21:30:00Z"
                                    << "2025-07-01 21:30";
}

void FormattingTest::timeOrDateTime()
{
    QFETCH(QString, zoneName);
    QFETCH(QString, atUtc);
    QFETCH(QString, expected);
    // now is fixed rather than read from the clock, so the same-day and next-day rows stay
    // deterministic.
    const qint64 nowMs = utcMs(QStringLiteral("2026-07-01T21:30:00Z"));
    QCOMPARE(formatTimeOrDateTime(utcMs(atUtc), nowMs, zone(zoneName)), expected);
}

void FormattingTest::wallTimeToInstant_data()
{
    QTest::addColumn<QString>("zoneName");
    QTest::addColumn<QString>("wall");
    QTest::addColumn<QString>("expectedUtc");
    // Budapest is UTC+1 in winter and UTC+2 in summer, so 12:00 local in summer is 10:00 UTC.
    QTest::newRow("summer") << "Europe/Budapest"
                            << "2026-07-01T12:00"
                            << "2026-07-01T10:00:00Z";
    QTest::newRow("before the gap") << "Europe/Budapest"
                                    << "2026-03-29T01:59"
                                    << "2026-03-29T00:59:00Z";
    QTest::newRow("in the gap") << "Europe/Budapest"
                                << "2026-03-29T02:30"
                                << "2026-03-29T01:30:00Z";
    QTest::newRow("after the gap") << "Europe/Budapest"
                                   << "2026-03-29T03:00"
                                   << "2026-03-29T01:00:00Z";
    QTest::newRow("before the overlap") << "Europe/Budapest"
                                        << "2026-10-25T01:30"
                                        << "2026-10-24T23:30:00Z";
    // 02:30 local occurs twice during the autumn overlap: at 00:30 UTC with +2 and at 01:30 UTC
    // with +1. The expected value picks the second occurrence.
    QTest::newRow("in the overlap") << "Europe/Budapest"
                                    << "2026-10-25T02:30"
                                    << "2026-10-25T01:30:00Z";
    QTest::newRow("after the overlap") << "Europe/Budapest"
                                       << "2026-10-25T03:00"
                                       << "2026-10-25T02:00:00Z";
    QTest::newRow("New York gap") << "America/New_York"
                                  << "2026-03-08T02:30"
                                  << "2026-03-08T06:30:00Z";
    // Kathmandu is UTC+5:45, so local midnight is 18:15 UTC on the previous day.
    QTest::newRow("Kathmandu") << "Asia/Kathmandu"
                               << "2026-01-01T00:00"
                               << "2025-12-31T18:15:00Z";
    QTest::newRow("UTC") << "UTC"
                         << "2024-02-29T23:59"
                         << "2024-02-29T23:59:00Z";
}

void FormattingTest::wallTimeToInstant()
{
    QFETCH(QString, zoneName);
    QFETCH(QString, wall);
    QFETCH(QString, expectedUtc);
    // The wall time is in the stored form yyyy-MM-ddTHH:mm that storedDateTimeInput produces. An
    // empty optional fails the row before the comparison.
    const std::optional<qint64> atMs = storedDateTimeToInstantMs(wall, zone(zoneName));
    QVERIFY(atMs.has_value());
    QCOMPARE(*atMs, utcMs(expectedUtc));
}

void FormattingTest::timeAxisTickLabel_data()
{
    QTest::addColumn<QString>("atUtc");
    QTest::addColumn<int>("weight");
    QTest::addColumn<QString>("expected");
    // In Budapest (UTC+1 in winter).
    QTest::newRow("year at midnight") << "2025-12-31T23:00:00Z" << 70 << "2026";
    QTest::newRow("year off midnight") << "2026-01-01T00:00:00Z" << 80 << "01-01 01:00";
    QTest::newRow("month at midnight") << "2026-02-28T23:00:00Z" << 60 << "2026-03";
    QTest::newRow("day at midnight") << "2026-03-04T23:00:00Z" << 55 << "03-05";
    QTest::newRow("day off midnight") << "2026-03-05T11:30:00Z" << 50 << "03-05 12:30";
    QTest::newRow("low weight at midnight") << "2026-03-04T23:00:00Z" << 49 << "00:00";
    QTest::newRow("low weight") << "2026-03-05T11:30:00Z" << 10 << "12:30";
}

void FormattingTest::timeAxisTickLabel()
{
    QFETCH(QString, atUtc);
    QFETCH(int, weight);
    QFETCH(QString, expected);
    // Every row uses Budapest, so each UTC instant in the table is one hour behind the local time
    // being labelled.
    QCOMPARE(talvo::i18n::timeAxisTickLabel(utcMs(atUtc), weight, zone(QStringLiteral("Europe/Budapest"))), expected);
}

void FormattingTest::zoneNames()
{
    // Empty names, names unknown to the zone database, and path-like names (a leading slash or a
    // .. segment) are expected to be refused. Etc/GMT+5 counts as usable.
    QVERIFY(isUsableZone(QStringLiteral("Europe/Budapest")));
    QVERIFY(!isUsableZone(QStringLiteral("Mars/Olympus_Mons")));
    QVERIFY(!isUsableZone(QString()));
    QVERIFY(isUsableZone(QStringLiteral("Etc/GMT+5")));
    QVERIFY(!isUsableZone(QStringLiteral("../../../etc/passwd")));
    QVERIFY(!isUsableZone(QStringLiteral("/etc/localtime")));
    QVERIFY(!isUsableZone(QStringLiteral("Europe/../Europe/Budapest")));
    // specialZone is expected to return the first zone only when it is usable and differs from the
    // second. Equal, unusable or empty first names give an empty string.
    QCOMPARE(specialZone(QStringLiteral("Asia/Tokyo"), QStringLiteral("Europe/Budapest")),
             QStringLiteral("Asia/Tokyo"));
    QCOMPARE(specialZone(QStringLiteral("Europe/Budapest"), QStringLiteral("Europe/Budapest")), QString());
    QCOMPARE(specialZone(QStringLiteral("Mars/Olympus_Mons"), QStringLiteral("UTC")), QString());
    QCOMPARE(specialZone(QString(), QStringLiteral("UTC")), QString());
    // Only the last path segment is kept, with underscores shown as spaces; a single-segment name
    // is unchanged.
    QCOMPARE(zoneDisplayName(QStringLiteral("America/Argentina/Buenos_Aires")), QStringLiteral("Buenos Aires"));
    QCOMPARE(zoneDisplayName(QStringLiteral("UTC")), QStringLiteral("UTC"));
    // Checked only for being non-empty, since the host zone differs between machines.
    QVERIFY(!systemZoneName().isEmpty());
    // Level 4 is expected to show hours, minutes and seconds.
    QCOMPARE(timeAxisLevelLabel(utcMs(QStringLiteral("2026-03-05T11:30:09Z")), 4, QTimeZone::utc()),
             QStringLiteral("11:30:09"));
}

void FormattingTest::agoText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("elapsedS");
    QTest::addColumn<QString>("expected");
    // Negative and NaN elapsed seconds both read as 0s ago. Rounding picks the unit: 59.4 s stays
    // seconds, but 59.5 s rounds to 60 and becomes 1 min. Likewise 3570 s is 59.5 min, which
    // rounds up to 1 h.
    QTest::newRow("future") << "en" << -30.0 << "0s ago";
    QTest::newRow("seconds") << "en" << 59.4 << "59s ago";
    QTest::newRow("rounds to a minute") << "en" << 59.5 << "1 min ago";
    QTest::newRow("minutes") << "en" << 3569.0 << "59 min ago";
    QTest::newRow("rounds to an hour") << "en" << 3570.0 << "1 h ago";
    // Hours run up to 47; at 48 hours the text switches to days, 48 / 24 = 2.
    QTest::newRow("47 hours") << "en" << 47.0 * 3600 << "47 h ago";
    QTest::newRow("days") << "en" << 48.0 * 3600 << "2 days ago";
    QTest::newRow("not a number") << "en" << std::numeric_limits<double>::quiet_NaN() << "0s ago";
    QTest::newRow("hu minutes") << "hu" << 300.0 << "5 perce";
}

void FormattingTest::agoText()
{
    QFETCH(QString, locale);
    QFETCH(double, elapsedS);
    QFETCH(QString, expected);
    setLocale(locale);
    QCOMPARE(talvo::i18n::agoText(elapsedS), expected);
}

void FormattingTest::durationText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<bool>("by");
    QTest::addColumn<QString>("expected");
    // At most two units are shown, largest first, and a zero smaller unit is dropped. 90 gives 1 h
    // 30 min and 120 gives 2 h. 1530 is 1 d 1 h 30 min, shown as 1 d 1 h.
    QTest::newRow("45") << "en" << 45 << false << "45 min";
    QTest::newRow("90") << "en" << 90 << false << "1 h 30 min";
    QTest::newRow("120") << "en" << 120 << false << "2 h";
    QTest::newRow("1500") << "en" << 1500 << false << "1 d 1 h";
    QTest::newRow("1530 drops minutes") << "en" << 1530 << false << "1 d 1 h";
    QTest::newRow("2880") << "en" << 2880 << false << "2 d";
    // The By form reads the same as Plain in English; in Hungarian it gives the suffixed forms in
    // the rows below.
    QTest::newRow("en by") << "en" << 90 << true << "1 h 30 min";
    QTest::newRow("hu 90") << "hu" << 90 << false << "1 óra 30 perc";
    QTest::newRow("hu by 45") << "hu" << 45 << true << "45 perccel";
    QTest::newRow("hu by 2880") << "hu" << 2880 << true << "2 nappal";
}

void FormattingTest::durationText()
{
    QFETCH(QString, locale);
    QFETCH(int, minutes);
    QFETCH(bool, by);
    QFETCH(QString, expected);
    setLocale(locale);
    QCOMPARE(talvo::i18n::durationText(minutes, by ? DurationForm::By : DurationForm::Plain), expected);
}

void FormattingTest::typedInput_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // Kinds travel through the data table as int and are cast back to DateTimeInputKind in
    // typedInput.
    const int dateTime = int(DateTimeInputKind::DateTime);
    const int date = int(DateTimeInputKind::Date);
    const int time = int(DateTimeInputKind::Time);
    // A space or a T may separate date and time. Surrounding spaces are trimmed and seconds
    // dropped, and the stored form is yyyy-MM-ddTHH:mm.
    QTest::newRow("date-time") << dateTime << "2026-02-28 23:59"
                               << "2026-02-28T23:59";
    QTest::newRow("T and seconds, trimmed") << dateTime << " 2026-07-01T08:05:59 "
                                            << "2026-07-01T08:05";
    // Impossible values give an empty stored string rather than rolling over, as with day 30 of
    // February, hour 24, minute 60, month 13 and day 0.
    QTest::newRow("30 February") << dateTime << "2026-02-30 10:00"
                                 << "";
    QTest::newRow("hour 24") << dateTime << "2026-02-28 24:00"
                             << "";
    QTest::newRow("date only in date-time") << dateTime << "2026-02-28"
                                            << "";
    QTest::newRow("leap day") << date << "2024-02-29"
                              << "2024-02-29";
    // Gregorian leap rule: years divisible by 4 are leap years, except century years not divisible
    // by 400, so 1900 has no 29 February and 2000 does.
    QTest::newRow("no leap day") << date << "2026-02-29"
                                 << "";
    QTest::newRow("no leap day 1900") << date << "1900-02-29"
                                      << "";
    QTest::newRow("leap day 2000") << date << "2000-02-29"
                                   << "2000-02-29";
    QTest::newRow("month 13") << date << "2026-13-01"
                              << "";
    QTest::newRow("day 0") << date << "2026-01-00"
                           << "";
    // Each part needs its full two-digit width, so a one-digit month, day or hour is refused.
    QTest::newRow("short parts") << date << "2026-1-5"
                                 << "";
    QTest::newRow("time") << time << "23:59:30"
                          << "23:59";
    QTest::newRow("minute 60") << time << "12:60"
                               << "";
    QTest::newRow("one-digit hour") << time << "7:05"
                                    << "";
    // Only ASCII digits are accepted; digits from another script are refused.
    QTest::newRow("other digits") << time << "\u0661\u0662:00"
                                  << "";
    // Blank input stores nothing and, per typedInput, is not flagged invalid.
    QTest::newRow("empty") << time << "  "
                           << "";
}

void FormattingTest::typedInput()
{
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    const auto inputKind = static_cast<DateTimeInputKind>(kind);
    QCOMPARE(storedDateTimeInput(inputKind, typed), stored);
    // Input is invalid only when something non-blank was typed yet nothing could be stored, so
    // blank input stays valid.
    QCOMPARE(isDateTimeInputInvalid(inputKind, typed), stored.isEmpty() && !typed.trimmed().isEmpty());
}

void FormattingTest::shownInput()
{
    // The reverse of storing: the T becomes a space, Date keeps only the date part, and Time drops
    // the seconds.
    QCOMPARE(shownDateTimeInput(DateTimeInputKind::DateTime, QStringLiteral("2026-07-01T08:05")),
             QStringLiteral("2026-07-01 08:05"));
    QCOMPARE(shownDateTimeInput(DateTimeInputKind::Date, QStringLiteral("2026-07-01T08:05")),
             QStringLiteral("2026-07-01"));
    QCOMPARE(shownDateTimeInput(DateTimeInputKind::Time, QStringLiteral("08:05:30")), QStringLiteral("08:05"));
    QCOMPARE(dateTimeInputPlaceholder(DateTimeInputKind::DateTime), QStringLiteral("YYYY-MM-DD HH:mm"));
}

void FormattingTest::numbers_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each actual string is formatted while the row is built, so numbers() only compares.
    // fixedDecimals defaults to two decimals with comma grouping, and a missing or infinite value
    // shows U+2014.
    QTest::newRow("fixed") << fixedDecimals(12345.5) << "12,345.50";
    QTest::newRow("fixed 0 decimals") << fixedDecimals(1234.0, 0) << "1,234";
    // 0.125 to one decimal is expected to give 0.1, not 0.2.
    QTest::newRow("fixed rounds") << fixedDecimals(0.125, 1) << "0.1";
    QTest::newRow("fixed negative") << fixedDecimals(-1234567.891) << "-1,234,567.89";
    // −0.001 rounds to zero at two decimals and is shown without a minus sign.
    QTest::newRow("fixed negative zero") << fixedDecimals(-0.001) << "0.00";
    QTest::newRow("fixed missing") << fixedDecimals(std::nullopt) << "\u2014";
    QTest::newRow("fixed infinite") << fixedDecimals(std::numeric_limits<double>::infinity()) << "\u2014";
    // The input is already in percent units: 1.234 gives +1.23%. Zero gets a plus sign, negatives
    // use U+2212, and NaN shows U+2014.
    QTest::newRow("percent up") << signedPercent(1.234) << "+1.23%";
    QTest::newRow("percent down") << signedPercent(-0.4) << "\u22120.40%";
    QTest::newRow("percent zero") << signedPercent(0.0) << "+0.00%";
    QTest::newRow("percent missing") << signedPercent(nan) << "\u2014";
    // USD is the default. Whole amounts drop the cents (1200 cents gives $12) and EUR maps to the
    // euro sign. Any other code is upper-cased and placed before the amount with a no-break space.
    // Negatives put a hyphen before the symbol.
    QTest::newRow("money cents") << moneyFromCents(123450) << "$1,234.50";
    QTest::newRow("money whole") << moneyFromCents(1200) << "$12";
    QTest::newRow("money euro") << moneyFromCents(300, QStringLiteral("EUR")) << "\u20AC3";
    QTest::newRow("money other") << moneyFromCents(999, QStringLiteral("chf")) << "CHF\u00A09.99";
    QTest::newRow("money negative") << moneyFromCents(-250) << "-$2.50";
    // Hungarian uses a no-break space to group thousands and a decimal comma, and leaves
    // four-digit numbers ungrouped. localDecimals does not group the English value but does group
    // the Hungarian one.
    QTest::newRow("en number") << localNumber(12345.5, 2, kEnglish) << "12,345.50";
    QTest::newRow("hu number") << localNumber(12345.5, 2, kHungarian) << "12\u00A0345,50";
    QTest::newRow("hu four digits") << localNumber(1234, 0, kHungarian) << "1234";
    QTest::newRow("hu millions") << localNumber(-1234567, 0, kHungarian) << "-1\u00A0234\u00A0567";
    QTest::newRow("en decimals") << localDecimals(12345.5, 2, kEnglish) << "12345.50";
    QTest::newRow("hu decimals") << localDecimals(12345.5, 1, kHungarian) << "12\u00A0345,5";
    QTest::newRow("hu missing") << localNumber(nan, 0, kHungarian) << "\u2014";
}

void FormattingTest::numbers()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}
