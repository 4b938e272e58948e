/*
 * Checks the wizard's pure rules without a frame: the code catalog and column counts, levels and
 * period-code parsing, which years and periods are offered under history, book and view-day
 * limits, and how a stale choice falls back. It also covers the order of problems and how far they
 * let the wizard go, the request JSON and its key, and the texts for price steps, sizes,
 * durations, time left and file names. A fixed now at noon UTC and a context of two instruments
 * feed evaluateWizard. The first instrument has no book, so each test changes only the fields it
 * is about.
 */
#include "tst_exports_model.h"

#include "ui/exports/ExportCodes.h"
#include "ui/exports/ExportPeriods.h"
#include "ui/exports/ExportRecord.h"
#include "ui/exports/ExportTexts.h"
#include "ui/exports/WizardModel.h"
#include "ui/i18n/Localisation.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

namespace talvo::exports {

namespace {

// Midnight, or the given hour, in UTC milliseconds, so expected bounds do not depend on the
// machine's time zone.
qint64 utc(int year, int month, int day, int hour = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), QTimeZone::utc()).toMSecsSinceEpoch();
}

const qint64 kNow = utc(2026, 12, 14, 12);

// Every test instrument has a stored step of 0.01 and two price decimals; the history start
// defaults to well before now.
WizardInstrument instrument(const QString& canonical, bool book, qint64 historyFromMs = utc(2025, 1, 1))
{
    return WizardInstrument{canonical, book, 0.01, QStringLiteral("USDT"), 2, historyFromMs};
}

// The book-less instrument is listed first, so the book kind must skip it to find one with a book.
WizardContext context()
{
    WizardContext c;
    c.nowMs = kNow;
    c.bookAllowed = true;
    c.instruments = {instrument(QStringLiteral("BINANCE:SOLUSDT"), false),
                     instrument(QStringLiteral("BINANCE:BTCUSDT"), true)};
    return c;
}

// Reduces the problems to their kinds so whole lists compare in order.
std::vector<ProblemKind> kinds(const WizardView& view)
{
    std::vector<ProblemKind> list;
    for (const Problem& problem : view.problems)
        list.push_back(problem.kind);
    return list;
}

} // namespace

// specSummaries switches to Hungarian, so without this reset later tests would read Hungarian
// texts.
void ExportModelTest::init()
{
    i18n::setLocale(i18n::kEnglish);
}

void ExportModelTest::presetsHaveTheirWidth()
{
    // 46 codes in all; the families must add up to the same 46, so a code in the list but in no
    // family makes the sum fall short.
    QCOMPARE(exportCodes().size(), size_t(46));
    QCOMPARE(presetCodes(Preset::Ancient).size(), 21);
    QCOMPARE(presetColumns(Preset::Ancient), 1747);
    QCOMPARE(presetColumns(Preset::All), 4395);
    int familyCodes = 0;
    for (const CodeFamily& family : codeFamilies())
        familyCodes += int(family.codes.size());
    QCOMPARE(familyCodes, 46);
}

void ExportModelTest::columnsFollowTheSwitches_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<bool>("volume");
    QTest::addColumn<bool>("past");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("columns");
    // One code alone: turning off the past and forward windows takes its 21 columns down to 13.
    QTest::newRow("a signal column, all on") << QStringList{"MFRACTAL-1"} << true << true << true << 21;
    QTest::newRow("a signal column, no windows") << QStringList{"MFRACTAL-1"} << true << false << false << 13;
    QTest::newRow("ZIVIZ is fixed") << QStringList{"ZIVIZ-15min"} << false << false << false << 10;
    QTest::newRow("a long channel") << QStringList{"FCHAN-1440min"} << true << true << true << 896;
    QTest::newRow("a channel, forecast only") << QStringList{"NWE-60min"} << false << false << true << 24;
    QTest::newRow("ATR alone") << QStringList{"ATR14-5min"} << false << true << true << 7;
}

void ExportModelTest::columnsFollowTheSwitches()
{
    QFETCH(QStringList, codes);
    QFETCH(bool, volume);
    QFETCH(bool, past);
    QFETCH(bool, forward);
    QFETCH(int, columns);
    QCOMPARE(indicatorColumns(codes, IndicatorSwitches{volume, past, forward}), columns);
}

