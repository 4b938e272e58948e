// Replay and the archive on the chart page against the substitute service: the archive edge card
// loading older days that are then drawn, and a replay into the archive that is refused, tried
// again and left for live. The client's clock starts at the real now, as the service's does.

#include "tests/support/DevServiceProcess.h"
#include "ui/chart/ChartPage.h"
#include "ui/chart/ChartReplayLink.h"
#include "ui/chart/ChartWorkspace.h"
#include "ui/chart/replay/ArchiveCards.h"
#include "ui/chart/replay/ReplayBar.h"
#include "ui/chart/top/ChartTopBar.h"
#include "ui/chart/top/ModeBadge.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/core/NetworkStatus.h"
#include "ui/drawing/canvas/ChartCanvas.h"
#include "ui/drawing/canvas/ChartModel.h"
#include "ui/frame/AppFrame.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/indicators/UserStores.h"
#include "ui/market/Coverage.h"
#include "ui/net/QtHttpTransport.h"
#include "ui/widgets/ThemeManager.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonObject>
#include <QPushButton>
#include <QTest>

using namespace talvo;

namespace {

constexpr int kBoundMs = 20000;

struct Client {
    core::ManualTimers timers{QDateTime::currentMSecsSinceEpoch()};
    core::MemoryLocalStore store;
    core::ManualNetworkStatus network;
    std::unique_ptr<net::QtHttpTransport> transport;
    std::unique_ptr<frame::AppFrame> frame;
    std::unique_ptr<indicators::UserStores> stores;

    void start(const QString& baseUrl, const QString& location)
    {
        transport = std::make_unique<net::QtHttpTransport>(baseUrl);
        frame = std::make_unique<frame::AppFrame>(frame::AppFrameConfig{
            timers, store, network, *transport, net::BuildKind::Desktop, {}, baseUrl, "trader@talvo.dev"});
        frame::FrameServices& services = frame->services();
        stores = std::make_unique<indicators::UserStores>(services.client, services.timers, services.store,
                                                          services.session);
        frame->addPage(QStringLiteral("chart"),
                       [this](frame::FrameServices& services, const frame::RouteMatch&, const frame::Location& at) {
                           return new chart::ChartPage(services, *stores, at);
                       });
        frame->resize(1280, 800);
        frame->show();
        frame->start(location);
    }
    ~Client() { frame.reset(); }

    chart::ChartPage* page() const { return frame ? qobject_cast<chart::ChartPage*>(frame->currentPage()) : nullptr; }
    chart::ChartWorkspace& workspace() const { return *page()->workspace(); }
    chart::ChartReplayLink& replay() const { return workspace().replay(); }
    const market::LoaderState& state() const { return *workspace().loaderState(); }
    std::optional<market::Coverage> coverage() const
    {
        const auto args = workspace().loaderArgs();
        return args ? args->coverage : std::nullopt;
    }
    // Runs the event loop, moving the client's clock along with the wall clock, until `done`.
    bool waitFor(const std::function<bool()>& done, int boundMs = kBoundMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > boundMs)
                return false;
            QTest::qWait(20);
            timers.advance(20);
        }
        return true;
    }
    // With TALVO_SHOT_DIR set, the window is saved there in both themes and both languages.
    void shoot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("TALVO_SHOT_DIR");
        if (dir.isEmpty())
            return;
        widgets::ThemeManager& theme = frame->services().theme;
        for (const widgets::ThemeName shade : {widgets::ThemeName::Dark, widgets::ThemeName::Light}) {
            for (const QString& locale : {QStringLiteral("en"), QStringLiteral("hu")}) {
                theme.setTheme(shade);
                i18n::setLocale(locale);
                QTest::qWait(50);
                frame->grab().save(QDir(dir).filePath(
                    QStringLiteral("%1-%2-%3.png").arg(name, widgets::themeNameText(shade), locale)));
            }
        }
        theme.setTheme(widgets::ThemeName::Dark);
        i18n::setLocale(QStringLiteral("en"));
    }
    bool settled() const
    {
        return page() && workspace().loaderState() && workspace().store() && !state().busy && !state().archive;
    }
};

} // namespace

class ReplayIntegrationTest final : public QObject {
    Q_OBJECT

private:
    testing::DevServiceProcess m_service;

private slots:
    void initTestCase() { QVERIFY(m_service.start()); }
    void init() { QVERIFY(m_service.resetArchive()); }

