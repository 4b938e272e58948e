/*
 * Tests ChartStatusTracker, which fills ChartStatusInputs from loader state, the store, heatmap
 * trouble, zones, the rate-limit countdown and network status. It re-derives the status and emits
 * changed. The file also tests the widgets that show the status: ChartStatusBar, ChartStatusChip
 * and StatusDot. Time comes from core::ManualTimers starting at kStartMs: advance fires due timers
 * synchronously, and pending counts what is still armed, which proves ticking stops when nothing
 * shown depends on time. Widget tests build inputs by hand, pass them through deriveChartStatus
 * and inspect visibility, text, geometry and grabbed pixels. screenshots is skipped unless an
 * environment variable names an output folder.
 */
#include "tst_tracker.h"

#include "ui/chart/status/ChartStatusBar.h"
#include "ui/chart/status/ChartStatusChip.h"
#include "ui/chart/status/ChartStatusTracker.h"
#include "ui/chart/status/StatusDot.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/core/NetworkStatus.h"
#include "ui/frame/FrameStyle.h"
#include "ui/i18n/Localisation.h"
#include "ui/market/LoaderTypes.h"
#include "ui/net/RateLimitCountdown.h"
#include "ui/net/RateLimitGate.h"
#include "ui/widgets/StyleSheet.h"
#include "ui/widgets/ThemeManager.h"

#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using namespace talvo;
using status::ChartStatusTracker;
using status::ConnectionState;

namespace {

// 2026-07-14 10:23:30 UTC.
const qint64 kStartMs = QDateTime(QDate(2026, 7, 14), QTime(10, 23, 30), Qt::UTC).toMSecsSinceEpoch();

// Only asOf is set; loaderFieldsMapToInputs shows that the tracker reads asOfMs from the store,
// and that hasStore depends on a store pointer being passed.
market::ChartStore storeAsOf(qint64 asOfMs)
{
    market::ChartStore store;
    store.asOf = asOfMs;
    return store;
}

// "(none)" marks a missing age item, so a failed QCOMPARE reads clearly.
QString ageOf(const ChartStatusTracker& tracker)
{
    return tracker.status().age.value_or(QStringLiteral("(none)"));
}

} // namespace

void TrackerTest::cleanup()
{
    i18n::setLocale(i18n::kEnglish);
}