void ExportModelTest::bookColumns_data()
{
    QTest::addColumn<int>("resolution");
    QTest::addColumn<int>("levels");
    QTest::addColumn<int>("columns");
    // The rows fit 2 × levels + 5, plus three at 1-minute resolution: 50 levels give 105, or 108
    // at 1 minute, and one level at 1 minute gives 2 + 5 + 3 = 10.
    QTest::newRow("1 minute adds three") << 1 << 50 << 108;
    QTest::newRow("5 minutes") << 5 << 50 << 105;
    QTest::newRow("most levels") << 1440 << 400 << 805;
    QTest::newRow("one level at 1 minute") << 1 << 1 << 10;
}

void ExportModelTest::bookColumns()
{
    QFETCH(int, resolution);
    QFETCH(int, levels);
    QFETCH(int, columns);
    QCOMPARE(exports::bookColumns(resolution, levels), columns);
}

void ExportModelTest::levelsParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("levels"); // 0: refused
    QTest::newRow("default") << "50" << 50;
    QTest::newRow("trimmed") << "  7 " << 7;
    // Exponent notation is accepted when it lands on a whole number in range, as 1e2 = 100 and 4e2
    // = 400.
    QTest::newRow("exponent") << "1e2" << 100;
    QTest::newRow("exponent at the top") << "4e2" << 400;
    QTest::newRow("the most") << "400" << 400;
    // 1.0 counts as whole, while 7.5 below is refused.
    QTest::newRow("decimal but whole") << "1.0" << 1;
    // The accepted range is 1 to 400, so 401 and 0 fall out.
    QTest::newRow("too many") << "401" << 0;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("not whole") << "7.5" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("blank") << "   " << 0;
    QTest::newRow("negative") << "-3" << 0;
    QTest::newRow("words") << "fifty" << 0;
    QTest::newRow("infinite") << "inf" << 0;
}

void ExportModelTest::levelsParse()
{
    QFETCH(QString, text);
    QFETCH(int, levels);
    const std::optional<int> parsed = parseLevels(text);
    // A refused text maps to 0 here, which no accepted text can give.
    QCOMPARE(parsed.value_or(0), levels);
}

void ExportModelTest::periodCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    // Ranges are half-open: a period ends where the next one starts, so the last quarter or month
    // ends in the following year.
    QTest::newRow("a quarter") << "2026-Q3" << utc(2026, 7, 1) << utc(2026, 10, 1);
    QTest::newRow("the last quarter") << "2026-Q4" << utc(2026, 10, 1) << utc(2027, 1, 1);
    QTest::newRow("a month") << "2026-07" << utc(2026, 7, 1) << utc(2026, 8, 1);
    QTest::newRow("December") << "2025-12" << utc(2025, 12, 1) << utc(2026, 1, 1);
    // Quarter 5, month 13 and an unpadded month number are refused, which the -1 rows encode.
    QTest::newRow("no fifth quarter") << "2026-Q5" << qint64(-1) << qint64(-1);
    QTest::newRow("no month 13") << "2026-13" << qint64(-1) << qint64(-1);
    QTest::newRow("one digit month") << "2026-7" << qint64(-1) << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1) << qint64(-1);
}

void ExportModelTest::periodCodes()
{
    QFETCH(QString, code);
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    const std::optional<PeriodRange> range = periodRange(code);
    QCOMPARE(range.has_value(), start >= 0);
    if (range)
        QCOMPARE(*range, (PeriodRange{start, end}));
}