    // On 1d the first window reaches the database's edge: the card offers the older days, the
    // load shows its progress after 400 ms, and the older bars are drawn.
    void loadOlderDataAtTheEdge()
    {
        QVERIFY(m_service.setArchiveKnobs({{"ms_per_day", 40}}));
        Client client;
        client.start(m_service.baseUrl(), QStringLiteral("/chart?i=BINANCE%3ABTCUSDT&tf=1d"));
        QVERIFY(client.waitFor([&] { return client.settled() && client.coverage(); }));
        // Scrolled to the oldest bar, the chart asks for older pages, which end at the database's edge.
        client.page()->canvas()->scrollByBars(-400);
        QVERIFY(client.waitFor([&] { return client.settled() && client.state().history.edge; }));
        replay::ArchiveEdgeCard* card = client.replay().edgeCard();
        QVERIFY(client.waitFor([&] { return !card->isHidden(); }));
        QCOMPARE(card->title(), QStringLiteral("Older data is in the archive"));
        client.shoot(QStringLiteral("archive-edge"));
        QVERIFY(card->button()->isEnabled());
        const qint64 edgeMs = *client.state().history.edge;
        const qint64 firstBefore = client.workspace().store()->bars.front().time;

        QTest::mouseClick(card->button(), Qt::LeftButton);
        QVERIFY(client.waitFor([&] { return client.state().archive.has_value(); }));
        QVERIFY(!card->button()->isEnabled());
        QVERIFY(client.waitFor([&] { return card->title() == QStringLiteral("Loading from the archive"); }));
        QVERIFY(client.waitFor([&] { return client.workspace().store()->bars.front().time < firstBefore; }));
        const qint64 firstAfter = client.workspace().store()->bars.front().time;
        QVERIFY(firstAfter * 1000 < edgeMs);
        QVERIFY(client.page()->canvas()->model().seriesOfPane(0).front()->timeAt(0) <= firstAfter);
    }

    // Stepping through a replay in the database: the store stays on screen until the step's
    // window arrives, which then changes the series in place, never setting them all again.
    void replayStepsChangeTheSeriesInPlace()
    {
        Client client;
        client.start(m_service.baseUrl(), QStringLiteral("/chart?i=BINANCE%3ABTCUSDT&tf=1m"));
        QVERIFY(client.waitFor([&] { return client.settled() && client.coverage(); }));
        const qint64 minute = client.timers.nowMs() / 60000 * 60000 - 3 * 3'600'000;
        client.replay().controller().seek(minute, false);
        QVERIFY(client.waitFor(
            [&] { return client.settled() && client.workspace().store()->bars.back().time * 1000 <= minute; }));
        const canvas::ChartModel& model = client.page()->canvas()->model();
        for (int step = 1; step <= 3; ++step) {
            const int resets = model.seriesResets();
            const qint64 lastBefore = client.workspace().store()->bars.back().time;
            client.replay().controller().step(1, 1);
            QCOMPARE(client.page()->replayMinute().value_or(0), minute + step * 60000);
            QCOMPARE(model.seriesResets(), resets); // the step alone changes nothing drawn
            QVERIFY(client.waitFor(
                [&] { return client.settled() && client.workspace().store()->bars.back().time > lastBefore; }));
            QCOMPARE(client.workspace().store()->bars.back().time, lastBefore + 60);
            QCOMPARE(model.seriesResets(), resets);
            QCOMPARE(model.seriesOfPane(0).front()->timeAt(model.seriesOfPane(0).front()->size() - 1), lastBefore + 60);
        }
    }

    // A replay a few days into the archive while loads of more than a day are refused: the
    // replay card says so; "Try again" once the loads are allowed loads it; "Back to live" ends it.
    void replayRefusedRetriedAndLeft()
    {
        QVERIFY(m_service.setArchiveKnobs({{"ms_per_day", 20}, {"refuse_above_days", 0}}));
        Client client;
        client.start(m_service.baseUrl(), QStringLiteral("/chart?i=BINANCE%3ABTCUSDT&tf=15m"));
        QVERIFY(client.waitFor([&] { return client.settled() && client.coverage(); }));
        const qint64 target = *client.coverage()->bMs - 5 * market::kDayMs + 10 * 3'600'000;
        client.replay().controller().seek(target, false);
        QCOMPARE(client.page()->replayMinute().value_or(0), target);
        QVERIFY(client.page()->topBar()->badge()->replaying());

        replay::ReplayArchiveCard* card = client.replay().replayCard();
        QVERIFY(client.waitFor([&] { return !card->isHidden() && !card->retryButton()->isHidden(); }));
        QCOMPARE(card->title(), QStringLiteral("This replay cannot be loaded"));
        QVERIFY(card->text().contains(QStringLiteral("at a time")));
        client.shoot(QStringLiteral("replay-refused"));

        QVERIFY(m_service.setArchiveKnobs({{"refuse_above_days", QJsonValue::Null}}));
        QTest::mouseClick(card->retryButton(), Qt::LeftButton);
        QVERIFY(client.waitFor([&] { return client.settled() && !client.state().refused; }));
        QVERIFY(card->isHidden());
        const market::ChartStore* store = client.workspace().store();
        QVERIFY(store && !store->bars.empty());
        QVERIFY(store->bars.back().time * 1000 <= target);

        QTest::mouseClick(client.replay().bar()->liveButton(), Qt::LeftButton);
        QVERIFY(!client.page()->replayMinute().has_value());
        QVERIFY(!client.page()->topBar()->badge()->replaying());
        QVERIFY(card->isHidden());
        QVERIFY(client.waitFor([&] { return client.settled(); }));
        QVERIFY(client.workspace().store()->bars.back().time * 1000 > target + market::kDayMs);
    }
};

QTEST_MAIN(ReplayIntegrationTest)
#include "tst_integration_replay.moc"