// The age text ticks once a second, and each tick emits exactly one changed signal that carries
// the new status. A replay or a missing store stops the timer and leaves nothing armed.
void TrackerTest::ageTicksEverySecondWhileShown()
{
    core::ManualTimers timers(kStartMs);
    ChartStatusTracker tracker(timers);
    QVERIFY(!tracker.ticking());
    QSignalSpy changes(&tracker, &ChartStatusTracker::changed);

    const market::ChartStore store = storeAsOf(kStartMs - 5000);
    // The tracker derives at once on setLoader, so the age is available without advancing time.
    tracker.setLoader(market::LoaderState{}, &store);
    QCOMPARE(ageOf(tracker), QStringLiteral("5s ago"));
    QVERIFY(tracker.ticking());
    changes.clear();
    timers.advance(1000);
    QCOMPARE(ageOf(tracker), QStringLiteral("6s ago"));
    QCOMPARE(changes.size(), 1);
    // The signal argument is the ChartStatus itself, read back through QVariant.
    QCOMPARE(changes.last().at(0).value<status::ChartStatus>().age, std::optional<QString>(QStringLiteral("6s ago")));
    // The store is now 66 s old, which shows as whole minutes.
    timers.advance(60'000);
    QCOMPARE(ageOf(tracker), QStringLiteral("1 min ago"));

    // A replay shows no age: the timer stops and nothing is left armed.
    tracker.setReplaying(true);
    QCOMPARE(ageOf(tracker), QStringLiteral("(none)"));
    QVERIFY(!tracker.ticking());
    // Zero pending timers proves the tick was cancelled, not merely ignored.
    QCOMPARE(timers.pending(), 0);
    changes.clear();
    timers.advance(5000);
    QCOMPARE(changes.size(), 0);

    tracker.setReplaying(false);
    QVERIFY(tracker.ticking());
    // Removing the store stops the ticking just as a replay does.
    tracker.setLoader(market::LoaderState{}, nullptr);
    QVERIFY(!tracker.ticking());
    QCOMPARE(timers.pending(), 0);
}

// Exactly 180 s after asOf the status is still connected; one second later the tracker's own tick
// re-derives it as delayed with a NoFresh chip. A newer store clears the delay at once.
void TrackerTest::delayedAfterThreeMinutesWithoutNewData()
{
    core::ManualTimers timers(kStartMs);
    ChartStatusTracker tracker(timers);
    const market::ChartStore store = storeAsOf(kStartMs);
    tracker.setLoader(market::LoaderState{}, &store);
    // No new loader input arrives here; only the per-second re-derivation can notice that the
    // threshold has passed.
    timers.advance(180'000);
    QCOMPARE(tracker.status().connection, ConnectionState::Connected);
    QVERIFY(!tracker.status().chip);
    timers.advance(1000);
    QCOMPARE(tracker.status().connection, ConnectionState::Delayed);
    QVERIFY(tracker.status().chip);
    QCOMPARE(tracker.status().chip->kind, status::ChipKind::NoFresh);

    const market::ChartStore newer = storeAsOf(timers.nowMs());
    tracker.setLoader(market::LoaderState{}, &newer);
    QCOMPARE(tracker.status().connection, ConnectionState::Connected);
    QVERIFY(!tracker.status().chip);
}

// The wait is measured from the first report of archive progress. Later reports with new days left
// do not restart it. Once the archive is cleared, a new load waits its own 400 ms again.
void TrackerTest::archiveMentionedAfter400Ms()
{
    core::ManualTimers timers(kStartMs);
    ChartStatusTracker tracker(timers);
    market::LoaderState state;
    state.archive = market::ArchiveProgress{};
    tracker.setLoader(state, nullptr); // no store: no age ticking, only the archive's own timer
    QCOMPARE(tracker.status().archive, std::nullopt);
    timers.advance(399);
    QCOMPARE(tracker.status().archive, std::nullopt);
    // Progress reports do not restart the wait.
    state.archive->daysLeft = 4;
    tracker.setLoader(state, nullptr);
    timers.advance(1);
    QCOMPARE(tracker.status().archive,
             std::optional<QString>(QStringLiteral("Loading from the archive · 4 days left")));
    // The archive timer has fired, and without a store there is no age timer, so nothing remains
    // armed.
    QCOMPARE(timers.pending(), 0);

    state.archive.reset();
    tracker.setLoader(state, nullptr);
    QCOMPARE(tracker.status().archive, std::nullopt);
    // A new load waits its own 400 ms.
    state.archive = market::ArchiveProgress{};
    tracker.setLoader(state, nullptr);
    QCOMPARE(tracker.status().archive, std::nullopt);
    timers.advance(400);
    QVERIFY(tracker.status().archive);
}

void TrackerTest::loaderFieldsMapToInputs()
{
    core::ManualTimers timers(kStartMs);
    ChartStatusTracker tracker(timers);
    market::LoaderState state;
    state.error = net::RequestError::network(QStringLiteral("down"));
    state.trouble = market::Trouble::Parked;
    state.history.loading = true;
    const market::ChartStore store = storeAsOf(kStartMs - 1000);
    tracker.setLoader(state, &store);
    tracker.setHeatmapTrouble(market::Trouble::Retrying);
    tracker.setZones(QStringLiteral("Europe/Budapest"), QStringLiteral("America/New_York"));
    const status::ChartStatusInputs& in = tracker.inputs();
    QVERIFY(in.currentFailed);
    QCOMPARE(in.loaderTrouble, market::Trouble::Parked);
    QCOMPARE(in.heatmapTrouble, market::Trouble::Retrying);
    QVERIFY(in.hasStore);
    QCOMPARE(in.asOfMs, kStartMs - 1000);
    QVERIFY(in.loadingOlder);
    QCOMPARE(tracker.status().connection, ConnectionState::Failed);
    QCOMPARE(tracker.status().chip->kind, status::ChipKind::LostRetry);
    QCOMPARE(tracker.status().exchange, std::optional<QString>(QStringLiteral("Exchange · New York UTC−4")));
}

// The tracker follows a countdown over a closed gate. The pause text counts down each second,
// going offline outranks the pause, and once the pause runs out while online the status is
// connected with no chip.
void TrackerTest::followsRateLimitAndNetwork()
{
    core::ManualTimers timers(kStartMs);
    net::RateLimitGate gate(timers);
    net::RateLimitCountdown countdown(gate, timers);
    core::ManualNetworkStatus network;
    ChartStatusTracker tracker(timers);
    tracker.followRateLimit(countdown);
    tracker.followNetwork(network);
    QCOMPARE(tracker.status().connection, ConnectionState::Connected);

    // No loader was set, so there is no store; the pause still applies, as the derivation rows
    // expect.
    gate.close(3);
    QCOMPARE(tracker.status().connection, ConnectionState::RatePause);
    QCOMPARE(tracker.status().connectionText, QStringLiteral("Too many requests — resuming in 3s"));
    QCOMPARE(tracker.status().chip->text, QStringLiteral("Too many requests — resuming in 3s"));
    timers.advance(1000);
    QCOMPARE(tracker.status().connectionText, QStringLiteral("Too many requests — resuming in 2s"));
    network.setOnline(false);
    QCOMPARE(tracker.status().connection, ConnectionState::Offline);
    network.setOnline(true);
    // One second earlier plus these two use up the three-second pause.
    timers.advance(2000);
    QCOMPARE(tracker.status().connection, ConnectionState::Connected);
    QVERIFY(!tracker.status().chip);
}

// With no store only the connection and local items are visible. A store 200 s old reads "3 min
// ago", and the exchange item sits at the right end. While the bar shrinks, items drop whole from
// the front of dropOrder, the connection item stays, and every visible label keeps at least its
// size-hint width.
void TrackerTest::statusBarShowsOnlyPresentItems()
{
    status::ChartStatusBar bar;
    bar.resize(1400, 24);
    bar.show();
    status::ChartStatusInputs in;
    in.nowMs = kStartMs;
    in.userZone = QStringLiteral("Europe/Budapest");
    bar.setStatus(status::deriveChartStatus(in));
    QVERIFY(bar.connectionLabel()->isVisible());
    QVERIFY(!bar.lastProcessedLabel()->isVisible());
    QVERIFY(!bar.ageLabel()->isVisible());
    QVERIFY(!bar.exchangeLabel()->isVisible());
    QCOMPARE(bar.localLabel()->toolTip(), QStringLiteral("Times are shown in your time zone (Europe/Budapest)"));

    in.hasStore = true;
    in.asOfMs = kStartMs - 200'000;
    in.loadingOlder = true;
    in.exchangeZone = QStringLiteral("America/New_York");
    bar.setStatus(status::deriveChartStatus(in));
    QCOMPARE(bar.connectionLabel()->text(), QStringLiteral("Data delayed"));
    QCOMPARE(bar.dot()->kind(), status::DotKind::Stale);
    QVERIFY(bar.lastProcessedLabel()->isVisible());
    QCOMPARE(bar.ageLabel()->text(), QStringLiteral("3 min ago"));
    QVERIFY(bar.loadingEarlierLabel()->isVisible());
    QVERIFY(!bar.archiveLabel()->isVisible());
    QVERIFY(bar.exchangeLabel()->isVisible());
    QCOMPARE(bar.exchangeLabel()->toolTip(),
             QStringLiteral("The exchange's time (America/New_York) is shown under the time axis"));
    // The time items stand at the right end.
    QVERIFY(bar.exchangeLabel()->geometry().right() > 1300);

    // Narrower and narrower: items step aside whole in their order, none is cut, the connection
    // item stays.
    QLabel* const dropOrder[] = {bar.exchangeLabel(), bar.localLabel(), bar.lastProcessedLabel(),
                                 bar.loadingEarlierLabel(), bar.ageLabel()};
    for (int width = 1400; width >= 200; width -= 25) {
        bar.resize(width, 24);
        // Forces the layout to run now, so visibility reflects the new width before the checks.
        bar.layout()->activate();
        const QString at = QStringLiteral("at %1 px").arg(width);
        QVERIFY2(bar.connectionLabel()->isVisible(), qPrintable(at));
        bool earlierShown = false;
        // Once a label in dropOrder is visible, every later one must be too; a hidden label after
        // a shown one fails the test.
        for (QLabel* label : dropOrder) {
            if (!label->isVisible())
                QVERIFY2(!earlierShown,
                         qPrintable(label->objectName() + QStringLiteral(" hidden before others ") + at));
            earlierShown = earlierShown || label->isVisible();
        }
        // Covers every label, including the connection item, so no visible text is cut.
        for (QLabel* label : bar.findChildren<QLabel*>()) {
            if (label->isVisible())
                QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->objectName() + u' ' + at));
        }
    }
    // At 200 px the exchange item is gone; growing back to full width brings it back, so hiding is
    // not permanent.
    QVERIFY(!bar.exchangeLabel()->isVisible());
    bar.resize(1400, 24);
    QVERIFY(bar.exchangeLabel()->isVisible());
}

