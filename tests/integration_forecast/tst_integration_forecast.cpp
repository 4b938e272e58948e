// The forecast and evaluation tabs against the substitute service: a user whose plan has forward
// analysis sees the forecast cards fill with their then-and-now tables (the loader asking for
// every item's forward lines while the tab is open), and the evaluation of one and of all time
// frames, reproducible from one load to the next; a plan without forward analysis sees the
// evaluation locked. The client's clock starts at the real now, as the service's does.

#include "tests/support/DevServiceProcess.h"
#include "ui/chart/ChartDriver.h"
#include "ui/chart/ChartPage.h"
#include "ui/chart/ChartWorkspace.h"
#include "ui/chart/forecast/EvaluationCard.h"
#include "ui/chart/forecast/EvaluationView.h"
#include "ui/chart/forecast/ForecastCard.h"
#include "ui/chart/forecast/ForecastView.h"
#include "ui/chart/forecast/SmallTable.h"
#include "ui/chart/top/ChartTabs.h"
#include "ui/chart/top/ChartTopBar.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/core/NetworkStatus.h"
#include "ui/frame/AppFrame.h"
#include "ui/frame/FrameServices.h"
#include "ui/i18n/Localisation.h"
#include "ui/indicators/ChartSettingsStore.h"
#include "ui/indicators/UserStores.h"
#include "ui/net/QtHttpTransport.h"
#include "ui/widgets/ThemeManager.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QPushButton>
#include <QTest>

using namespace talvo;

namespace {

// Wall-clock bound for `Client::waitFor`. The all-time-frame evaluation passes 90000 instead.
constexpr int kBoundMs = 30000;
// The only indicators left visible. The test expects the second forecast card to be FREQ-15min.
const QStringList kShownCodes{QStringLiteral("DEMA-1a"), QStringLiteral("FREQ-15min")};

// One complete app window per test, with manual timers, an in-memory store, network status, HTTP
// transport, frame and user stores. The destructor resets `frame` first, so the pages it owns,
// which hold a reference to `*stores`, go before `stores`.
struct Client {
    // Starts the manual clock at the current wall time, matching the service's clock.
    core::ManualTimers timers{QDateTime::currentMSecsSinceEpoch()};
    core::MemoryLocalStore store;
    core::ManualNetworkStatus network;
    std::unique_ptr<net::QtHttpTransport> transport;
    std::unique_ptr<frame::AppFrame> frame;
    std::unique_ptr<indicators::UserStores> stores;

    // The order matters. The transport must exist before the frame takes `*transport`, the stores
    // are built from the frame's services, and the chart page factory must be registered before
    // `frame->start` navigates to `location`.
    void start(const QString& baseUrl, const QString& email, const QString& location)
    {
        transport = std::make_unique<net::QtHttpTransport>(baseUrl);
        frame = std::make_unique<frame::AppFrame>(
            frame::AppFrameConfig{timers, store, network, *transport, net::BuildKind::Desktop, {}, baseUrl, email});
        frame::FrameServices& services = frame->services();
        stores = std::make_unique<indicators::UserStores>(services.client, services.timers, services.store,
                                                          services.session);
        frame->addPage(QStringLiteral("chart"),
                       [this](frame::FrameServices& services, const frame::RouteMatch&, const frame::Location& at) {
                           return new chart::ChartPage(services, *stores, at);
                       });
        frame->resize(1280, 900);
        frame->show();
        frame->start(location);
    }
    ~Client() { frame.reset(); }