void ExportModelTest::offeredPeriods_data()
{
    QTest::addColumn<qint64>("historyFrom");
    QTest::addColumn<qint64>("bookFrom"); // -1: not a number
    QTest::addColumn<bool>("bookNull");
    QTest::addColumn<int>("viewDays"); // 0: none
    QTest::addColumn<bool>("months");
    QTest::addColumn<QList<int>>("years");
    QTest::addColumn<QList<int>>("oldestYearPeriods");
    // Now lies in the fourth quarter, so a history starting early in this year offers all four of
    // its quarters.
    QTest::newRow("this year's quarters")
        << utc(2026, 2, 10) << qint64(-1) << false << 0 << false << QList<int>{2026} << QList<int>{1, 2, 3, 4};
    // History starting inside the previous year's fourth quarter offers only that quarter there: a
    // partly covered quarter still counts, and years come newest first.
    QTest::newRow("a quarter of last year")
        << utc(2025, 11, 15) << qint64(-1) << false << 0 << false << QList<int>{2026, 2025} << QList<int>{4};
    // The book starting inside the third quarter limits the offer to the third and fourth
    // quarters, even though the history is older.
    QTest::newRow("the book starts later")
        << utc(2025, 1, 1) << utc(2026, 9, 15) << false << 0 << false << QList<int>{2026} << QList<int>{3, 4};
    QTest::newRow("the book's start unknown: history")
        << utc(2025, 11, 15) << qint64(-1) << false << 0 << false << QList<int>{2026, 2025} << QList<int>{4};
    // bookNull means the coverage says no book is stored, so nothing is offered at all.
    QTest::newRow("no book stored: nothing")
        << utc(2025, 1, 1) << qint64(-1) << true << 0 << false << QList<int>{} << QList<int>{};
    // Thirty view days offer only the running month and no quarter; the month before is not
    // offered even though the window reaches into it.
    QTest::newRow("30 view days, months")
        << utc(2024, 1, 1) << qint64(-1) << false << 30 << true << QList<int>{2026} << QList<int>{12};
    QTest::newRow("30 view days, no quarter")
        << utc(2024, 1, 1) << qint64(-1) << false << 30 << false << QList<int>{} << QList<int>{};
}

void ExportModelTest::offeredPeriods()
{
    QFETCH(qint64, historyFrom);
    QFETCH(qint64, bookFrom);
    QFETCH(bool, bookNull);
    QFETCH(int, viewDays);
    QFETCH(bool, months);
    QFETCH(QList<int>, years);
    QFETCH(QList<int>, oldestYearPeriods);
    const OfferBounds bounds =
        offerBounds(kNow, historyFrom, bookFrom >= 0 ? std::optional<qint64>(bookFrom) : std::nullopt, bookNull,
                    viewDays > 0 ? std::optional<int>(viewDays) : std::nullopt);
    const PeriodLength length = months ? PeriodLength::Month : PeriodLength::Quarter;
    const std::vector<int> offered = offeredYears(bounds, length);
    QCOMPARE(QList<int>(offered.begin(), offered.end()), years);
    // Only the periods of the oldest offered year are checked.
    if (!years.isEmpty()) {
        const std::vector<int> periods = exports::offeredPeriods(bounds, length, years.back());
        QCOMPARE(QList<int>(periods.begin(), periods.end()), oldestYearPeriods);
    }
}

void ExportModelTest::chosenPeriodFallsBackToNewest()
{
    // History from late in the previous year: that year offers only its fourth quarter, and now's
    // year offers every quarter up to the running fourth.
    const OfferBounds bounds = offerBounds(kNow, utc(2025, 11, 15), std::nullopt, false, std::nullopt);
    // Nothing chosen: the newest year and its newest period, the running quarter.
    PeriodChoice choice = choosePeriod(bounds, PeriodLength::Quarter, std::nullopt, std::nullopt);
    QCOMPARE(choice.year, 2026);
    QCOMPARE(choice.number, std::optional<int>(4));
    // A chosen period no longer offered in the chosen year gives way to the newest one.
    choice = choosePeriod(bounds, PeriodLength::Quarter, 2025, 2);
    QCOMPARE(choice.year, 2025);
    QCOMPARE(choice.number, std::optional<int>(4));
    // A year no longer listed gives way to the newest year.
    choice = choosePeriod(bounds, PeriodLength::Quarter, 2019, 1);
    QCOMPARE(choice.year, 2026);
    QCOMPARE(choice.number, std::optional<int>(1));
    // Nothing offered: now's year and no period.
    choice = choosePeriod(offerBounds(kNow, 0, std::nullopt, true, std::nullopt), PeriodLength::Month, std::nullopt,
                          std::nullopt);
    QCOMPARE(choice.year, 2026);
    QVERIFY(!choice.number);
}