// The chip stays hidden when nothing applies. Parked trouble shows it, with the text as accessible
// name and the title as tooltip. It sits 12 px from the top, centred within one pixel, and
// re-centres when the parent is resized.
void TrackerTest::chipShowsTheFirstApplyingStatus()
{
    QWidget area;
    area.resize(600, 300);
    auto* chip = new status::ChartStatusChip(&area);
    chip->keepAtTopCentre(12);
    area.show();
    status::ChartStatusInputs in;
    in.nowMs = kStartMs;
    in.hasStore = true;
    in.asOfMs = kStartMs - 1000;
    chip->setStatus(status::deriveChartStatus(in));
    QVERIFY(!chip->isVisible());

    in.loaderTrouble = market::Trouble::Parked;
    chip->setStatus(status::deriveChartStatus(in));
    QVERIFY(chip->isVisible());
    QCOMPARE(chip->accessibleName(), QStringLiteral("Some data could not be loaded — move the chart to retry"));
    QCOMPARE(chip->toolTip(), QStringLiteral("Older candles, indicators or the order book heatmap"));
    QCOMPARE(chip->y(), 12);
    QVERIFY(qAbs(chip->geometry().center().x() - 300) <= 1);
    // The chip must be wider than its text alone, leaving room for the dot and padding.
    QVERIFY(chip->width() > chip->fontMetrics().horizontalAdvance(chip->accessibleName()));

    area.resize(800, 300);
    QVERIFY(qAbs(chip->geometry().center().x() - 400) <= 1);

    // A pause of zero seconds still counts as a pause; the text drops the count and the tooltip is
    // empty.
    in.ratePauseS = 0;
    chip->setStatus(status::deriveChartStatus(in));
    QCOMPARE(chip->accessibleName(), QStringLiteral("Too many requests — resuming…"));
    QCOMPARE(chip->toolTip(), QString());
}