    // Null while there is no frame or the current page is not a `ChartPage`. `workspace()`
    // dereferences without a check, so it is only called after `page()` is known to exist.
    chart::ChartPage* page() const { return frame ? qobject_cast<chart::ChartPage*>(frame->currentPage()) : nullptr; }
    chart::ChartWorkspace& workspace() const { return *page()->workspace(); }
    bool settled() const
    {
        // Settled means the page exists, the loader state and store exist, and the loader is not
        // busy.
        return page() && workspace().loaderState() && workspace().store() && !workspace().loaderState()->busy;
    }
    // Every 20 ms of real waiting also advances the manual timers by 20 ms, so the app's timers
    // run at roughly wall pace. The bound is measured in wall time by `QElapsedTimer`.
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
    // Exactly the codes of kShownCodes on the chart.
    bool showOnlyForecastCodes()
    {
        indicators::ChartSettingsStore* settings = stores->chartSettings();
        // Without a chart settings store nothing can be changed, so false is returned.
        if (!settings)
            return false;
        QStringList all;
        for (const indicators::ChartIndicator& item : workspace().driver().indicators())
            all << item.code;
        const market::TimeFrame tf = page()->timeFrame();
        // For the page's time frame, every indicator currently on the driver is hidden first, then
        // the `kShownCodes` entries are made visible. Example: `all` = {A, DEMA-1a, FREQ-15min}
        // ends with only the last two visible.
        settings->update(tf, QString(), [&](const indicators::ChartSettings& current) {
            return indicators::withVisibility(indicators::withVisibility(current, all, false, tf), kShownCodes, true,
                                              tf);
        });
        // True once the workspace lists exactly as many forecast items as `kShownCodes` and the
        // loader is idle.
        return waitFor([&] { return workspace().forecastItems().size() == kShownCodes.size() && settled(); });
    }
    bool evaluationDone() const
    {
        const forecast::EvaluationView* view = page()->evaluationView();
        // No view or no results yet counts as not done.
        if (!view || view->loads().results().empty())
            return false;
        for (const forecast::TfResult& result : view->loads().results()) {
            // Any result still Waiting or Loading keeps it false; every other state, failures
            // included, counts as finished.
            if (result.state == forecast::TfState::Waiting || result.state == forecast::TfState::Loading)
                return false;
        }
        return true;
    }
    // With TALVO_SHOT_DIR set, the window is saved there in both themes and both languages.
    void shoot(const QString& name)
    {
        // Without TALVO_SHOT_DIR nothing is saved. Otherwise four images per name are written (two
        // themes × two locales) as name-theme-locale.png, then Dark and "en" are restored.
        const QString dir = qEnvironmentVariable("TALVO_SHOT_DIR");
        if (dir.isEmpty())
            return;
        widgets::ThemeManager& theme = frame->services().theme;
        for (const widgets::ThemeName shade : {widgets::ThemeName::Dark, widgets::ThemeName::Light}) {
            for (const QString& locale : {QStringLiteral("en"), QStringLiteral("hu")}) {
                theme.setTheme(shade);
                i18n::setLocale(locale);
                // The short wait lets the window repaint in the new theme and language before the
                // grab.
                QTest::qWait(50);
                frame->grab().save(QDir(dir).filePath(
                    QStringLiteral("%1-%2-%3.png").arg(name, widgets::themeNameText(shade), locale)));
            }
        }
        theme.setTheme(widgets::ThemeName::Dark);
        i18n::setLocale(QStringLiteral("en"));
    }
};

} // namespace

class ForecastIntegrationTest final : public QObject {
    Q_OBJECT

private:
    testing::DevServiceProcess m_service;

private slots:
    void initTestCase() { QVERIFY(m_service.start()); }

