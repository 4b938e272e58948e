// The rules behind the market sections of the console: closure-rule texts and bodies, the
// seven-day closure preview's blocks and axis, the zone check, the instrument, order-book and
// exchange-zone forms, node roles and gap badges.

#include "ui/admin/AdminFormat.h"
#include "ui/admin/CalendarRules.h"
#include "ui/admin/ClosureTimeline.h"
#include "ui/admin/InstrumentRules.h"
#include "ui/i18n/Localisation.h"

#include <QJsonObject>
#include <QTest>

using namespace talvo;

namespace {

// Milliseconds in one UTC day, 24 × 3,600,000. Every time value in these tests is in epoch
// milliseconds.
constexpr qint64 kDay = 86'400'000;
// 2027-01-15 08:00:30 UTC.
constexpr qint64 kNow = 1'800'000'030'000;
// Start of kNow's UTC day: kNow minus 8 h 0 min 30 s, that is 1,800,000,030,000 − 28,830,000.
constexpr qint64 kMidnight = 1'799'971'200'000; // 2027-01-15 00:00 UTC

// Shorthand so each data row can stay raw JSON and still pass through the same parser the console
// uses.
admin::ClosureRule ruleOf(const QJsonObject& object)
{
    return admin::ruleFromJson(object);
}

} // namespace

// Each slot checks one pure rule function from the admin headers. No widgets are built, so every
// result depends only on the inputs, the fixed clock values above and the active locale.
class AdminMarketRulesTest final : public QObject {
    Q_OBJECT

private slots:
    // QTest calls init before every test function and every data row. Resetting to English here
    // keeps the Hungarian row of ruleTexts from leaking into the expected strings of later rows
    // and tests.
    void init() { i18n::setLocale(QStringLiteral("en")); }

    // Rows cover the three rule kinds. Day numbers run 1 to 7, with 5 as Friday and 7 as Sunday. A
    // value outside that range, such as 9, or a missing to_dow prints "?". Seconds are cut, not
    // rounded: "22:00:00" shows as 22:00.
    void ruleTexts_data()
    {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("weekly") << QJsonObject{{"kind", "weekly"},
                                               {"from_dow", 5},
                                               {"to_dow", 7},
                                               {"from_time", "22:00"},
                                               {"to_time", "22:00:00"}}
                                << "en" << QStringLiteral("Fri 22:00 → Sun 22:00");
        // A null valid_to prints as an ellipsis, so an open-ended validity reads "2026-01-01 – …".
        QTest::newRow("weekly valid from only")
            << QJsonObject{{"kind", "weekly"},
                           {"from_dow", 5},
                           {"to_dow", 7},
                           {"from_time", "22:00"},
                           {"to_time", "22:00"},
                           {"valid_from", "2026-01-01"},
                           {"valid_to", QJsonValue::Null}}
            << "en" << QStringLiteral("Fri 22:00 → Sun 22:00 (valid 2026-01-01 – …)");
        QTest::newRow("weekly unknown day")
            << QJsonObject{{"kind", "weekly"}, {"from_dow", 9}, {"from_time", "01:00"}, {"to_time", "02:00"}} << "en"
            << QStringLiteral("? 01:00 → ? 02:00");
        // Daily rules show no day and join their times with an en dash instead of an arrow.
        // "21:59:30" shows as 21:59, confirming that seconds are truncated.
        QTest::newRow("daily with seconds, valid to only")
            << QJsonObject{{"kind", "daily"},
                           {"from_time", "21:59:30"},
                           {"to_time", "23:05:00"},
                           {"valid_to", "2027-03-31"}}
            << "en" << QStringLiteral("Every day 21:59–23:05 (valid … – 2027-03-31)");
        // This once row sets valid_from, yet the expected text has no validity suffix, so once
        // rules leave validity out of their text.
        QTest::newRow("once") << QJsonObject{{"kind", "once"},          {"from_date", "2026-12-24"},
                                             {"to_date", "2026-12-27"}, {"from_time", "12:00"},
                                             {"to_time", "08:00"},      {"valid_from", "2020-01-01"}}
                              << "en" << QStringLiteral("2026-12-24 12:00 → 2026-12-27 08:00");
        // A missing to_date prints "?" in place of the date, while its time still shows.
        QTest::newRow("once missing date")
            << QJsonObject{{"kind", "once"}, {"from_date", "2026-12-24"}, {"from_time", "12:00"}, {"to_time", "08:00"}}
            << "en" << QStringLiteral("2026-12-24 12:00 → ? 08:00");
        // Under "hu", both the day names and the validity prefix come from the Hungarian
        // catalogue, so dow 6 and dow 1 show as Szo and H.
        QTest::newRow("weekly, Hungarian")
            << QJsonObject{{"kind", "weekly"},        {"from_dow", 6},      {"to_dow", 1},
                           {"from_time", "00:00"},    {"to_time", "00:00"}, {"valid_from", "2026-01-01"},
                           {"valid_to", "2026-06-30"}}
            << "hu" << QStringLiteral("Szo 00:00 → H 00:00 (érvényes: 2026-01-01 – 2026-06-30)");
    }