void ExportModelTest::problemsComeInTableOrder()
{
    WizardChoices choices = WizardChoices::initial();
    // The book kind refused by the plan, no instruments and a non-whole levels text raise four
    // problems, listed in a fixed table order.
    choices.kind = ExportKind::Book;
    choices.levelsText = QStringLiteral("7.5");
    WizardContext c = context();
    c.bookAllowed = false;
    c.instruments.clear();
    WizardView view = evaluateWizard(choices, c);
    QCOMPARE(kinds(view), (std::vector<ProblemKind>{ProblemKind::BookLocked, ProblemKind::Instrument,
                                                    ProblemKind::Period, ProblemKind::Levels}));
    // The first problem stops the wizard at step 1; step 2 shows two of the problems and the
    // summary shows all four.
    QCOMPARE(view.reachableStep, 1);
    QCOMPARE(view.problemsOn(2).size(), size_t(2));
    QCOMPARE(view.problemsOn(4).size(), size_t(4)); // the summary shows them all

    // Only instruments without a book: the order book has nothing to offer.
    c = context();
    // Only the book-less instrument is left, so NoBook is the one problem and stops the wizard at
    // step 2.
    c.instruments = {instrument(QStringLiteral("BINANCE:SOLUSDT"), false)};
    choices.levelsText = QStringLiteral("50");
    view = evaluateWizard(choices, c);
    QCOMPARE(kinds(view), (std::vector<ProblemKind>{ProblemKind::NoBook}));
    QCOMPARE(view.reachableStep, 2);

    // Custom with nothing chosen stops at step 3.
    choices = WizardChoices::initial();
    choices.preset = Preset::Custom;
    choices.codes.clear();
    view = evaluateWizard(choices, context());
    QCOMPARE(kinds(view), (std::vector<ProblemKind>{ProblemKind::NoCodes}));
    QCOMPARE(view.reachableStep, 3);
    // A custom preset with no codes gets no column count.
    QVERIFY(!view.columns);

    // The untouched initial choices raise no problems and reach the summary.
    view = evaluateWizard(WizardChoices::initial(), context());
    QVERIFY(view.problems.empty());
    QCOMPARE(view.reachableStep, 4);
}

void ExportModelTest::noBookDataHidesThePeriodProblem()
{
    WizardChoices choices = WizardChoices::initial();
    choices.kind = ExportKind::Book;
    WizardContext c = context();
    // The coverage names the start and it is null: nothing stored.
    c.coverage = BookCoverage{true, std::nullopt, std::nullopt};
    WizardView view = evaluateWizard(choices, c);
    // The first instrument with a book is picked, skipping the book-less one listed first.
    QCOMPARE(view.instrument->canonical, QStringLiteral("BINANCE:BTCUSDT")); // the first with a book
    QCOMPARE(kinds(view), (std::vector<ProblemKind>{ProblemKind::NoBookData}));
    // No years are offered, yet only NoBookData is raised, not a period problem.
    QVERIFY(view.years.empty());
    QCOMPARE(problemText(view.problems.front(), choices, view, c),
             QStringLiteral("BINANCE:BTCUSDT has no order book data stored yet: choose another instrument, or the "
                            "indicator CSV."));

    // The coverage does not mention the start: the history decides.
    c.coverage = BookCoverage{false, std::nullopt, std::nullopt};
    view = evaluateWizard(choices, c);
    // With the start unnamed, the instrument's history decides and the running quarter is chosen.
    QVERIFY(view.problems.empty());
    QCOMPARE(view.years.front(), 2026);
    QCOMPARE(view.periodCode, QStringLiteral("2026-Q4"));
}

