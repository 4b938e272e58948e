/*
 * Table-driven Qt tests pin down how deriveChartStatus turns one ChartStatusInputs snapshot into
 * the status-bar texts, the connection dot and the optional chip. Each case starts from
 * freshInputs, which is a live store ten seconds old at the fixed instant kNowMs. It then sets
 * conditions either through the bit flags that inputsOf reads or by editing fields directly. Each
 * _data slot builds rows that QTest feeds to the slot of the same name, which fetches the columns
 * and compares the derived ChartStatus field by field. cleanup restores English after every test,
 * so the Hungarian case cannot leak translated texts into later ones.
 */
#include "tst_derivation.h"

#include "ui/chart/status/ChartStatus.h"
#include "ui/i18n/Localisation.h"

#include <QDateTime>
#include <QTest>

using namespace talvo;
using market::Trouble;
using status::ChartStatusInputs;
using status::ChipKind;
using status::ConnectionState;
using status::DotKind;

// Registering both enums with the meta-type system lets them serve as QTest column types and be
// read back with QFETCH.
Q_DECLARE_METATYPE(talvo::status::ConnectionState)
Q_DECLARE_METATYPE(talvo::status::DotKind)

namespace {

// 2026-07-14 10:23:00 UTC: summer time in Budapest (UTC+2) and New York (UTC−4).
const qint64 kNowMs = QDateTime(QDate(2026, 7, 14), QTime(10, 23), Qt::UTC).toMSecsSinceEpoch();

// Gives epoch milliseconds for a day and time of the same month as kNowMs, in UTC, so rows can
// place asOf or now relative to it; for example utcMs(14, 10, 18) is exactly five minutes before
// kNowMs.
qint64 utcMs(int day, int hour, int minute, int second = 0, int ms = 0)
{
    return QDateTime(QDate(2026, 7, day), QTime(hour, minute, second, ms), Qt::UTC).toMSecsSinceEpoch();
}

// A live store 10 s old, online, no pause, nothing failed.
ChartStatusInputs freshInputs()
{
    // Fields not set here keep the defaults of ChartStatusInputs.
    ChartStatusInputs in;
    in.hasStore = true;
    // Ten seconds is well inside the three-minute delay threshold that delayedThreshold pins down,
    // so no row counts as delayed unless it asks for it.
    in.asOfMs = kNowMs - 10'000;
    in.nowMs = kNowMs;
    // The user's zone decides the clock times in texts; Budapest is UTC+2 at kNowMs, so 10:17 UTC
    // reads as 12:17.
    in.userZone = QStringLiteral("Europe/Budapest");
    return in;
}

// Compact row flags for the precedence tables.
enum Flag : int {
    Offline = 1,
    Paused = 2,
    Failed = 4,
    Old = 8, // asOf 5 minutes old
    NoStore = 16,
    Replay = 32,
    // Loader and heatmap trouble each use two bits; if both bits of a pair are set, inputsOf
    // assigns Parked after Retrying, so Parked wins.
    LoaderRetrying = 64,
    LoaderParked = 128,
    HeatRetrying = 256,
    HeatParked = 512,
};

// Each bit is read independently, so any combination of conditions can be expressed. For example
// Paused | Failed | Old gives a four-second pause, a failed current request and an asOf five
// minutes old, while online stays true.
ChartStatusInputs inputsOf(int flags)
{
    ChartStatusInputs in = freshInputs();
    // online is always assigned, so rows without Offline are online whatever the struct's default
    // is.
    in.online = !(flags & Offline);
    // These four seconds reappear in the expected text "resuming in 4s".
    if (flags & Paused)
        in.ratePauseS = 4;
    in.currentFailed = flags & Failed;
    // 300 000 ms is five minutes, past the three-minute threshold.
    if (flags & Old)
        in.asOfMs = kNowMs - 300'000;
    in.hasStore = !(flags & NoStore);
    in.replaying = flags & Replay;
    if (flags & LoaderRetrying)
        in.loaderTrouble = Trouble::Retrying;
    if (flags & LoaderParked)
        in.loaderTrouble = Trouble::Parked;
    if (flags & HeatRetrying)
        in.heatmapTrouble = Trouble::Retrying;
    if (flags & HeatParked)
        in.heatmapTrouble = Trouble::Parked;
    return in;
}

} // namespace

// Runs after every test function; hungarianTexts switches the locale, and every other expected
// string is English.
void DerivationTest::cleanup()
{
    i18n::setLocale(i18n::kEnglish);
}