// A change of locale alone emits exactly one changed signal and re-derives every text. With no
// zones set, the local item reads UTC.
void TrackerTest::followsTheLanguage()
{
    core::ManualTimers timers(kStartMs);
    ChartStatusTracker tracker(timers);
    tracker.setRatePause(7);
    QSignalSpy changes(&tracker, &ChartStatusTracker::changed);
    i18n::setLocale(i18n::kHungarian);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(tracker.status().connectionText, QStringLiteral("Túl sok kérés — folytatás 7 mp múlva"));
    QCOMPARE(tracker.status().local, QStringLiteral("Helyi · UTC"));
}

// For each theme, pixels grabbed from the window must match the design tokens. The pause chip's
// dot uses warn, the chip's body uses raised, and a standalone Offline dot uses down.
void TrackerTest::drawsInTheThemesColours()
{
    core::MemoryLocalStore themeStore;
    widgets::ThemeManager themes(themeStore);
    QWidget area;
    area.resize(400, 40);
    auto* chip = new status::ChartStatusChip(&area);
    chip->keepAtTopCentre(8);
    status::ChartStatusInputs in;
    in.ratePauseS = 3;
    chip->setStatus(status::deriveChartStatus(in));
    auto* dot = new status::StatusDot(&area);
    dot->setKind(status::DotKind::Offline);
    dot->move(4, 4);
    area.show();
    for (const widgets::ThemeName theme : {widgets::ThemeName::Light, widgets::ThemeName::Dark}) {
        themes.setTheme(theme);
        const widgets::DesignTokens& tokens = widgets::designTokens(theme);
        const QImage image = area.grab().toImage();
        const QRect box = chip->geometry();
        // Samples the dot's centre, assuming the dot begins 12 px inside the chip's left edge;
        // changing the chip's padding moves this point.
        const int dotCentreX = box.left() + 12 + status::kDotSizePx / 2;
        QCOMPARE(image.pixelColor(dotCentreX, box.center().y()).rgb(), tokens.warn.rgb());
        QCOMPARE(image.pixelColor(box.right() - 6, box.center().y()).rgb(), tokens.raised.rgb());
        QCOMPARE(image.pixelColor(dot->geometry().center()).rgb(), tokens.down.rgb());
    }
}