void ExportModelTest::book1mWindow()
{
    // Assumed 30 days: the first midnight at or after now − 30 days.
    QCOMPARE(book1mWindowStart(kNow, std::nullopt), utc(2026, 11, 15));
    // Now is noon, so now minus 30 days is also noon and the window starts at the next midnight;
    // that start still counts as 30 days kept.
    QCOMPARE(book1mDaysKept(kNow, utc(2026, 11, 15)), 30);
    // At midnight exactly, the window starts exactly 30 days earlier.
    QCOMPARE(book1mWindowStart(utc(2026, 12, 14), std::nullopt), utc(2026, 11, 14));
    // A window that starts now still keeps one day.
    QCOMPARE(book1mDaysKept(kNow, kNow), 1);
    // A month that reaches past the window start overlaps it; the month ending before the start
    // does not.
    QVERIFY(overlapsBook1m(PeriodRange{utc(2026, 11, 1), utc(2026, 12, 1)}, kNow, utc(2026, 11, 15)));
    QVERIFY(!overlapsBook1m(PeriodRange{utc(2026, 10, 1), utc(2026, 11, 1)}, kNow, utc(2026, 11, 15)));

    WizardChoices choices = WizardChoices::initial();
    choices.kind = ExportKind::Book;
    choices.resolutionMin = 1;
    choices.periodLength = PeriodLength::Month;
    choices.year = 2026;
    choices.periodNumber = 10;
    WizardContext c = context();
    // The 1-minute book starts 24.5 days before now, counted as 25 days kept, and month 10 ends
    // well before that start.
    c.coverage = BookCoverage{true, utc(2026, 1, 1), utc(2026, 11, 20)};
    const WizardView view = evaluateWizard(choices, c);
    QCOMPARE(view.periodCode, QStringLiteral("2026-10"));
    QVERIFY(!view.book1mOverlaps);
    QCOMPARE(view.daysKept, 25);
    // Book1m is raised, but the column count is still given: 108 for 50 levels at 1 minute.
    QCOMPARE(kinds(view), (std::vector<ProblemKind>{ProblemKind::Book1m}));
    QCOMPARE(problemText(view.problems.front(), choices, view, c),
             QStringLiteral("2026-10 has nothing left in the 1-minute order book, which is kept for 25 days: choose 5 "
                            "minutes or more, or a later period."));
    QCOMPARE(view.columns, std::optional<int>(108));
}

void ExportModelTest::presetWithMissingCodes()
{
    WizardContext c = context();
    QSet<QString> available;
    for (const ExportCode& code : exportCodes())
        available.insert(code.code);
    // One code is made unavailable: the default preset does not use it, so only All reports the
    // Preset problem, naming that code.
    available.remove(QStringLiteral("FRACTAL-60min"));
    c.available = available;
    WizardChoices choices = WizardChoices::initial();
    QVERIFY(evaluateWizard(choices, c).problems.empty()); // Ancient needs no FRACTAL code
    choices.preset = Preset::All;
    const WizardView view = evaluateWizard(choices, c);
    QCOMPARE(kinds(view), (std::vector<ProblemKind>{ProblemKind::Preset}));
    QCOMPARE(problemText(view.problems.front(), choices, view, c),
             QStringLiteral("All indicators needs indicators that are not available now (not active, or not in your "
                            "plan): FRACTAL-60min. Choose another preset."));
}

void ExportModelTest::requestKeyIsTheExactJson()
{
    WizardChoices choices = WizardChoices::initial();
    // The switches are turned off, yet a preset's spec still sends all three on along with an
    // empty code list.
    choices.switches = IndicatorSwitches{false, false, false}; // presets always send everything on
    const WizardView view = evaluateWizard(choices, context());
    // requestKey is the compact JSON of the request, so two sets of choices that give equal
    // requests share one key.
    QCOMPARE(view.requestKey, QJsonDocument(view.request).toJson(QJsonDocument::Compact));
    // With no instrument chosen, the first one in the context is taken.
    QCOMPARE(view.request.value("instrument").toString(), QStringLiteral("BINANCE:SOLUSDT"));
    QCOMPARE(view.request.value("period").toString(), QStringLiteral("2026-Q4"));
    const QJsonObject spec = view.spec;
    QCOMPARE(spec.value("preset").toString(), QStringLiteral("ancient"));
    QVERIFY(spec.value("volume").toBool() && spec.value("past").toBool() && spec.value("forward").toBool());
    QVERIFY(spec.value("codes").toArray().isEmpty());

    choices.kind = ExportKind::Book;
    const WizardView book = evaluateWizard(choices, context());
    // Only the step multiplier changes, and the key changes with it.
    choices.stepMult = 5;
    const WizardView other = evaluateWizard(choices, context());
    QVERIFY(book.requestKey != other.requestKey);
    // A book spec holds just these four fields, with no indicator switches or codes.
    QCOMPARE(other.spec, (QJsonObject{{"kind", "book"}, {"resolution_min", 5}, {"step_mult", 5}, {"levels", 50}}));
}