// The rows expect this order: offline, then rate pause, then failure, then delay, and otherwise
// connected. A replay or a missing store never counts as delayed, and loader or heatmap trouble
// leaves the connection item alone.
void DerivationTest::connectionPrecedence_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<ConnectionState>("state");
    QTest::addColumn<DotKind>("dot");
    QTest::addColumn<QString>("text");
    const QString pause = QStringLiteral("Too many requests — resuming in 4s");
    QTest::newRow("offline beats everything")
        << (Offline | Paused | Failed | Old) << ConnectionState::Offline << DotKind::Offline << "Offline";
    // During a pause the dot is Stale, not Offline, even though a failure is also set.
    QTest::newRow("pause beats failure") << (Paused | Failed | Old) << ConnectionState::RatePause << DotKind::Stale
                                         << pause;
    QTest::newRow("pause without a store")
        << (Paused | NoStore) << ConnectionState::RatePause << DotKind::Stale << pause;
    QTest::newRow("failure beats delay") << (Failed | Old) << ConnectionState::Failed << DotKind::Offline
                                         << "Connection lost · retrying";
    // A single Flag must be cast to int to match the int column; combinations joined with | are
    // already int.
    QTest::newRow("delayed") << int(Old) << ConnectionState::Delayed << DotKind::Stale << "Data delayed";
    QTest::newRow("fresh") << 0 << ConnectionState::Connected << DotKind::Connected << "Connected";
    QTest::newRow("replay is never delayed")
        << (Old | Replay) << ConnectionState::Connected << DotKind::Connected << "Connected";
    QTest::newRow("no store is never delayed")
        << (Old | NoStore) << ConnectionState::Connected << DotKind::Connected << "Connected";
    QTest::newRow("trouble leaves item 1 alone")
        << (LoaderParked | HeatRetrying) << ConnectionState::Connected << DotKind::Connected << "Connected";
}

void DerivationTest::connectionPrecedence()
{
    QFETCH(int, flags);
    QFETCH(ConnectionState, state);
    QFETCH(DotKind, dot);
    QFETCH(QString, text);
    const status::ChartStatus s = status::deriveChartStatus(inputsOf(flags));
    QCOMPARE(s.connection, state);
    QCOMPARE(s.connectionDot, dot);
    QCOMPARE(s.connectionText, text);
}

// The kind column holds a ChipKind as int, or -1 for no chip. The rows expect a pause first, even
// without a store. An online failure gives LostRetry with an Offline dot. A failure without a
// store, or while offline with fresh data, gives no chip. Old data gives NoFresh unless replaying,
// and then trouble shows instead. Either source retrying outranks parked, and trouble without a
// store shows nothing.
void DerivationTest::chipPrecedence_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("kind"); // -1: no chip
    QTest::addColumn<DotKind>("dot");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    const QString pause = QStringLiteral("Too many requests — resuming in 4s");
    const QString noFresh = QStringLiteral("No fresh data since 12:17"); // asOf 10:18 UTC → minute 10:17
    const QString troubleTitle = QStringLiteral("Older candles, indicators or the order book heatmap");
    const QString retrying = QStringLiteral("Some data could not be loaded — retrying…");
    const QString parked = QStringLiteral("Some data could not be loaded — move the chart to retry");
    // Sentinel that chipPrecedence checks with kind < 0 before it reads s.chip.
    const int none = -1;
    QTest::newRow("pause first, even without a store")
        << (Paused | NoStore | Failed) << int(ChipKind::RatePause) << DotKind::Stale << pause << "";
    QTest::newRow("pause beats a failure and a delay")
        << (Paused | Failed | Old | LoaderRetrying) << int(ChipKind::RatePause) << DotKind::Stale << pause << "";
    QTest::newRow("failure while online beats a delay")
        << (Failed | Old | LoaderParked) << int(ChipKind::LostRetry) << DotKind::Offline << "Connection lost. Retrying…"
        << "";
    QTest::newRow("failure without a store: the error box tells it")
        << (Failed | NoStore) << none << DotKind::Stale << ""
        << "";
    QTest::newRow("failure while offline, fresh data") << (Failed | Offline) << none << DotKind::Stale << ""
                                                       << "";
    QTest::newRow("failure while offline, old data")
        << (Failed | Offline | Old) << int(ChipKind::NoFresh) << DotKind::Stale << noFresh << "";
    QTest::newRow("delay beats trouble") << (Old | HeatParked) << int(ChipKind::NoFresh) << DotKind::Stale << noFresh
                                         << "";
    QTest::newRow("delay in a replay: trouble shows instead")
        << (Old | Replay | LoaderParked) << int(ChipKind::TroubleParked) << DotKind::Stale << parked << troubleTitle;
    QTest::newRow("delay in a replay") << (Old | Replay) << none << DotKind::Stale << ""
                                       << "";
    QTest::newRow("either retrying wins over parked") << (LoaderParked | HeatRetrying) << int(ChipKind::TroubleRetrying)
                                                      << DotKind::Stale << retrying << troubleTitle;
    QTest::newRow("loader parked alone") << int(LoaderParked) << int(ChipKind::TroubleParked) << DotKind::Stale
                                         << parked << troubleTitle;
    QTest::newRow("heatmap parked alone")
        << int(HeatParked) << int(ChipKind::TroubleParked) << DotKind::Stale << parked << troubleTitle;
    QTest::newRow("trouble without a store") << (NoStore | LoaderRetrying) << none << DotKind::Stale << ""
                                             << "";
    // The dot value in no-chip rows is never compared, because chipPrecedence returns early.
    QTest::newRow("all well") << 0 << none << DotKind::Stale << ""
                              << "";
}