// For each theme and locale it writes four bar images (delayed at full width, delayed narrow,
// connected, failed) and one image per chip kind.
void TrackerTest::screenshots()
{
    const QString folder = qEnvironmentVariable("TALVO_STATUS_SHOTS");
    if (folder.isEmpty())
        QSKIP("set TALVO_STATUS_SHOTS to a folder to write the status bar's and chip's screenshots");
    QDir().mkpath(folder);
    core::MemoryLocalStore themeStore;
    widgets::ThemeManager themes(themeStore);
    const struct {
        widgets::ThemeName theme;
        const char* locale;
    } shots[] = {{widgets::ThemeName::Dark, "en"},
                 {widgets::ThemeName::Light, "en"},
                 {widgets::ThemeName::Dark, "hu"},
                 {widgets::ThemeName::Light, "hu"}};
    for (const auto& shot : shots) {
        themes.setTheme(shot.theme);
        i18n::setLocale(QString::fromLatin1(shot.locale));
        const widgets::DesignTokens& tokens = themes.tokens();
        const QString base =
            folder + QStringLiteral("/%1-%2").arg(widgets::themeNameText(shot.theme), QString::fromLatin1(shot.locale));

        // The bar inside a stand-in for the frame's status bar, styled by the frame's rules.
        QWidget frameBar;
        frameBar.setObjectName(QStringLiteral("statusBar"));
        // A plain QWidget paints a style-sheet background only with WA_StyledBackground set.
        frameBar.setAttribute(Qt::WA_StyledBackground);
        frameBar.setStyleSheet(frame::frameStyleSheet(tokens));
        frameBar.setFont(widgets::monoFont(11));
        frameBar.setFixedSize(1400, 24);
        QCoreApplication::processEvents();
        auto* layout = new QHBoxLayout(&frameBar);
        layout->setContentsMargins(10, 0, 10, 0);
        auto* bar = new status::ChartStatusBar(&frameBar);
        layout->addWidget(bar);
        status::ChartStatusInputs in;
        in.nowMs = kStartMs;
        in.userZone = QStringLiteral("Europe/Budapest");
        in.exchangeZone = QStringLiteral("America/New_York");
        in.hasStore = true;
        in.asOfMs = kStartMs - 200'000;
        in.loadingOlder = true;
        in.archiveStartMs = kStartMs - 1000;
        in.archiveDaysLeft = 3;
        bar->setStatus(status::deriveChartStatus(in));
        QCoreApplication::processEvents();
        frameBar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frameBar));
        QVERIFY(frameBar.grab().save(base + QStringLiteral("-bar-delayed.png")));
        frameBar.setFixedSize(760, 24);
        QCoreApplication::processEvents();
        QVERIFY(frameBar.grab().save(base + QStringLiteral("-bar-narrow.png")));
        frameBar.setFixedSize(1400, 24);
        QCoreApplication::processEvents();
        in = {};
        in.nowMs = kStartMs;
        in.userZone = QStringLiteral("Europe/Budapest");
        in.hasStore = true;
        in.asOfMs = kStartMs - 12'000;
        bar->setStatus(status::deriveChartStatus(in));
        QCoreApplication::processEvents();
        QVERIFY(frameBar.grab().save(base + QStringLiteral("-bar-connected.png")));
        in.currentFailed = true;
        bar->setStatus(status::deriveChartStatus(in));
        QCoreApplication::processEvents();
        QVERIFY(frameBar.grab().save(base + QStringLiteral("-bar-failed.png")));

        // The chips over a plain chart background.
        QWidget area;
        area.setAutoFillBackground(true);
        QPalette palette = area.palette();
        palette.setColor(QPalette::Window, tokens.bg);
        area.setPalette(palette);
        area.resize(640, 48);
        auto* chip = new status::ChartStatusChip(&area);
        chip->keepAtTopCentre(12);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        const struct {
            const char* name;
            int setup;
        } chips[] = {{"nofresh", 0}, {"lost", 1}, {"trouble", 2}, {"pause", 3}};
        for (const auto& c : chips) {
            status::ChartStatusInputs ci;
            ci.nowMs = kStartMs;
            ci.userZone = QStringLiteral("Europe/Budapest");
            ci.hasStore = true;
            // Ten minutes old is well past the delay threshold, so the NoFresh chip shows.
            ci.asOfMs = c.setup == 0 ? kStartMs - 600'000 : kStartMs - 1000;
            ci.currentFailed = c.setup == 1;
            if (c.setup == 2)
                ci.heatmapTrouble = market::Trouble::Retrying;
            if (c.setup == 3)
                ci.ratePauseS = 4;
            chip->setStatus(status::deriveChartStatus(ci));
            QVERIFY(chip->isVisible());
            QVERIFY(area.grab().save(base + QStringLiteral("-chip-%1.png").arg(QString::fromLatin1(c.name))));
        }
    }
    // The last shot leaves Hungarian active, so English is restored before the next test.
    i18n::setLocale(QStringLiteral("en"));
}