void ExportModelTest::customCodesGoInCanonicalOrder()
{
    WizardChoices choices = WizardChoices::initial();
    choices.preset = Preset::Custom;
    // HULL-15min, which is not available, and NOT-A-CODE are dropped; the rest follow catalog
    // order rather than the order chosen.
    choices.codes = {QStringLiteral("ATR14-5min"), QStringLiteral("HULL-15min"), QStringLiteral("DEMA-2a"),
                     QStringLiteral("NOT-A-CODE")};
    WizardContext c = context();
    c.available = QSet<QString>{QStringLiteral("ATR14-5min"), QStringLiteral("DEMA-2a")};
    const WizardView view = evaluateWizard(choices, c);
    QCOMPARE(view.spec.value("codes").toArray(), (QJsonArray{"DEMA-2a", "ATR14-5min"}));
    QCOMPARE(view.columns, std::optional<int>(6 + 10 + 1 + 5));
}

void ExportModelTest::priceStepTexts()
{
    WizardInstrument usdt{QStringLiteral("BINANCE:BTCUSDT"), true, 0.01, QStringLiteral("USDT"), 2, 0};
    // The stored step 0.01 times 5 is 0.05, shown together with the stored step.
    QCOMPARE(priceStepText(usdt, 5), QStringLiteral("0.05 USDT (stored: 0.01 USDT)"));
    // The range is step × multiplier × levels: 0.01 × 5 × 50 = 2.5; without a levels count there
    // is no range.
    QCOMPARE(priceRangeText(usdt, 5, 50), std::optional<QString>(QStringLiteral("±2.5 USDT around the price")));
    QVERIFY(!priceRangeText(usdt, 5, std::nullopt));
    usdt.bookStep = 5;
    // 5 × 10 × 400 = 20,000, grouped by thousands in English.
    QCOMPARE(priceRangeText(usdt, 10, 400), std::optional<QString>(QStringLiteral("±20,000 USDT around the price")));
    usdt.bookStep.reset();
    // Without a stored step the text names only the multiplier, and no range can be given.
    QCOMPARE(priceStepText(usdt, 5), QStringLiteral("the stored step ×5"));
    QVERIFY(!priceRangeText(usdt, 5, 50));
    // 0.1 + 0.2 is not exactly 0.3 in binary, yet within 8 decimals it needs only one; 0.001 is
    // capped at the 2 decimals allowed.
    QCOMPARE(fewestDecimals(0.1 + 0.2, 8), 1);
    QCOMPARE(fewestDecimals(250, 2), 0);
    QCOMPARE(fewestDecimals(0.001, 2), 2);
}

void ExportModelTest::byteSizes_data()
{
    QTest::addColumn<double>("bytes"); // NaN: absent
    QTest::addColumn<QString>("text");
    QTest::newRow("absent") << qQNaN() << "—";
    QTest::newRow("bytes") << 512.0 << "512 B";
    // Units step by 1024: one decimal below 100, none from 100 up, and gigabytes stay the top unit
    // however large.
    QTest::newRow("one decimal") << 1536.0 << "1.5 KB";
    QTest::newRow("no decimals from 100") << 150.0 * 1024 << "150 KB";
    QTest::newRow("megabytes") << 200.0 * 1024 * 1024 << "200 MB";
    QTest::newRow("gigabytes stay") << 2000.0 * 1024 * 1024 * 1024 << "2000 GB";
}

void ExportModelTest::byteSizes()
{
    QFETCH(double, bytes);
    QFETCH(QString, text);
    QCOMPARE(byteSizeText(qIsNaN(bytes) ? std::nullopt : std::optional<double>(bytes)), text);
}