    void ruleTexts()
    {
        QFETCH(QJsonObject, rule);
        QFETCH(QString, locale);
        QFETCH(QString, text);
        // The locale is set before ruleText is called, so day names and phrases resolve in the
        // row's language.
        i18n::setLocale(locale);
        QCOMPARE(admin::ruleText(ruleOf(rule)), text);
    }

    // Each row changes only the kind of a rule that still holds the default weekly days and the
    // row's dates. The expected object therefore shows which fields each kind keeps and which it
    // nulls. Only the listed keys are compared.
    void ruleBodiesSendOnlyTheFieldsOfTheirKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fromDate");
        QTest::addColumn<QString>("toDate");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QJsonObject>("expected");
        const QJsonValue null(QJsonValue::Null);
        // The weekly body keeps the default days but nulls both dates even though the row set
        // them. The note is sent trimmed.
        QTest::newRow("weekly") << "weekly"
                                << "2026-01-01"
                                << "2026-01-02" << QString() << QJsonObject{{"from_dow", 5},
                                                                            {"to_dow", 7},
                                                                            {"from_date", null},
                                                                            {"to_date", null},
                                                                            {"valid_from", "2026-02-01"},
                                                                            {"note", "Weekend"}};
        // For daily, the days and dates are null, and valid_to is null because it was never set.
        QTest::newRow("daily") << "daily" << QString() << QString() << QString()
                               << QJsonObject{{"from_dow", null},
                                              {"to_dow", null},
                                              {"from_date", null},
                                              {"valid_from", "2026-02-01"},
                                              {"valid_to", null}};
        // Once keeps its dates and the default 22:00 start time, but sends valid_from as null
        // although the test set it.
        QTest::newRow("once") << "once"
                              << "2026-12-24"
                              << "2026-12-27" << QString()
                              << QJsonObject{{"from_dow", null},
                                             {"from_date", "2026-12-24"},
                                             {"to_date", "2026-12-27"},
                                             {"valid_from", null},
                                             {"from_time", "22:00"}};
        // A once rule missing either date fails as a whole with an error; no partial body is
        // returned.
        QTest::newRow("once without its end")
            << "once"
            << "2026-12-24" << QString() << QStringLiteral("A one-off closure needs both dates.") << QJsonObject{};
        QTest::newRow("once without its start")
            << "once" << QString() << "2026-12-27" << QStringLiteral("A one-off closure needs both dates.")
            << QJsonObject{};
    }

    void ruleBodiesSendOnlyTheFieldsOfTheirKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fromDate);
        QFETCH(QString, toDate);
        QFETCH(QString, error);
        QFETCH(QJsonObject, expected);
        // These checks pin the defaults of newClosureRule: weekly, Friday to Sunday, starting
        // 22:00. Each row then overwrites only the kind, dates, validity and note.
        admin::ClosureRule rule = admin::newClosureRule();
        QCOMPARE(rule.kind, QStringLiteral("weekly"));
        QCOMPARE(*rule.fromDow, 5);
        QCOMPARE(*rule.toDow, 7);
        QCOMPARE(rule.fromTime, QStringLiteral("22:00"));
        rule.kind = kind;
        rule.fromDate = fromDate;
        rule.toDate = toDate;
        rule.validFrom = QStringLiteral("2026-02-01");
        rule.note = QStringLiteral("  Weekend ");
        const admin::RuleBody body = admin::ruleBody(rule);
        QCOMPARE(body.error, error);
        // A body exists exactly when the error text is empty, so error rows stop at the next
        // check.
        QCOMPARE(body.body.has_value(), error.isEmpty());
        if (!body.body)
            return;
        // The body has no id key in any passing row.
        QVERIFY(!body.body->contains("id"));
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QCOMPARE(body.body->value(it.key()), it.value());
        // A note of only spaces trims to empty and is sent as JSON null, not as an empty string.
        rule.note = QStringLiteral("   ");
        QVERIFY(admin::ruleBody(rule).body->value("note").isNull());
    }

    // The window starts at midnight of kNow's UTC day, not at kNow itself, and spans exactly seven
    // days.
    void previewWindowIsTheNextSevenUtcDays()
    {
        const admin::PreviewWindow window = admin::previewWindowAt(kNow);
        QCOMPARE(window.fromMs, kMidnight);
        QCOMPARE(window.toMs, kMidnight + 7 * kDay);
        // Seven days give eight labels: one per day boundary, both window ends included, each in
        // month-day form.
        QCOMPARE(admin::previewAxisLabels(window),
                 (QStringList{"01-15", "01-16", "01-17", "01-18", "01-19", "01-20", "01-21", "01-22"}));
    }

    // Columns are the closure's start and end in ms, the expected block count, and the first
    // block's x and width in pixels.
    void previewBlocks_data()
    {
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("x");
        // The "began yesterday" row starts 6 h before the window and is clipped to x 0. It ends at
        // midday, half a day in, so its width is 50 px.
        QTest::addColumn<double>("width");
        // A timeline 700 px wide: 100 px a day.
        QTest::newRow("began yesterday") << kMidnight - 6 * 3'600'000 << kMidnight + kDay / 2 << 1 << 0.0 << 50.0;
        // Thirty seconds is 30,000 / 86,400,000 × 100 ≈ 0.035 px, yet a width of 2 is expected, so
        // very short closures are widened to a visible minimum. Its x is day 2 × 100 px.
        QTest::newRow("thirty seconds") << kMidnight + 2 * kDay << kMidnight + 2 * kDay + 30'000 << 1 << 200.0 << 2.0;
        // This closure starts on day 6 (x 600) and runs to day 9. Clipped at the window end on day
        // 7, it keeps 100 px.
        QTest::newRow("runs past the end") << kMidnight + 6 * kDay << kMidnight + 9 * kDay << 1 << 600.0 << 100.0;
        QTest::newRow("wholly before") << kMidnight - 2 * kDay << kMidnight - kDay << 0 << 0.0 << 0.0;
        // An end equal to the window start counts as no overlap, so a closure that only touches
        // the boundary yields no block.
        QTest::newRow("ends at the start") << kMidnight - kDay << kMidnight << 0 << 0.0 << 0.0;
        // A start exactly at the window end also yields nothing, so the window's end is excluded.
        QTest::newRow("wholly after") << kMidnight + 7 * kDay << kMidnight + 8 * kDay << 0 << 0.0 << 0.0;
    }

    void previewBlocks()
    {
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(int, count);
        QFETCH(double, x);
        QFETCH(double, width);
        // A single closure is laid out against the window at kNow on a 700 px track.
        const std::vector<admin::PreviewBlock> blocks =
            admin::previewBlocks({admin::Closure{from, to}}, admin::previewWindowAt(kNow), 700);
        QCOMPARE(int(blocks.size()), count);
        if (count == 0)
            return;
        QCOMPARE(blocks.front().x, x);
        QCOMPARE(blocks.front().width, width);
        // The tooltip shows the closure's own unclipped times, so the "began yesterday" row still
        // shows its start on the previous day.
        QCOMPARE(blocks.front().tooltip,
                 admin::timeText(from) + QStringLiteral(" – ") + admin::timeText(to) + QStringLiteral(" UTC"));
    }

    // Each row pairs raw input with the zone expected after trimming, or empty when rejected. A
    // relative path is rejected like any name missing from the zone database.
    void zonesAreTrimmedAndCheckedAgainstTheZoneDatabase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("zone");
        QTest::newRow("trailing space") << "Europe/Budapest "
                                        << "Europe/Budapest";
        QTest::newRow("utc") << " UTC"
                             << "UTC";
        QTest::newRow("unknown") << "Mars/Olympus" << QString();
        QTest::newRow("empty") << "  " << QString();
        QTest::newRow("a path") << "../../etc/passwd" << QString();
    }

    void zonesAreTrimmedAndCheckedAgainstTheZoneDatabase()
    {
        QFETCH(QString, text);
        QFETCH(QString, zone);
        QCOMPARE(admin::knownZone(text).value_or(QString()), zone);
        const admin::FormBody body = admin::zoneBody(text);
        // Only non-blank text that is not a known zone is an error. Blank input falls through and
        // clears the zone.
        if (zone.isEmpty() && !text.trimmed().isEmpty()) {
            QCOMPARE(body.error,
                     QStringLiteral("Exchange time zone: an IANA zone name such as America/New_York, or empty."));
            return;
        }
        // Valid zones are sent trimmed, and blank input is sent as display_tz null.
        QCOMPARE(body.body->value("display_tz"), zone.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(zone));
    }

    // Each failing row breaks exactly one field. A missing symbol and a missing base share one
    // message.
    void newInstrumentBody_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("history");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("error");
        QTest::newRow("lower-case symbol") << " btcusdt "
                                           << "btc"
                                           << "2026-01-01T00:00"
                                           << "" << QString();
        QTest::newRow("zone trimmed") << "ETHUSDT"
                                      << "eth"
                                      << "2026-01-01T00:00"
                                      << "America/New_York " << QString();
        QTest::newRow("no symbol") << "  "
                                   << "btc"
                                   << "2026-01-01T00:00"
                                   << ""
                                   << "Source, symbol, base and quote are required.";
        QTest::newRow("no base") << "BTCUSDT"
                                 << " "
                                 << "2026-01-01T00:00"
                                 << ""
                                 << "Source, symbol, base and quote are required.";
        QTest::newRow("no history start") << "BTCUSDT"
                                          << "btc"
                                          << ""
                                          << ""
                                          << "Set the history start.";
        QTest::newRow("unknown zone") << "BTCUSDT"
                                      << "btc"
                                      << "2026-01-01T00:00"
                                      << "Mars/Olympus"
                                      << "Exchange time zone: an IANA zone name such as America/New_York, or empty.";
    }

    void newInstrumentBody()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, base);
        QFETCH(QString, history);
        QFETCH(QString, zone);
        QFETCH(QString, error);
        // The draft fills every other field with valid values, so each row's own fields alone
        // decide the outcome. The visibility group is padded to prove that it is trimmed.
        admin::InstrumentDraft draft;
        draft.sourceId = 7;
        draft.sourceCode = QStringLiteral("BINANCE");
        draft.symbol = symbol;
        draft.base = base;
        draft.quote = QStringLiteral("usdt");
        draft.calendarId = 3;
        draft.groupId = 4;
        draft.historyFrom = history;
        draft.visibilityGroup = QStringLiteral(" basic ");
        draft.displayZone = zone;
        const admin::FormBody body = admin::instrumentBody(draft);
        QCOMPARE(body.error, error);
        // A draft with an error yields no body at all.
        if (!error.isEmpty()) {
            QVERIFY(!body.body);
            return;
        }
        // The symbol is trimmed and upper-cased, and canonical prefixes it with the source code
        // and a colon, so " btcusdt " becomes BINANCE:BTCUSDT.
        const QString upper = symbol.trimmed().toUpper();
        QCOMPARE(body.body->value("canonical").toString(), QStringLiteral("BINANCE:") + upper);
        QCOMPARE(body.body->value("symbol").toString(), upper);
        QCOMPARE(body.body->value("base").toString(), base.toUpper());
        // The quote is upper-cased like the base, so usdt becomes USDT.
        QCOMPARE(body.body->value("quote").toString(), QStringLiteral("USDT"));
        QCOMPARE(body.body->value("status").toString(), QStringLiteral("active"));
        // A new instrument starts active, with order-book collection off and book null.
        QVERIFY(body.body->value("book").isNull());
        QCOMPARE(body.body->value("entitlement_grp").toString(), QStringLiteral("basic"));
        QCOMPARE(body.body->value("source_id").toInt(), 7);
        // The history start string is sent as epoch milliseconds. Every passing row uses the same
        // start, so one value fits them all.
        QCOMPARE(body.body->value("history_from_ms").toDouble(), 1'767'225'600'000.0);
        QCOMPARE(body.body->value("display_tz"),
                 zone.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(zone.trimmed()));
    }

    void canonicalNameAndHistoryStart()
    {
        QCOMPARE(admin::canonicalName(QStringLiteral("BINANCE"), QStringLiteral(" btcusdt")),
                 QStringLiteral("BINANCE:BTCUSDT"));
        // A blank symbol gives an empty canonical name rather than a bare "BINANCE:".
        QCOMPARE(admin::canonicalName(QStringLiteral("BINANCE"), QStringLiteral("  ")), QString());
        // 1 January of the previous UTC year, also on the first and last minute of a year.
        QCOMPARE(admin::utcValueOf(admin::defaultHistoryStartMs(kNow)), QStringLiteral("2026-01-01T00:00"));
        // Exactly midnight of 1 January 2027 already counts as 2027, so the default is the start
        // of 2026.
        QCOMPARE(admin::utcValueOf(admin::defaultHistoryStartMs(1'798'761'600'000)),
                 QStringLiteral("2026-01-01T00:00")); // 2027-01-01 00:00
        // One millisecond earlier is still 2026, so the default falls back one more year, to 2025.
        QCOMPARE(admin::utcValueOf(admin::defaultHistoryStartMs(1'798'761'599'999)),
                 QStringLiteral("2025-01-01T00:00")); // 2026-12-31 23:59:59.999
    }

    // Each row holds the collection switch, the step and range as typed, and the expected book
    // value.
    void orderBookNeedsPositiveFiniteNumbers_data()
    {
        QTest::addColumn<bool>("collect");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QJsonValue>("book");
        // Undefined marks rows the form must refuse, because Null already means that collection is
        // off.
        const QJsonValue refused(QJsonValue::Undefined); // refused locally
        // With collection off, the inputs are not validated: "abc" passes and book is null.
        QTest::newRow("off") << false << "abc"
                             << "" << QJsonValue(QJsonValue::Null);
        QTest::newRow("on") << true << "0.5"
                            << "2" << QJsonValue(QJsonObject{{"step", 0.5}, {"range_pct", 2}});
        // Surrounding spaces are trimmed and a decimal comma is read as a point, so 0,25 becomes
        // 0.25.
        QTest::newRow("decimal comma") << true << " 0,25 "
                                       << "1,5" << QJsonValue(QJsonObject{{"step", 0.25}, {"range_pct", 1.5}});
        // Zero and negative values fail the positivity check. Empty text, letters, inf and nan are
        // refused as well, so only finite positive numbers pass.
        QTest::newRow("zero step") << true << "0"
                                   << "2" << refused;
        QTest::newRow("negative range") << true << "1"
                                        << "-2" << refused;
        QTest::newRow("empty step") << true << ""
                                    << "2" << refused;
        QTest::newRow("not a number") << true << "abc"
                                      << "2" << refused;
        QTest::newRow("infinite") << true << "inf"
                                  << "2" << refused;
        QTest::newRow("nan") << true << "1"
                             << "nan" << refused;
    }

    void orderBookNeedsPositiveFiniteNumbers()
    {
        QFETCH(bool, collect);
        QFETCH(QString, step);
        QFETCH(QString, range);
        QFETCH(QJsonValue, book);
        const admin::FormBody body = admin::bookBody(admin::BookDraft{collect, step, range});
        // Refused rows check only the message.
        if (book.isUndefined()) {
            QCOMPARE(body.error, QStringLiteral("Step and range must be positive numbers."));
            return;
        }
        QCOMPARE(body.body->value("book"), book);
        // bookText is checked on the same value: it gives "step · ±range%", with each number
        // passed through numberText, or "off" for null.
        QCOMPARE(admin::bookText(book),
                 collect ? admin::numberText(book.toObject().value("step").toDouble()) + QStringLiteral(" · ±") +
                               admin::numberText(book.toObject().value("range_pct").toDouble()) + u'%'
                         : QStringLiteral("off"));
    }

    void rolesIgnoreCaseAndGapsFallBackToTheirInstrumentId()
    {
        // Role matching ignores case: LEADER gets the tone "good" and lower-case text.
        QCOMPARE(admin::roleBadge(QStringLiteral("LEADER")).tone, QStringLiteral("good"));
        QCOMPARE(admin::roleBadge(QStringLiteral("LEADER")).text, QStringLiteral("leader"));
        QCOMPARE(admin::roleBadge(QStringLiteral("Follower")).text, QStringLiteral("follower"));
        QCOMPARE(admin::roleBadge(QStringLiteral("Follower")).tone, QString());
        // An unknown role still shows in lower case but is flagged as not translated, which sets
        // it apart from the known roles.
        QCOMPARE(admin::roleBadge(QStringLiteral("CANDIDATE")).text, QStringLiteral("candidate"));
        QVERIFY(!admin::roleBadge(QStringLiteral("CANDIDATE")).translated);
        // gapInstrument prefers the instrument name and falls back to the id as text.
        QCOMPARE(admin::gapInstrument(QJsonObject{{"instrument_id", 42}}), QStringLiteral("42"));
        QCOMPARE(admin::gapInstrument(QJsonObject{{"instrument", "BINANCE:BTCUSDT"}, {"instrument_id", 42}}),
                 QStringLiteral("BINANCE:BTCUSDT"));
        // Only downtime is marked bad; expected and filled gaps have no tone.
        QCOMPARE(admin::gapTone(QStringLiteral("expected")), QString());
        QCOMPARE(admin::gapTone(QStringLiteral("filled")), QString());
        QCOMPARE(admin::gapTone(QStringLiteral("downtime")), QStringLiteral("bad"));
        // In English, statusText returns these statuses as their own words.
        QCOMPARE(admin::statusText(QStringLiteral("paused")), QStringLiteral("paused"));
        QCOMPARE(admin::statusText(QStringLiteral("delisting")), QStringLiteral("delisting"));
    }
};

// Runs the class through QTest::qExec rather than a generated main, so one runner can call several
// test classes. It returns qExec's result, which is zero when every test passes.
int runAdminMarketRulesTests(int argc, char** argv)
{
    AdminMarketRulesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_admin_market_rules.moc"