    void forecastAndEvaluationWithForwardAnalysis()
    {
        Client client;
        client.start(m_service.baseUrl(), QStringLiteral("elemzo@talvo.dev"),
                     QStringLiteral("/chart?i=BINANCE%3ABTCUSDT&tf=15m"));
        // The chart must have loaded its indicators before their visibility can be rewritten.
        QVERIFY(
            client.waitFor([&] { return client.settled() && !client.workspace().driver().indicators().isEmpty(); }));
        // Set after loading, so the English texts compared below match.
        i18n::setLocale(QStringLiteral("en"));
        QVERIFY(client.showOnlyForecastCodes());
        chart::ChartPage& page = *client.page();
        // This user's plan must give forward analysis, or the forecast part below is meaningless.
        QVERIFY(client.workspace().driver().forwardAccess().analysis);

        // The forecast tab asks for every item's forward lines, whatever their switches.
        top::ChartTabs* tabs = page.topBar()->tabs();
        // The check runs straight after the click, without waiting. The loader's arguments must
        // already hold one fwd entry per shown code.
        tabs->button(top::ChartTab::Forecast)->click();
        for (const QString& code : kShownCodes)
            QVERIFY2(client.workspace().loaderArgs()->fwd.count(code) == 1, qPrintable(code));
        forecast::ForecastView* view = page.forecastView();
        // Waits for two cards whose tables each have 10 rows.
        QVERIFY(client.waitFor([&] {
            return view->cards().size() == 2 && view->cards()[0]->table()->rowCount() == 10 &&
                   view->cards()[1]->table()->rowCount() == 10;
        }));
        forecast::ForecastCard* freq = view->cards()[1];
        QCOMPARE(freq->code(), QStringLiteral("FREQ-15min"));
        QCOMPARE(freq->table()->headerText(2), QStringLiteral("+0"));
        QVERIFY(freq->turnsText().startsWith(QStringLiteral("Expected turns:")));
        client.shoot(QStringLiteral("forecast"));
        // Leaving the tab drops the fwd requests, because the user's own forward switches are off.
        tabs->button(top::ChartTab::Chart)->click();
        QVERIFY(client.workspace().loaderArgs()->fwd.empty()); // the user's own switches are off

        // The evaluation of the page's time frame, then of all eight.
        tabs->button(top::ChartTab::Evaluation)->click();
        forecast::EvaluationView* evaluation = page.evaluationView();
        QVERIFY(client.waitFor([&] { return client.evaluationDone(); }));
        // Only the page's own time frame is evaluated at first.
        QCOMPARE(evaluation->loads().results().size(), size_t(1));
        const forecast::CodeStats first = evaluation->loads().results().front().stats;
        const std::vector<forecast::LeadStats>& dema = first.at(QStringLiteral("DEMA-1a"));
        // DEMA-1a has 14 lead entries. The first must cover more than 300 cases, with a positive
        // direction count and a mean absolute error present.
        QCOMPARE(dema.size(), size_t(14));
        QVERIFY(dema.front().n > 300 && dema.front().dir > 0 && dema.front().mae);
        // Every own-period candle of FREQ-15min on 15m has a lead-0 forecast with a direction.
        const forecast::LeadStats& lead0 = first.at(QStringLiteral("FREQ-15min")).front();
        QCOMPARE(lead0.k, 0);
        QVERIFY(lead0.n > 300 && lead0.dir > 0);
        client.shoot(QStringLiteral("evaluation"));

        QComboBox* choice = evaluation->timeFrameChoice();
        // Index 8 selects all time frames. Eight results must end Done with no failures, and the
        // card table widens to 9 columns.
        choice->setCurrentIndex(8);
        emit choice->activated(8);
        QVERIFY(client.waitFor([&] { return client.evaluationDone(); }, 90000));
        QCOMPARE(evaluation->loads().results().size(), size_t(8));
        QVERIFY(evaluation->failures().isEmpty());
        for (const forecast::TfResult& result : evaluation->loads().results())
            QVERIFY2(result.state == forecast::TfState::Done, qPrintable(market::timeFrameText(result.tf)));
        QCOMPARE(evaluation->cards().front()->table()->columnCount(), 9);
        client.shoot(QStringLiteral("evaluation-all"));

        // A replayed minute gives the same statistics on every load: the forward lines are a
        // function of the synthetic walk.
        emit choice->activated(2); // back to the page's 15m
        QVERIFY(!evaluation->allTimeFrames());
        // The current minute floored, minus 1440 minutes, i.e. one day earlier. Example:
        // nowMs/60000 = 29000000 gives (29000000 − 1440) × 60000 ms.
        const qint64 minute = (client.timers.nowMs() / 60'000 - 24 * 60) * 60'000;
        page.setReplayMinute(minute);
        // Waiting for the key to carry the replay minute ensures the statistics read below belong
        // to the replayed load, not the previous one.
        QVERIFY(client.waitFor([&] {
            return evaluation->loads().key() && evaluation->loads().key()->replayMinuteMs == minute &&
                   client.evaluationDone();
        }));
        const forecast::CodeStats replayed = evaluation->loads().results().front().stats;
        QVERIFY(replayed.at(QStringLiteral("DEMA-1a")).front().n > 300);
        evaluation->refreshButton()->click();
        // After the refresh the key's refresh counter is 1. The new statistics must equal those of
        // the first replayed load.
        QVERIFY(client.waitFor([&] { return evaluation->loads().key()->refresh == 1 && client.evaluationDone(); }));
        QVERIFY(evaluation->loads().results().front().stats == replayed);
    }

    void evaluationLockedWithoutForwardAnalysis()
    {
        Client client;
        client.start(m_service.baseUrl(), QStringLiteral("trader@talvo.dev"),
                     QStringLiteral("/chart?i=BINANCE%3ABTCUSDT&tf=15m"));
        QVERIFY(
            client.waitFor([&] { return client.settled() && !client.workspace().driver().indicators().isEmpty(); }));
        client.page()->topBar()->tabs()->button(top::ChartTab::Evaluation)->click();
        forecast::EvaluationView* evaluation = client.page()->evaluationView();
        // For a plan without forward analysis the evaluation view shows the Locked screen.
        QCOMPARE(evaluation->notices()->screen(), forecast::ViewScreen::Locked);
        client.shoot(QStringLiteral("evaluation-locked"));
    }
};

// Widgets are shown and grabbed, so a full GUI application is needed.
QTEST_MAIN(ForecastIntegrationTest)
#include "tst_integration_forecast.moc"
