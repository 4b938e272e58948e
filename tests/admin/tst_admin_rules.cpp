// The administration helpers' rules: the UTC date-time field, durations, the lag badge, sizes,
// the database-space estimate, JSON reading, the cursor stack, the audit query, setting keys and
// the theme-colour edits that return to the saved colours.

#include "ui/admin/AdminControls.h"
#include "ui/admin/AdminFormat.h"
#include "ui/admin/AdminPager.h"
#include "ui/admin/AuditSection.h"
#include "ui/admin/SettingsSection.h"
#include "ui/admin/ThemeColourDrafts.h"
#include "ui/i18n/Localisation.h"
#include "ui/market/Instrument.h"
#include "ui/widgets/LabelledField.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

using namespace talvo;
using namespace talvo::admin;

namespace {

constexpr qint64 kNow = 1'800'000'000'000; // 2027-01-15T08:00:00Z

} // namespace

class AdminRulesTest final : public QObject {
    Q_OBJECT

private slots:
    // Pins English formatting before any test runs; sizes switches to "hu" and back, so every
    // later test still sees English separators and texts.
    void initTestCase() { i18n::setLocale(QStringLiteral("en")); }

    // Each row pairs the typed text with the minute value the field should hold and whether it
    // flags an error. Valid input comes out as "yyyy-MM-ddTHH:mm", so "2026-02-28T23:59:30" loses
    // its seconds and becomes "2026-02-28T23:59".
    void utcField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("invalid");
        QTest::newRow("blank between") << "2026-02-28 23:59"
                                       << "2026-02-28T23:59" << false;
        QTest::newRow("T and seconds") << "2026-02-28T23:59:30"
                                       << "2026-02-28T23:59" << false;
        QTest::newRow("trimmed") << "  2026-11-20 14:05 "
                                 << "2026-11-20T14:05" << false;
        QTest::newRow("leap day of a leap year") << "2028-02-29 00:00"
                                                 << "2028-02-29T00:00" << false;
        // 2026 is not a leap year, so 29 February is refused even though the text has the right
        // shape, unlike the 2028 row above.
        QTest::newRow("no such day") << "2026-02-29 10:00"
                                     << "" << true;
        QTest::newRow("hour 24") << "2026-01-01 24:00"
                                 << "" << true;
        QTest::newRow("minute 60") << "2026-01-01 10:60"
                                   << "" << true;
        QTest::newRow("month 13") << "2026-13-01 10:00"
                                  << "" << true;
        // A date with no time is refused: the field needs both parts.
        QTest::newRow("date only") << "2026-01-01"
                                   << "" << true;
        // Empty text is not an error; it clears the value, which the seeded value in utcField
        // turns into a reported change.
        QTest::newRow("empty") << ""
                               << "" << false;
    }

    void utcField()
    {
        QFETCH(QString, typed);
        QFETCH(QString, value);
        QFETCH(bool, invalid);
        UtcField field;
        field.setText(QStringLiteral("2020-01-01 00:00")); // a value before, so an empty result is reported
        // The spy is attached only after the seed text, so a count of one means that each setText
        // emits one change. That includes the invalid rows, whose value drops from the seed to
        // empty.
        QSignalSpy changed(&field, &UtcField::valueChanged);
        field.setText(typed);
        QCOMPARE(field.value(), value);
        QCOMPARE(field.invalid(), invalid);
        // The error state must also show on the dynamic "error" property, not only through
        // invalid().
        QCOMPARE(field.property("error").toBool(), invalid);
        QCOMPARE(changed.count(), 1);
    }

    // setValue works the other way round: a stored value with "T" is shown with a blank, and the
    // value reads back unchanged. A Time-kind field keeps "HH:mm" as it is.
    void utcFieldShowsAValueFromOutside()
    {
        UtcField field;
        field.setValue(QStringLiteral("2026-11-20T14:05"));
        QCOMPARE(field.text(), QStringLiteral("2026-11-20 14:05"));
        QCOMPARE(field.value(), QStringLiteral("2026-11-20T14:05"));
        UtcField time(i18n::DateTimeInputKind::Time);
        time.setValue(QStringLiteral("14:05"));
        QCOMPARE(time.text(), QStringLiteral("14:05"));
    }

    void utcValues()
    {
        QCOMPARE(utcValueOf(kNow), QStringLiteral("2027-01-15T08:00"));
        QCOMPARE(utcValueToMs(QStringLiteral("2027-01-15T08:00")), std::optional<qint64>(kNow));
        // The parse is strict: 30 February gives no timestamp instead of rolling over into March.
        QCOMPARE(utcValueToMs(QStringLiteral("2027-02-30T08:00")), std::nullopt);
        QCOMPARE(utcValueToMs(QString()), std::nullopt);
        // timeText cuts to the minute rather than rounding: 59,999 ms past 08:00 still shows
        // 08:00.
        QCOMPARE(timeText(kNow + 59'999), QStringLiteral("2027-01-15 08:00"));
        QCOMPARE(timeText(std::nullopt), QStringLiteral("—"));
    }

    // spanText rounds to the nearest unit of the scale that fits: minutes below an hour, hours
    // with minutes below 48 h, and whole days from 48 h on.
    void durations_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0 min";
        QTest::newRow("half a minute rounds up") << qint64(30'000) << "1 min";
        QTest::newRow("59 min") << qint64(59 * 60'000) << "59 min";
        // 59.5 minutes rounds to 60, which moves into the hour scale and shows "1 h" with no "0
        // min" tail.
        QTest::newRow("59.5 min rounds to an hour") << qint64(59 * 60'000 + 30'000) << "1 h";
        QTest::newRow("hours and minutes") << qint64(90 * 60'000) << "1 h 30 min";
        QTest::newRow("47 h 59 min") << qint64((47 * 60 + 59) * 60'000LL) << "47 h 59 min";
        // 48 h is where days take over: the row above stays in hours at 47 h 59 min.
        QTest::newRow("48 h") << qint64(48 * 3'600'000LL) << "2 d";
        QTest::newRow("50 h") << qint64(50 * 3'600'000LL) << "2 d";
        // 60 h is 2.5 days, and the half rounds up to 3 d.
        QTest::newRow("60 h rounds up") << qint64(60 * 3'600'000LL) << "3 d";
        // The sign is dropped, so −5 minutes reads as 5 min.
        QTest::newRow("negative counts its size") << qint64(-5 * 60'000) << "5 min";
    }

    void durations()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(spanText(ms), text);
    }

    // behindMs counts from the end of the last candle's minute. The rows put the level at Ok up to
    // 90 s, Warn at 120 and 300 s, and Bad at 600 s and when there is no data. The text rounds
    // separately, so 90 s already reads "2 min behind" while its level is still Ok.
    void lag_data()
    {
        QTest::addColumn<std::optional<qint64>>("behindMs"); // after the minute's end; none: no data
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("text");
        const auto s = [](qint64 seconds) { return std::optional<qint64>(seconds * 1000); };
        QTest::newRow("no data") << std::optional<qint64>() << int(LagLevel::Bad) << "no data";
        QTest::newRow("ahead of the clock") << s(-30) << int(LagLevel::Ok) << "live";
        QTest::newRow("59 s") << s(59) << int(LagLevel::Ok) << "live";
        QTest::newRow("80 s") << s(80) << int(LagLevel::Ok) << "1 min behind";
        QTest::newRow("90 s rounds up") << s(90) << int(LagLevel::Ok) << "2 min behind";
        QTest::newRow("2 min") << s(120) << int(LagLevel::Warn) << "2 min behind";
        QTest::newRow("5 min") << s(300) << int(LagLevel::Warn) << "5 min behind";
        QTest::newRow("10 min") << s(600) << int(LagLevel::Bad) << "10 min behind";
        QTest::newRow("50 h") << s(50 * 3600) << int(LagLevel::Bad) << "2 d behind";
    }

    void lag()
    {
        QFETCH(std::optional<qint64>, behindMs);
        QFETCH(int, level);
        QFETCH(QString, text);
        // Turns the lag back into a minute start. For 80 s the start is kNow − 80,000 − kMinuteMs,
        // so that minute ended 80 s before kNow.
        const std::optional<qint64> start =
            behindMs ? std::optional<qint64>(kNow - *behindMs - kMinuteMs) : std::nullopt;
        const Lag lag = lagOf(start, kNow);
        QCOMPARE(int(lag.level), level);
        QCOMPARE(lag.text, text);
        // The badge must show the same text that lagOf gives for the same inputs.
        LagBadge badge;
        badge.setLag(start, kNow);
        QCOMPARE(badge.text(), text);
    }

    // Units are decimal (1 MB = 1,000,000 B). 999,999 B is 999.999 KB, which rounds to "1,000 KB"
    // and does not move up to MB. Larger values keep fewer decimals: 12.35 MB, 150 MB, 2.3 GB, 10
    // GB.
    void sizes_data()
    {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<QString>("en");
        QTest::addColumn<QString>("hu");
        QTest::newRow("999,999 B") << 999'999.0 << "1,000 KB"
                                   << "1000 KB";
        QTest::newRow("1 MB") << 1'000'000.0 << "1.00 MB"
                              << "1,00 MB";
        QTest::newRow("12.345 MB") << 12'345'000.0 << "12.35 MB"
                                   << "12,35 MB";
        QTest::newRow("150 MB") << 150'000'000.0 << "150 MB"
                                << "150 MB";
        QTest::newRow("2 GB") << 2'000'000'000.0 << "2 GB"
                              << "2 GB";
        QTest::newRow("2.34 GB") << 2'340'000'000.0 << "2.3 GB"
                                 << "2,3 GB";
        QTest::newRow("10 GB") << 10'000'000'000.0 << "10 GB"
                               << "10 GB";
        QTest::newRow("12,345 GB") << 12'345'000'000'000.0 << "12,345 GB"
                                   << "12 345 GB";
    }

    void sizes()
    {
        QFETCH(double, bytes);
        QFETCH(QString, en);
        QFETCH(QString, hu);
        // The English text is checked before the locale changes, so a failure here cannot leave
        // Hungarian set.
        QCOMPARE(sizeText(bytes), en);
        // The locale is restored before the Hungarian result is compared, because a failing
        // QCOMPARE returns from the test at once and would otherwise leave "hu" in force.
        i18n::setLocale(QStringLiteral("hu"));
        const QString shown = sizeText(bytes);
        i18n::setLocale(QStringLiteral("en"));
        // Hungarian groups digits with no-break spaces, while the blank before the unit stays an
        // ordinary space. So every blank in the expected text becomes U+00A0, and then the one
        // before each unit is turned back.
        QCOMPARE(shown, QString(hu)
                            .replace(u' ', QChar(0x00A0))
                            .replace(QStringLiteral("\u00A0GB"), QStringLiteral(" GB"))
                            .replace(QStringLiteral("\u00A0MB"), QStringLiteral(" MB"))
                            .replace(QStringLiteral("\u00A0KB"), QStringLiteral(" KB")));
    }

    // The expected bytes are written out as a sum of terms, one per table. The rows show how the
    // terms scale: by the candles of tfMin in a day (1440 / tfMin), by the candles a day of the
    // larger frames among 720 and 1440 that are multiples of tfMin, and by the prediction count
    // floored and plus one (3.7 gives 4). A negative prediction counts as none.
    void definitionBytes_data()
    {
        QTest::addColumn<int>("tfMin");
        QTest::addColumn<double>("future");
        QTest::addColumn<double>("bytes");
        // 1440 min: own 1, no larger frame; no prediction.
        QTest::newRow("1 d, no prediction")
            << 1440 << 0.0 << (1 * 1'300'000.0 / 1'946 + 1440 * 4'400'000.0 / 535'680 + 1 * 2'943'000.0 / 1'946);
        // 720 min: own 2, larger 1440 (1); prediction 3.7 floors to 3.
        QTest::newRow("12 h, prediction 3.7")
            << 720 << 3.7
            << (2 * 1'300'000.0 / 1'946 + 1 * 860'000.0 / 1'389 + 1440 * 4.0 * 4'400'000 / 535'680 +
                2 * 2'943'000.0 / 1'946 + 1440 * (3'598'000.0 / 28'800 + 3 * 4'673'000.0 / 502'560));
        // 240 min: 720 and 1440 are multiples of it: larger = 2 + 1.
        QTest::newRow("4 h") << 240 << -1.0
                             << (6 * 1'300'000.0 / 1'946 + 3 * 860'000.0 / 1'389 + 1440 * 4'400'000.0 / 535'680 +
                                 6 * 2'943'000.0 / 1'946);
        // A zero time frame yields zero bytes rather than a division by zero.
        QTest::newRow("no time frame") << 0 << 0.0 << 0.0;
    }

    void definitionBytes()
    {
        QFETCH(int, tfMin);
        QFETCH(double, future);
        QFETCH(double, bytes);
        // qFuzzyCompare is relative and cannot match against 0, so both sides get +1; the zero row
        // depends on this.
        QVERIFY(qFuzzyCompare(definitionBytesPerDay(tfMin, future) + 1, bytes + 1));
    }

    // A start at or after now counts no days. Any earlier start rounds up to whole days, so 1 ms
    // before now is one day, and no start at all gives 0.
    void historyEstimates()
    {
        QCOMPARE(historyDays(kNow, kNow), 0);
        QCOMPARE(historyDays(kNow + 1, kNow), 0);
        QCOMPARE(historyDays(kNow - 1, kNow), 1);
        QCOMPARE(historyDays(kNow - 2 * kDayMs, kNow), 2);
        QCOMPARE(historyDays(std::nullopt, kNow), 0);

        // Indicators are wanted but the definitions are unknown, so the estimate falls back to
        // kUnknownDefinitionCount and the per-day constant for unknown indicators.
        const SpaceEstimate unknown = historyEstimate(kNow - 10 * kDayMs, kNow, true, std::nullopt);
        QCOMPARE(unknown.days, 10);
        QCOMPARE(unknown.count, kUnknownDefinitionCount);
        QCOMPARE(unknown.perDay, kCandleBytesPerDay + kUnknownIndicatorBytesPerDay);
        QCOMPARE(unknown.bytes, 10 * (kCandleBytesPerDay + kUnknownIndicatorBytesPerDay));

        // Each cost is a time frame, its parameters and a status. Here only the "active" and
        // "draft" entries are counted, giving 2; "retired" and "paused" are left out. The
        // futureInterval of 2 becomes the prediction count, and null parameters give 0.
        const std::vector<DefinitionCost> known{{1440, QJsonObject{{"futureInterval", 2}}, "active"},
                                                {60, QJsonValue(), "draft"},
                                                {15, QJsonValue(), "retired"},
                                                {5, QJsonValue(), "paused"}};
        const SpaceEstimate some = historyEstimate(kNow - kDayMs, kNow, true, known);
        QCOMPARE(some.count, 2);
        QVERIFY(qFuzzyCompare(some.perDay,
                              kCandleBytesPerDay + definitionBytesPerDay(1440, 2) + definitionBytesPerDay(60, 0)));
        // Without indicators the list is ignored: the estimate is candles only, with a count of 0.
        const SpaceEstimate candles = historyEstimate(kNow - kDayMs, kNow, false, known);
        QCOMPARE(candles.count, 0);
        QCOMPARE(candles.perDay, kCandleBytesPerDay);
    }

    // Counted are instruments whose flag is true and whose status is "active" or "paused": three
    // here, including the one with no start. Days are summed over them: 3, plus 2 for a start 1 ms
    // short of two days (rounded up), plus 0 for no start, gives 5.
    void definitionEstimateCountsActiveAndPausedWithIndicators()
    {
        const std::vector<InstrumentHistory> instruments{{true, "active", kNow - 3 * kDayMs},
                                                         {true, "paused", kNow - 2 * kDayMs + 1},
                                                         {false, "active", kNow - 100 * kDayMs},
                                                         {true, "retired", kNow - 100 * kDayMs},
                                                         {true, "active", std::nullopt}};
        const SpaceEstimate estimate = definitionEstimate(60, 0, instruments, kNow);
        QCOMPARE(estimate.count, 3);
        QCOMPARE(estimate.days, 5);
        QCOMPARE(estimate.bytes, 5 * definitionBytesPerDay(60, 0));
    }

    // The warning starts strictly above kSpaceWarningBytes; exactly at the limit only the title
    // appears.
    void spaceWarningOnlyAboveTenGigabytes()
    {
        SpaceEstimateBox box;
        box.setEstimate(SpaceEstimate{kSpaceWarningBytes, 1, kSpaceWarningBytes, 1}, {});
        QVERIFY(!box.warning());
        QVERIFY(box.warningText().isEmpty());
        QCOMPARE(box.titleText(), QStringLiteral("Database space: about 10 GB"));
        box.setEstimate(SpaceEstimate{kSpaceWarningBytes + 1, 1, kSpaceWarningBytes + 1, 1}, {});
        QVERIFY(box.warning());
        QVERIFY(box.warningText().startsWith(QStringLiteral("More than 10 GB.")));
        // A default-constructed estimate hides the whole box.
        box.setEstimate(SpaceEstimate{}, {});
        QVERIFY(box.isHidden());
    }

    // The explanation helpers return callables that produce the text when called. In the history
    // text, 1,620.5 bytes a day shows as "2 KB" and the day count gets English grouping.
    void estimateExplanations()
    {
        const SpaceEstimate estimate{2'000'000, 1234, 1'620.5, 1};
        QCOMPARE(historyExplanation(estimate, false)(),
                 QStringLiteral("1,234 days × 2 KB a day: the candles only, no indicators (db-sizing.md §3.2)."));
        QVERIFY(definitionExplanation(estimate)().startsWith(
            QStringLiteral("2 KB a day (its items and calculation tables) on the one instrument")));
        // With more than one instrument the wording changes from "the one instrument" to "each of
        // the N instruments".
        QVERIFY(definitionExplanation(SpaceEstimate{1, 1, 1, 4})().contains(
            QStringLiteral("on each of the 4 instruments")));
    }

    // readJson accepts one JSON value of any kind, bare numbers, strings and null included, with
    // blanks around it. A second value, a bare word, blank text or an unclosed object each fail.
    void json_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("compact");
        QTest::newRow("object") << "{\n  \"a\": [1, 2]\n}" << true << "{\"a\":[1,2]}";
        QTest::newRow("number") << " 900 " << true << "900";
        QTest::newRow("string") << "\"x\"" << true << "\"x\"";
        QTest::newRow("null") << "null" << true << "null";
        QTest::newRow("bare word") << "abc" << false << "";
        QTest::newRow("two values") << "1, 2" << false << "";
        QTest::newRow("nothing") << "  " << false << "";
        QTest::newRow("unclosed") << "{\"a\": 1" << false << "";
    }

    void json()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, compact);
        const JsonRead read = readJson(text);
        QCOMPARE(read.value.has_value(), valid);
        // A message must appear exactly when no value was read; the two results never disagree.
        QCOMPARE(read.message.isEmpty(), valid);
        if (valid)
            QCOMPARE(compactJson(*read.value), compact);
    }

    // setValue pretty-prints with two-space indents, and bad text marks the field invalid as it is
    // typed. read() prefixes its error with the short label "Value" rather than the full "Value
    // (JSON)". The minimum height for 12 lines is at least 12 × 18 + 16 = 232 px.
    void jsonFieldChecksAsItIsTypedAndOnSave()
    {
        JsonField field(widgets::fixedText(QStringLiteral("Value (JSON)")), 12, nullptr,
                        widgets::fixedText(QStringLiteral("Value")));
        field.setValue(QJsonObject{{"a", QJsonArray{1, 2}}});
        QCOMPARE(field.text(), QStringLiteral("{\n  \"a\": [\n    1,\n    2\n  ]\n}"));
        QVERIFY(!field.invalid());
        field.setText(QStringLiteral("{oops"));
        QVERIFY(field.invalid());
        QVERIFY(field.field()->showsError());
        const JsonField::Read read = field.read();
        QVERIFY(!read.value);
        QVERIFY2(read.error.startsWith(QStringLiteral("Value: Invalid JSON: ")), qPrintable(read.error));
        QVERIFY(field.editor()->minimumHeight() >= 12 * 18 + 16);
        JsonField absent(widgets::fixedText(QStringLiteral("Data")));
        // An undefined value is shown as "null" rather than left blank.
        absent.setValue(QJsonValue::Undefined);
        QCOMPARE(absent.text(), QStringLiteral("null"));
    }

    // Depth counts pages past the first, and firstRow is depth × page size + 1: two pushes at 50
    // rows give 101. Popping an empty stack keeps depth 0.
    void cursorStack()
    {
        CursorStack stack;
        QCOMPARE(stack.current(), std::nullopt);
        QCOMPARE(stack.firstRow(50), 1);
        stack.push(QStringLiteral("a"));
        stack.push(QStringLiteral("b"));
        QCOMPARE(stack.current(), std::optional<QString>(QStringLiteral("b")));
        QCOMPARE(stack.firstRow(50), 101);
        stack.pop();
        QCOMPARE(stack.firstRow(50), 51);
        stack.reset();
        QCOMPARE(stack.depth(), 0);
        stack.pop(); // nothing to pop: stays on the first page
        QCOMPARE(stack.depth(), 0);
        // The range uses an en dash and grouping on the total.
        QCOMPARE(pageRangeText(51, 100, 1234), QStringLiteral("51–100 of 1,234"));
    }

    // auditQuery trims text filters and drops blank ones and dates that do not parse. It sends
    // "from" as epoch milliseconds in a double, always adds limit 50, and adds the cursor only
    // when one is given.
    void auditQueryLeavesOutWhatIsEmptyOrInvalid()
    {
        AuditFilters filters;
        filters.actor = QStringLiteral("  admin:2 ");
        filters.target = QStringLiteral("   ");
        filters.from = QStringLiteral("2027-01-15T08:00");
        filters.until = QStringLiteral("2027-02-30T08:00"); // not a day: left out
        const net::Query query = auditQuery(filters, QStringLiteral("c2"));
        const net::Query expected{{QStringLiteral("actor"), QStringLiteral("admin:2")},
                                  {QStringLiteral("from"), double(kNow)},
                                  {QStringLiteral("limit"), 50},
                                  {QStringLiteral("cursor"), QStringLiteral("c2")}};
        QCOMPARE(query, expected);
        QCOMPARE(auditQuery(AuditFilters{}, std::nullopt), (net::Query{{QStringLiteral("limit"), 50}}));
    }

    // Empty data shows the em dash. Otherwise the compact JSON comes back with zero-width spaces
    // inserted, which give a label places to break. The test strips them to compare the JSON and
    // checks that at least one is there.
    void auditData()
    {
        QCOMPARE(auditDataText(QJsonObject{}), QStringLiteral("—"));
        const QString text = auditDataText(QJsonObject{{"key", "ingest.fill_deadline_s"}, {"value", 900}});
        QCOMPARE(QString(text).remove(QChar(0x200B)),
                 QStringLiteral("{\"key\":\"ingest.fill_deadline_s\",\"value\":900}"));
        QVERIFY(text.contains(QChar(0x200B)));
    }

    // Keys may use ASCII letters, digits, dots, dashes and underscores; blanks, slashes, empty
    // keys and accented letters are refused.
    void settingKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("valid");
        QTest::newRow("dotted") << "ingest.fill_deadline_s" << true;
        QTest::newRow("capitals and dash") << "Exports-Max_2" << true;
        QTest::newRow("space") << "ingest fill" << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("accented") << "díj" << false;
    }

    void settingKeys()
    {
        QFETCH(QString, key);
        QFETCH(bool, valid);
        QCOMPARE(isSettingKey(key), valid);
    }

    // Rows are sorted by key with capitals first ("Exports.banner" before "exports.max_running"),
    // so the comparison is case-sensitive. A row with no "value" reads as null.
    void settingsSortByKey()
    {
        const QJsonArray answer{QJsonObject{{"key", "signup.open"}, {"value", true}},
                                QJsonObject{{"key", "exports.max_running"}, {"value", 4}},
                                QJsonObject{{"key", "Exports.banner"}}};
        const QList<SettingRow> rows = settingsFromJson(answer);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).key, QStringLiteral("Exports.banner"));
        QCOMPARE(rows.at(1).key, QStringLiteral("exports.max_running"));
        QCOMPARE(rows.at(2).key, QStringLiteral("signup.open"));
        QVERIFY(rows.at(0).value.isNull());
    }

    // With no draft yet, a colour edit starts one whose start keeps the saved entry (version 3),
    // and editorRecord then shows the draft's colour as the custom one. "red" is refused and
    // leaves the draft as it was. "#aabbcc" equals the saved "#AABBCC" apart from case, so the
    // helper returns no draft at all.
    void themeEditRestoringTheSavedColoursDropsTheDraft()
    {
        market::IndicatorDefinition dema;
        dema.code = QStringLiteral("DEMA-1a");
        dema.type = QStringLiteral("DEMA");
        indicators::Palette palette;
        palette.series.fill(QStringLiteral("#123456"));
        palette.heat.fill(QStringLiteral("#000000"));
        palette.fallback = QStringLiteral("#999999");
        indicators::ThemeColoursEntry saved;
        saved.version = 3;
        saved.lines.insert(QStringLiteral("DEMA-1a"), indicators::LineColours{QStringLiteral("#AABBCC"), {}, {}});

        const std::optional<ThemeColourDraft> edited = draftAfterColour(
            std::nullopt, saved, true, dema, QStringLiteral("line"), QStringLiteral("#ff0000"), palette);
        QVERIFY(edited);
        QCOMPARE(edited->start->version, 3);
        QCOMPARE(edited->lines.value(QStringLiteral("DEMA-1a")).line, QStringLiteral("#ff0000"));
        QCOMPARE(editorRecord(edited, saved).custom->lines.value(QStringLiteral("DEMA-1a")).line,
                 QStringLiteral("#ff0000"));
        // An invalid colour changes nothing.
        QCOMPARE(draftAfterColour(edited, saved, true, dema, QStringLiteral("line"), QStringLiteral("red"), palette)
                     ->lines.value(QStringLiteral("DEMA-1a"))
                     .line,
                 QStringLiteral("#ff0000"));
        // Back to the saved colour (in another case): the edits are gone.
        QVERIFY(
            !draftAfterColour(edited, saved, true, dema, QStringLiteral("line"), QStringLiteral("#aabbcc"), palette));

        // The heat draft starts from the palette's heat colours and replaces only index 2; index 0
        // keeps the palette's "#000000".
        const std::optional<ThemeColourDraft> heat =
            draftAfterHeat(std::nullopt, saved, true, 2, QStringLiteral("#00ff00"), palette);
        QVERIFY(heat && heat->heat);
        QCOMPARE(heat->heat->at(2), QStringLiteral("#00ff00"));
        QCOMPARE(heat->heat->at(0), QStringLiteral("#000000"));
    }
};

// Runs every slot of the class with the given command line and returns QTest's result, which is
// non-zero when a test fails.
int runAdminRulesTests(int argc, char** argv)
{
    AdminRulesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_admin_rules.moc"