void DerivationTest::chipPrecedence()
{
    QFETCH(int, flags);
    QFETCH(int, kind);
    QFETCH(DotKind, dot);
    QFETCH(QString, text);
    QFETCH(QString, title);
    // Old rows move asOf to exactly 10:18:00 UTC, still five minutes old, so the expected minute
    // is fixed. An asOf on a boundary counts the minute before it, so 10:17 UTC shows as 12:17 in
    // Budapest.
    ChartStatusInputs in = inputsOf(flags);
    if (flags & Old)
        in.asOfMs = utcMs(14, 10, 18);
    const status::ChartStatus s = status::deriveChartStatus(in);
    if (kind < 0) {
        // On failure the message shows the text of the unexpected chip.
        QVERIFY2(!s.chip, qPrintable(s.chip ? s.chip->text : QString()));
        return;
    }
    QVERIFY(s.chip);
    QCOMPARE(int(s.chip->kind), kind);
    QCOMPARE(s.chip->dot, dot);
    QCOMPARE(s.chip->text, text);
    QCOMPARE(s.chip->title, title);
}

// The rows place the threshold strictly above 180 000 ms: exactly three minutes is not delayed and
// one millisecond more is. A replay is never delayed.
void DerivationTest::delayedThreshold_data()
{
    QTest::addColumn<qint64>("ageMs");
    QTest::addColumn<bool>("replaying");
    QTest::addColumn<bool>("delayed");
    QTest::newRow("3 min 1 s") << qint64(181'000) << false << true;
    QTest::newRow("3 min 1 s in a replay") << qint64(181'000) << true << false;
    QTest::newRow("exactly 3 min") << qint64(180'000) << false << false;
    QTest::newRow("3 min and 1 ms") << qint64(180'001) << false << true;
    QTest::newRow("2 min 59 s") << qint64(179'000) << false << false;
}

void DerivationTest::delayedThreshold()
{
    QFETCH(qint64, ageMs);
    QFETCH(bool, replaying);
    QFETCH(bool, delayed);
    ChartStatusInputs in = freshInputs();
    in.asOfMs = kNowMs - ageMs;
    in.replaying = replaying;
    const status::ChartStatus s = status::deriveChartStatus(in);
    // isDelayed, the Delayed connection state and the NoFresh chip must all agree, so the three
    // rules cannot drift apart.
    QCOMPARE(status::isDelayed(in), delayed);
    QCOMPARE(s.connection == ConnectionState::Delayed, delayed);
    // freshInputs sets no other condition, so when the data is delayed NoFresh is the only chip
    // that can apply.
    QCOMPARE(s.chip && s.chip->kind == ChipKind::NoFresh, delayed);
    if (delayed)
        QCOMPARE(s.connectionText, QStringLiteral("Data delayed"));
}

// The bar text always carries the date and the user's offset. The chip adds the date only when the
// minute falls on an earlier day in the user's zone. Example: asOf 21:59:30 UTC is 23:59 in
// Budapest, while now, 22:10 UTC, is already 00:10 the next day there.
void DerivationTest::lastProcessedMinute_data()
{
    QTest::addColumn<qint64>("asOfMs");
    QTest::addColumn<qint64>("nowMs");
    QTest::addColumn<QString>("barText");
    QTest::addColumn<QString>("chipText");
    // On the minute: the minute before is the last one processed.
    QTest::newRow("asOf on a minute boundary")
        << utcMs(14, 10, 18) << utcMs(14, 10, 23) << "Last processed 2026-07-14 12:17 UTC+2"
        << "No fresh data since 12:17";
    // One millisecond past 10:18 UTC makes 10:18 the last processed minute, shown as 12:18.
    QTest::newRow("asOf within a minute")
        << utcMs(14, 10, 18, 0, 1) << utcMs(14, 10, 23) << "Last processed 2026-07-14 12:18 UTC+2"
        << "No fresh data since 12:18";
    // 23:59 in Budapest on the 14th, now 00:10 on the 15th there while still the 14th in UTC.
    QTest::newRow("yesterday in the user's zone")
        << utcMs(14, 21, 59, 30) << utcMs(14, 22, 10) << "Last processed 2026-07-14 23:59 UTC+2"
        << "No fresh data since 2026-07-14 23:59";
}

void DerivationTest::lastProcessedMinute()
{
    QFETCH(qint64, asOfMs);
    QFETCH(qint64, nowMs);
    QFETCH(QString, barText);
    QFETCH(QString, chipText);
    ChartStatusInputs in = freshInputs();
    in.asOfMs = asOfMs;
    in.nowMs = nowMs;
    const status::ChartStatus s = status::deriveChartStatus(in);
    // lastProcessed is an optional, so the expected text is wrapped to compare like with like.
    QCOMPARE(s.lastProcessed, std::optional<QString>(barText));
    QVERIFY(s.chip);
    QCOMPARE(s.chip->text, chipText);
}

// An asOf of 0 is treated as unknown. Both texts use a dash, there is no age, and the status still
// counts as delayed with a NoFresh-style chip.
void DerivationTest::unknownAsOf()
{
    ChartStatusInputs in = freshInputs();
    in.asOfMs = 0;
    const status::ChartStatus s = status::deriveChartStatus(in);
    QCOMPARE(s.lastProcessed, std::optional<QString>(QStringLiteral("Last processed —")));
    QCOMPARE(s.age, std::nullopt);
    QCOMPARE(s.connection, ConnectionState::Delayed);
    QVERIFY(s.chip);
    QCOMPARE(s.chip->text, QStringLiteral("No fresh data since —"));
}

// At 65 s the age reads "1 min ago" and no loading item appears. A replay hides the age but keeps
// lastProcessed, and loadingOlder adds the loading item. Dropping the store removes both age and
// lastProcessed.
void DerivationTest::ageAndLoadingItems()
{
    ChartStatusInputs in = freshInputs();
    in.asOfMs = kNowMs - 65'000;
    status::ChartStatus s = status::deriveChartStatus(in);
    QCOMPARE(s.age, std::optional<QString>(QStringLiteral("1 min ago")));
    QCOMPARE(s.loadingEarlier, std::nullopt);

    in.loadingOlder = true;
    in.replaying = true;
    s = status::deriveChartStatus(in);
    QCOMPARE(s.age, std::nullopt);
    QVERIFY(s.lastProcessed);
    QCOMPARE(s.loadingEarlier, std::optional<QString>(QStringLiteral("Loading earlier candles…")));

    // loadingOlder stays true here; only the two time items are checked.
    in.hasStore = false;
    in.replaying = false;
    s = status::deriveChartStatus(in);
    QCOMPARE(s.age, std::nullopt);
    QCOMPARE(s.lastProcessed, std::nullopt);
}

// The archive item appears only once the load has been under way 400 ms. Days left are appended
// with singular or plural, and a negative value leaves archiveDaysLeft unset.
void DerivationTest::archiveItem_data()
{
    QTest::addColumn<qint64>("underWayMs");
    QTest::addColumn<double>("daysLeft"); // negative: not known yet
    QTest::addColumn<QString>("text");    // empty: not shown
    QTest::newRow("399 ms") << qint64(399) << 3.0 << "";
    QTest::newRow("400 ms, days unknown") << qint64(400) << -1.0 << "Loading from the archive";
    QTest::newRow("3 days left") << qint64(2000) << 3.0 << "Loading from the archive · 3 days left";
    QTest::newRow("1 day left") << qint64(2000) << 1.0 << "Loading from the archive · 1 day left";
}

void DerivationTest::archiveItem()
{
    QFETCH(qint64, underWayMs);
    QFETCH(double, daysLeft);
    QFETCH(QString, text);
    ChartStatusInputs in = freshInputs();
    // Backdating archiveStartMs stands for the elapsed time; 399 ms falls just short of the 400 ms
    // wait.
    in.archiveStartMs = kNowMs - underWayMs;
    if (daysLeft >= 0)
        in.archiveDaysLeft = daysLeft;
    const status::ChartStatus s = status::deriveChartStatus(in);
    QCOMPARE(s.archive, text.isEmpty() ? std::nullopt : std::optional<QString>(text));
}

// The local item shows the user's offset, with minutes when it is not whole (UTC+5:45 for
// Kathmandu). The exchange item uses the last part of the zone id, with the underscore turned into
// a space. It is absent when the exchange zone is empty or names no real zone. The offsets use a
// typographic minus, hence QStringLiteral.
void DerivationTest::zoneItems_data()
{
    QTest::addColumn<QString>("userZone");
    QTest::addColumn<QString>("exchangeZone");
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("localTitle");
    QTest::addColumn<QString>("exchange"); // empty: not shown
    QTest::addColumn<QString>("exchangeTitle");
    QTest::newRow("New York exchange") << "Europe/Budapest"
                                       << "America/New_York"
                                       << "Local · UTC+2"
                                       << "Times are shown in your time zone (Europe/Budapest)"
                                       << QStringLiteral("Exchange · New York UTC−4")
                                       << "The exchange's time (America/New_York) is shown under the time axis";
    QTest::newRow("half-hour offset, several parts")
        << "UTC"
        << "America/Argentina/Buenos_Aires"
        << "Local · UTC"
        << "Times are shown in your time zone (UTC)" << QStringLiteral("Exchange · Buenos Aires UTC−3")
        << "The exchange's time (America/Argentina/Buenos_Aires) is shown under the time axis";
    QTest::newRow("Kathmandu user, no exchange zone") << "Asia/Kathmandu"
                                                      << ""
                                                      << "Local · UTC+5:45"
                                                      << "Times are shown in your time zone (Asia/Kathmandu)"
                                                      << ""
                                                      << "";
    QTest::newRow("unknown exchange zone") << "UTC"
                                           << "Mars/Olympus_Mons"
                                           << "Local · UTC"
                                           << "Times are shown in your time zone (UTC)"
                                           << ""
                                           << "";
}

void DerivationTest::zoneItems()
{
    QFETCH(QString, userZone);
    QFETCH(QString, exchangeZone);
    QFETCH(QString, local);
    QFETCH(QString, localTitle);
    QFETCH(QString, exchange);
    QFETCH(QString, exchangeTitle);
    ChartStatusInputs in = freshInputs();
    in.userZone = userZone;
    in.exchangeZone = exchangeZone;
    const status::ChartStatus s = status::deriveChartStatus(in);
    QCOMPARE(s.local, local);
    QCOMPARE(s.localTitle, localTitle);
    QCOMPARE(s.exchange, exchange.isEmpty() ? std::nullopt : std::optional<QString>(exchange));
    // exchangeTitle is compared only when an exchange item is expected.
    if (!exchange.isEmpty())
        QCOMPARE(s.exchangeTitle, exchangeTitle);
}

// The same situation in Hungarian: a delayed asOf exactly on 10:18 UTC, an age of five minutes,
// and an archive load one second under way with two days left. cleanup switches back to English
// afterwards.
void DerivationTest::hungarianTexts()
{
    i18n::setLocale(i18n::kHungarian);
    ChartStatusInputs in = freshInputs();
    in.asOfMs = utcMs(14, 10, 18);
    in.archiveStartMs = kNowMs - 1000;
    in.archiveDaysLeft = 2;
    const status::ChartStatus s = status::deriveChartStatus(in);
    QCOMPARE(s.connectionText, QStringLiteral("Késnek az adatok"));
    QCOMPARE(s.lastProcessed, std::optional<QString>(QStringLiteral("Utoljára feldolgozva: 2026-07-14 12:17 UTC+2")));
    QCOMPARE(s.age, std::optional<QString>(QStringLiteral("5 perce")));
    QCOMPARE(s.archive, std::optional<QString>(QStringLiteral("Betöltés az archívumból · még 2 nap van hátra")));
    QVERIFY(s.chip);
    QCOMPARE(s.chip->text, QStringLiteral("12:17 óta nincs friss adat"));
}