void ExportModelTest::specSummaries()
{
    const QJsonObject custom{{"kind", "indicators"},
                             {"preset", "custom"},
                             {"codes", QJsonArray{"DEMA-1a", "DEMA-1b", "NWE-15min", "MFRACTAL-1", "ATR14-5min"}},
                             {"volume", true},
                             {"past", false},
                             {"forward", true}};
    // The two DEMA codes collapse to DEMA ×2 and ATR14-5min shows as ATR, while the others keep
    // their names; past is off, so only volumes and forecast are named.
    QCOMPARE(specSummary(custom, 123),
             QStringLiteral("Custom: DEMA ×2, NWE-15min, MFRACTAL-1, ATR · volumes · forecast · 123 columns"));
    QCOMPARE(specSummary(QJsonObject{{"kind", "book"}, {"resolution_min", 240}, {"step_mult", 2}, {"levels", 50}}),
             QStringLiteral("Order book · 4 h · step ×2 · 50 levels per side"));
    // An undefined spec is summarised as the Ancient preset.
    QCOMPARE(specSummary(QJsonValue::Undefined), QStringLiteral("Talvo Ancient"));
    QCOMPARE(specSummary(QJsonObject{{"kind", "indicators"}, {"preset", "all"}}, 4395),
             QStringLiteral("All indicators · 4,395 columns"));
    QCOMPARE(resolutionText(1440), QStringLiteral("1 d"));
    QCOMPARE(resolutionText(30), QStringLiteral("30 min"));
    // Under a second still shows 1 s; 90 s shows 2 min, and 5430 s, which is 90.5 minutes, shows 1
    // h 31 min, so minutes here are not floored.
    QCOMPARE(estimateDurationText(0.2), QStringLiteral("1 s"));
    QCOMPARE(estimateDurationText(90), QStringLiteral("2 min"));
    QCOMPARE(estimateDurationText(3600), QStringLiteral("1 h"));
    QCOMPARE(estimateDurationText(5430), QStringLiteral("1 h 31 min"));
    // The Hungarian locale changes the words and drops the thousands separator.
    i18n::setLocale(i18n::kHungarian);
    QCOMPARE(specSummary(QJsonObject{{"kind", "indicators"}, {"preset", "all"}}, 4395),
             QStringLiteral("Minden indikátor · 4395 oszlop"));
}

void ExportModelTest::timeLeft_data()
{
    QTest::addColumn<qint64>("leftMs"); // -1: no expiry
    QTest::addColumn<QString>("text");
    QTest::newRow("no expiry") << qint64(-1) << "—";
    QTest::newRow("expired") << qint64(0) << "expired";
    QTest::newRow("seconds") << qint64(30'000) << "under a minute";
    // Here minutes are floored: 3,599 s is 59 min 59 s, shown as 59 min.
    QTest::newRow("minutes, floored") << qint64(3'599'000) << "59 min";
    QTest::newRow("whole hours") << qint64(3 * 3'600'000) << "3 h";
    // 30 s short of a day shows 23 h 59 min.
    QTest::newRow("hours and minutes") << qint64(24 * 3'600'000 - 30'000) << "23 h 59 min";
}

void ExportModelTest::timeLeft()
{
    QFETCH(qint64, leftMs);
    QFETCH(QString, text);
    // The expiry is passed as an absolute time, now plus the time left.
    QCOMPARE(timeLeftText(leftMs < 0 ? std::nullopt : std::optional<qint64>(kNow + leftMs), kNow), text);
}

void ExportModelTest::safeFileNames_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("saved");
    QTest::newRow("plain") << "BINANCE-BTCUSDT_2026-Q3.csv.gz"
                           << "BINANCE-BTCUSDT_2026-Q3.csv.gz";
    // Directory parts, with either slash style, are dropped and only the last name is kept.
    QTest::newRow("a path") << "../../etc/passwd"
                            << "passwd";
    QTest::newRow("a Windows path") << "C:\\Users\\x\\a.csv.gz"
                                    << "a.csv.gz";
    // Leading dots are stripped, so the saved name cannot be hidden.
    QTest::newRow("hidden") << "..hidden.csv"
                            << "hidden.csv";
    // Refused characters each become an underscore.
    QTest::newRow("refused characters") << "bad:name?.csv"
                                        << "bad_name_.csv";
    // When no usable name is left, a default name built from the given id, here x1, is used.
    QTest::newRow("nothing left") << "../"
                                  << "talvo-export-x1.csv.gz";
}

void ExportModelTest::safeFileNames()
{
    QFETCH(QString, given);
    QFETCH(QString, saved);
    QCOMPARE(safeFileName(given, QStringLiteral("x1")), saved);
}

} // namespace talvo::exports
