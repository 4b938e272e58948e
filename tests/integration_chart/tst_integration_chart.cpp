// The signed-in frame with the chart page against the substitute service: the development
// sign-in, the instrument and time frame from the address, candles and the catalog's indicators on
// the chart, the loader following the visible indicators, theme changes, and the choice
// remembered for the next start.

#include "tests/support/DevServiceProcess.h"
#include "ui/chart/ChartDriver.h"
#include "ui/chart/ChartHeatLink.h"
#include "ui/chart/ChartLegendLink.h"
#include "ui/chart/ChartMagnifierLink.h"
#include "ui/chart/ChartPage.h"
#include "ui/chart/ChartStatusLink.h"
#include "ui/chart/ChartWorkspace.h"
#include "ui/chart/forecast/EvaluationView.h"
#include "ui/chart/panel/ChartPrefs.h"
#include "ui/chart/panel/ForwardErrorRange.h"
#include "ui/chart/panel/IndicatorPanel.h"
#include "ui/chart/top/ChartTabs.h"
#include "ui/chart/top/ChartTopBar.h"
#include "ui/chart/top/InstrumentButton.h"
#include "ui/chart/top/InstrumentPicker.h"
#include "ui/chart/top/InstrumentPopup.h"
#include "ui/chart/top/LastPriceLabel.h"
#include "ui/chart/top/ModeBadge.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/core/NetworkStatus.h"
#include "ui/drawing/canvas/ChartCanvas.h"
#include "ui/drawing/canvas/ChartModel.h"
#include "ui/frame/AppFrame.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/Router.h"
#include "ui/frame/StatusSlot.h"
#include "ui/indicators/ChartSettingsStore.h"
#include "ui/indicators/UserStores.h"
#include "ui/net/QtHttpTransport.h"
#include "ui/net/RateLimitGate.h"
#include "ui/net/ServiceClient.h"
#include "ui/widgets/ThemeManager.h"
#include "ui/widgets/Toasts.h"

#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace talvo;

// Each slot builds its own Client, so every slot starts a fresh frame while all of them share the
// one service started in initTestCase; faults injected into that service are shared too, which is
// why they are cleared.
class ChartIntegrationTest final : public QObject {
    Q_OBJECT

private:
    testing::DevServiceProcess m_service;

    // One copy of the program with its own timers, store, network status, transport, frame and
    // user stores; the store can be seeded before start() is called.
    struct Client {
        core::ManualTimers timers;
        core::MemoryLocalStore store;
        core::ManualNetworkStatus network;
        std::unique_ptr<net::QtHttpTransport> transport;
        std::unique_ptr<frame::AppFrame> frame;
        std::unique_ptr<indicators::UserStores> stores;

        // The frame signs in as the trader user, the chart page is registered with this client's
        // stores, and the frame starts at the given location.
        void start(const QString& baseUrl, const QString& location)
        {
            transport = std::make_unique<net::QtHttpTransport>(baseUrl);
            frame = std::make_unique<frame::AppFrame>(frame::AppFrameConfig{
                timers, store, network, *transport, net::BuildKind::Desktop, {}, baseUrl, "trader@talvo.dev"});
            frame::FrameServices& services = frame->services();
            // Built from the frame's services, so they can only exist after the frame; the chart
            // page factory uses them.
            stores = std::make_unique<indicators::UserStores>(services.client, services.timers, services.store,
                                                              services.session);
            frame->addPage(QStringLiteral("chart"),
                           [this](frame::FrameServices& services, const frame::RouteMatch&, const frame::Location& at) {
                               // The factory captures this Client, which therefore has to outlive
                               // the frame and every page it makes.
                               return new chart::ChartPage(services, *stores, at);
                           });
            frame->resize(1280, 800);
            frame->show();
            frame->start(location);
        }
        // Members are destroyed in reverse order, which would take the stores before the frame;
        // resetting the frame first prevents that.
        ~Client()
        {
            frame.reset(); // the page leaves before the stores it uses
        }
        // With TALVO_SHOT_DIR set, the window is saved there to be looked at.
        void shoot(const QString& name)
        {
            // Without the variable nothing is advanced or saved, so shots never change what a test
            // sees unless they are asked for.
            const QString dir = qEnvironmentVariable("TALVO_SHOT_DIR");
            if (dir.isEmpty())
                return;
            // Advancing lets the timers for the layout report and the fit run before the window is
            // grabbed.
            timers.advance(1000); // the chart's layout report and fitting
            QCoreApplication::processEvents();
            QVERIFY(frame->grab().save(QDir(dir).filePath(name)));
        }
        chart::ChartPage* page() const { return qobject_cast<chart::ChartPage*>(frame->currentPage()); }
        // The candle count is the size of the first series in pane 0; it is 0 while there is no
        // page, no canvas or no series.
        int candles() const
        {
            const auto* p = page();
            if (!p || !p->canvas())
                return 0;
            const auto series = p->canvas()->model().seriesOfPane(0);
            return series.empty() ? 0 : series.front()->size();
        }
        // Signed in, on the chart with candles and the catalog's indicators.
        chart::ChartWorkspace& openChart(const QString& baseUrl)
        {
            // Always BTCUSDT at 15m, which is why the tests built on openChart read the M15
            // settings.
            start(baseUrl, QStringLiteral("/chart?i=BINANCE%3ABTCUSDT&tf=15m"));
            // The QTRY macros end in a bare return, which a function returning a reference cannot
            // contain, so each one runs inside a lambda.
            [&] { QTRY_VERIFY_WITH_TIMEOUT(page() != nullptr && candles() > 100, 15000); }();
            chart::ChartWorkspace& workspace = *page()->workspace();
            // The catalog arrives separately from the candles, so both are waited for before the
            // chart counts as ready.
            [&] { QTRY_VERIFY_WITH_TIMEOUT(!workspace.driver().composition().catalog.isEmpty(), 15000); }();
            // The layout report is due 100 ms after the chart is laid out; the legend and pane
            // tests rely on it.
            timers.advance(100); // the layout report
            return workspace;
        }
        // Lists the loader's codes in its own order; when the loader has no arguments the list is
        // empty.
        QStringList loadedCodes() const
        {
            QStringList codes;
            if (const auto args = page()->workspace()->loaderArgs()) {
                for (const market::LoaderCode& code : args->codes)
                    codes.append(code.code);
            }
            return codes;
        }
    };

private slots:
    void initTestCase() { QVERIFY(m_service.start()); }

    void chartFromTheAddress()
    {
        Client client;
        client.start(m_service.baseUrl(), QStringLiteral("/chart?i=BINANCE%3AETHUSDT&tf=5m"));
        QTRY_VERIFY_WITH_TIMEOUT(client.page() != nullptr, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(client.candles() > 100, 15000);
        // The "%3A" in the address is decoded, so the page holds the instrument as
        // "BINANCE:ETHUSDT".
        QCOMPARE(client.page()->instrument().value_or(QString()), QStringLiteral("BINANCE:ETHUSDT"));
        QCOMPARE(client.page()->timeFrame(), market::TimeFrame::M5);
        // The choice is saved to the store so that the next start without an address can reuse it.
        QCOMPARE(client.store.json(chart::kStoredInstrumentKey).toString(), QStringLiteral("BINANCE:ETHUSDT"));
        QCOMPARE(client.store.json(chart::kStoredTimeFrameKey).toString(), QStringLiteral("5m"));

        // Another time frame through the address keeps the page and reloads the candles.
        client.frame->services().router.navigate(QStringLiteral("/chart?i=BINANCE%3AETHUSDT&tf=1h"));
        // The time frame changes at once on the same page; only the candles arrive later.
        QCOMPARE(client.page()->timeFrame(), market::TimeFrame::H1);
        QTRY_VERIFY_WITH_TIMEOUT(client.candles() > 100, 15000);
    }

    void indicatorsOfTheCatalogFollowTheSettings()
    {
        Client client;
        client.start(m_service.baseUrl(), QStringLiteral("/chart?i=BINANCE%3ABTCUSDT&tf=15m"));
        QTRY_VERIFY_WITH_TIMEOUT(client.page() != nullptr && client.candles() > 100, 15000);
        chart::ChartWorkspace& workspace = *client.page()->workspace();
        const chart::ChartDriver& driver = workspace.driver();
        QTRY_VERIFY_WITH_TIMEOUT(!driver.composition().catalog.isEmpty(), 15000);

        // Built from the catalog; the loader loads exactly the visible indicators, in catalog order.
        QStringList visible;
        // Builds the expected list in catalog order, keeping only the visible codes, since the
        // loader has to match that exact order.
        for (const indicators::ChartIndicator& item : driver.composition().catalog) {
            if (driver.visibleCodes().contains(item.code))
                visible.append(item.code);
        }
        QVERIFY(!visible.isEmpty());
        QCOMPARE(client.loadedCodes(), visible);
        QCOMPARE(workspace.panel()->visibleCodes(), driver.visibleCodes());
        QVERIFY(client.page()->canvas()->model().paneCount() >= 1);

        client.shoot(
            QStringLiteral("chart-%1.png").arg(widgets::themeNameText(client.frame->services().theme.theme())));

        // Hiding one from the panel goes through the user's settings to the chart and the loader.
        const QString hidden = visible.front();
        // Emits the panel's signal as if the user had hidden the first visible code for 15m; the
        // driver, the loader and the stored settings all update before the next line runs.
        emit workspace.panel()->settingsChanged(
            indicators::withVisibility(driver.settings(), {hidden}, false, market::TimeFrame::M15));
        QVERIFY(!driver.visibleCodes().contains(hidden));
        QVERIFY(!client.loadedCodes().contains(hidden));
        QCOMPARE(client.loadedCodes().size(), visible.size() - 1);
        // value() falls back to true, so a code missing from the map would count as shown; only an
        // explicit false passes.
        QVERIFY(!client.stores->chartSettings()->get(market::TimeFrame::M15).shown.value(hidden, true));

        // A theme change draws a new chart in the other theme's colours.
        widgets::ThemeManager& theme = client.frame->services().theme;
        // A guarded pointer, because a theme change replaces the canvas; isNull() then proves the
        // old one was deleted at once.
        const QPointer<canvas::ChartCanvas> before = client.page()->canvas();
        const widgets::ThemeName other =
            theme.theme() == widgets::ThemeName::Dark ? widgets::ThemeName::Light : widgets::ThemeName::Dark;
        theme.setTheme(other);
        QVERIFY(before.isNull());
        // The new scene's dark flag has to match the theme that was chosen.
        QCOMPARE(workspace.driver().controller().scene().theme.dark, other == widgets::ThemeName::Dark);
        client.shoot(QStringLiteral("chart-%1.png").arg(widgets::themeNameText(other)));

        // The top bar's panel button hides and shows the panel, remembered on this device.
        auto* panelButton = client.page()->topBarContent()->findChild<QToolButton*>(QStringLiteral("panelButton"));
        QVERIFY(panelButton && panelButton->isChecked() && workspace.panel()->isVisible());
        panelButton->click();
        QVERIFY(!workspace.panel()->isVisible());
        // toBool(true) makes a missing key read as true, so only a stored false satisfies the
        // comparison.
        QCOMPARE(client.store.json(panel::kChartPrefsKey).toObject().value("panel").toBool(true), false);
        // The panel's own collapse button, pressed while the panel is already hidden, must not
        // show it again.
        workspace.panel()->collapseButton()->click(); // hidden already: stays hidden
        panelButton->click();
        QVERIFY(workspace.panel()->isVisible());
        // Toggling the panel leaves the canvas and its candles in place.
        QVERIFY(client.page()->canvas() != nullptr);
        QVERIFY(client.candles() > 100);
    }

    void topBarPicksAndSwitchesTabs()
    {
        Client client;
        client.start(m_service.baseUrl(), QStringLiteral("/chart?i=BINANCE%3ABTCUSDT&tf=15m"));
        QTRY_VERIFY_WITH_TIMEOUT(client.page() != nullptr && client.candles() > 100, 15000);
        chart::ChartPage& page = *client.page();
        top::InstrumentPicker* picker = page.topBar()->picker();
        QCOMPARE(picker->button()->accessibleName(), QStringLiteral("BINANCE:BTCUSDT"));

        // "/" opens the picker from the page; typing and Enter pick, and the page follows.
        client.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(client.frame.get()));
        page.topBar()->tabs()->button(top::ChartTab::Chart)->setFocus();
        // "/" pressed on a tab button opens the instrument picker.
        QTest::keyClick(page.topBar()->tabs()->button(top::ChartTab::Chart), Qt::Key_Slash);
        QVERIFY(picker->isOpen());
        client.shoot(QStringLiteral("chart-picker.png"));
        QLineEdit* search = picker->popup()->searchField();
        // Lower-case input still picks the instrument; Return closes the picker, and the time
        // frame stays at 15m.
        QTest::keyClicks(search, QStringLiteral("binance:ethusdt"));
        QTest::keyClick(search, Qt::Key_Return);
        QVERIFY(!picker->isOpen());
        QCOMPARE(page.instrument().value_or(QString()), QStringLiteral("BINANCE:ETHUSDT"));
        QCOMPARE(page.timeFrame(), market::TimeFrame::M15);
        QCOMPARE(client.store.json(chart::kStoredInstrumentKey).toString(), QStringLiteral("BINANCE:ETHUSDT"));
        QCOMPARE(picker->button()->accessibleName(), QStringLiteral("BINANCE:ETHUSDT"));

        // The evaluation view is made on its first selection and kept through a visit to the chart.
        QVERIFY(page.evaluationView() == nullptr);
        top::ChartTabs* tabs = page.topBar()->tabs();
        tabs->button(top::ChartTab::Evaluation)->click();
        QCOMPARE(page.selectedTab(), top::ChartTab::Evaluation);
        QWidget* evaluation = page.evaluationView();
        QVERIFY(evaluation != nullptr && evaluation->isVisible());
        QVERIFY(!page.workspace()->isVisible());
        // Home on the tab row moves back to the first tab, the chart, and shows the workspace
        // again.
        QTest::keyClick(tabs->button(top::ChartTab::Evaluation), Qt::Key_Home);
        QCOMPARE(page.selectedTab(), top::ChartTab::Chart);
        QVERIFY(page.workspace()->isVisible());
        tabs->button(top::ChartTab::Evaluation)->click();
        // The same pointer proves the view was kept rather than rebuilt.
        QCOMPARE(page.evaluationView(), evaluation);
    }

    void legendOverEveryPane()
    {
        Client client;
        client.start(m_service.baseUrl(), QStringLiteral("/chart?i=BINANCE%3ABTCUSDT&tf=15m"));
        QTRY_VERIFY_WITH_TIMEOUT(client.page() != nullptr && client.candles() > 100, 15000);
        chart::ChartWorkspace& workspace = *client.page()->workspace();
        QTRY_VERIFY_WITH_TIMEOUT(!workspace.driver().composition().catalog.isEmpty(), 15000);
        // One legend block per pane once the chart has reported its layout (two display frames later).
        client.timers.advance(100);
        // Converted to size_t to match the type of blocks().size() in the comparison.
        const auto panes = std::size_t(workspace.driver().composition().panes.size());
        QCOMPARE(workspace.legend().legend().blocks().size(), panes);
        // The pointer over the candles: the legend follows that candle and the tooltip shows.
        canvas::ChartCanvas& canvas = *client.page()->canvas();
        // The first pane of the layout is the price pane with the candles.
        const QRect pricePane = canvas.canvasLayout().panes.front();
        // A crosshair in the middle of the candles sets the legend's hover and shows the tooltip;
        // clearing it removes the hover.
        canvas.setCrosshairPosition(QPointF(pricePane.center()));
        QVERIFY(workspace.legend().legend().state().hover.has_value());
        QVERIFY(!workspace.legend().tooltip().isHidden());
        canvas.clearCrosshair();
        QVERIFY(!workspace.legend().legend().state().hover.has_value());
    }

    void paneRequestsFromTheLegend()
    {
        Client client;
        chart::ChartWorkspace& workspace = client.openChart(m_service.baseUrl());
        const chart::ChartDriver& driver = workspace.driver();
        // At least two panes are needed, so that index 1 is a pane below the price pane.
        QVERIFY(driver.composition().panes.size() >= 2);
        const QString pane = driver.composition().panes.at(1).id;
        legend::ChartLegend& legend = workspace.legend().legend();

        // Collapsing goes to the time frame's settings; the chart's next layout shows it collapsed.
        drawing::PaneAsk ask = legend.state().ask;
        ask.collapsed.insert(pane);
        emit legend.paneAskRequested(ask);
        QVERIFY(driver.settings().oscCollapsed.contains(pane));
        // Collapsing is stored with the 15m settings, both in the driver and in the user store.
        QVERIFY(client.stores->chartSettings()->get(market::TimeFrame::M15).oscCollapsed.contains(pane));
        client.timers.advance(100);
        // Looks up the pane's state among the legend's boxes; nullopt when the pane has no box.
        const auto stateOf = [&](const QString& id) {
            for (const drawing::PaneBox& box : legend.state().boxes) {
                if (box.id == id)
                    return std::optional(box.state);
            }
            return std::optional<view::PaneState>();
        };
        // After the next layout report, a collapsed pane is shown as a strip.
        QCOMPARE(stateOf(pane), std::optional(view::PaneState::Strip));

        // Pins and the forced fit stay with the page and reach the chart and the legend.
        ask = legend.state().ask;
        ask.collapsed.remove(pane);
        // Pins and the forced fit live in the page's request rather than the settings, and the
        // legend mirrors the driver's request.
        ask.pinned = {pane};
        ask.force = true;
        emit legend.paneAskRequested(ask);
        QVERIFY(!driver.settings().oscCollapsed.contains(pane));
        QCOMPARE(driver.paneAsk().pinned, QStringList{pane});
        QVERIFY(driver.paneAsk().force);
        QCOMPARE(legend.state().ask, driver.paneAsk());
        client.timers.advance(100);
        // With the collapse removed, the pane is open again after the next report.
        QCOMPARE(stateOf(pane), std::optional(view::PaneState::Open));

        // The eye of a legend group hides its indicators through the settings.
        const QString code = *driver.visibleCodes().begin();
        emit legend.visibilityRequested({code}, false);
        QVERIFY(!driver.visibleCodes().contains(code));
        QVERIFY(!client.loadedCodes().contains(code));

        // Another oscillator layout makes other panes: the pins and the forced fit go.
        QVERIFY(!driver.paneAsk().pinned.isEmpty());
        // Switching the oscillator layout to Combined gives different panes, so the pins and the
        // forced fit are dropped.
        indicators::ChartSettings other = driver.settings();
        other.oscLayout = indicators::OscLayout::Combined;
        emit workspace.panel()->settingsChanged(other);
        QCOMPARE(driver.settings().oscLayout, indicators::OscLayout::Combined);
        QVERIFY(driver.paneAsk().pinned.isEmpty());
        QVERIFY(!driver.paneAsk().force);
        QCOMPARE(legend.state().ask, driver.paneAsk());
    }

    void coverageReachesTheLoader()
    {
        Client client;
        chart::ChartWorkspace& workspace = client.openChart(m_service.baseUrl());
        // Coverage reaches the loader only after a later answer, so it is polled; its instrument
        // has to match the one from the address.
        QTRY_VERIFY_WITH_TIMEOUT(workspace.loaderArgs()->coverage.has_value(), 15000);
        QCOMPARE(workspace.loaderArgs()->coverage->instrument, QStringLiteral("BINANCE:BTCUSDT"));
    }

    void panelRowKeepsTheFocusForTheGrace()
    {
        Client client;
        chart::ChartWorkspace& workspace = client.openChart(m_service.baseUrl());
        chart::ChartDriver& driver = workspace.driver();
        QString code;
        // Picks the last visible indicator that is not signal-only.
        for (const indicators::ChartIndicator& item : driver.indicators()) {
            if (!item.signalOnly && driver.visibleCodes().contains(item.code))
                code = item.code;
        }
        QVERIFY(!code.isEmpty());
        // Pointing at a panel row focuses that code on the chart; leaving it starts a grace
        // period.
        emit workspace.panel()->codePointed(code);
        QCOMPARE(driver.controller().scene().focus, std::optional(code));
        emit workspace.panel()->codeLeft(code);
        // Still focused after 170 ms, cleared by 190 ms, so the grace ends somewhere in between.
        client.timers.advance(170);
        QCOMPARE(driver.controller().scene().focus, std::optional(code)); // still within the grace
        client.timers.advance(20);
        QVERIFY(!driver.controller().scene().focus.has_value());
    }

    void magnifierFromThePanel()
    {
        Client client;
        chart::ChartWorkspace& workspace = client.openChart(m_service.baseUrl());
        const chart::ChartDriver& driver = workspace.driver();
        QString code;
        // Needs a visible indicator that predicts, is not signal-only and has a forward spec; the
        // last match is taken.
        for (const indicators::ChartIndicator& item : driver.indicators()) {
            if (item.predicts && !item.signalOnly && indicators::forwardSpec(item.code) &&
                driver.visibleCodes().contains(item.code))
                code = item.code;
        }
        QVERIFY(!code.isEmpty());
        // Recorded so the test can check that closing the magnifier restores the loader's fan.
        const int fanBefore = client.page()->workspace()->loaderArgs()->fan;

        emit workspace.panel()->magnifierRequested(code);
        chart::ChartMagnifierLink& magnifier = workspace.magnifier();
        QCOMPARE(magnifier.code(), std::optional(code));
        QVERIFY(magnifier.drawer()->isVisible());
        QCOMPARE(magnifier.drawer()->indicator()->code, code);
        QCOMPARE(workspace.panel()->model().magnifierCode, std::optional(code));
        client.shoot(QStringLiteral("chart-magnifier.png"));
        // While open the loader asks for the fan and the code's forward lines, switches or not.
        const market::LoaderArgs open = *workspace.loaderArgs();
        QCOMPARE(open.fan, chart::ChartMagnifierLink::kOpenFan);
        QVERIFY(open.fwd.count(code) == 1);
        QVERIFY(driver.forwardWants().count(code) == 0);

        // The same code again closes it, and the loader goes back to the user's own wants.
        emit workspace.panel()->magnifierRequested(code);
        QVERIFY(!magnifier.code());
        QVERIFY(!magnifier.drawer()->isVisible());
        QCOMPARE(workspace.loaderArgs()->fan, fanBefore);
        QVERIFY(workspace.loaderArgs()->fwd.count(code) == 0);
    }

    void heatmapFollowsPlanAndSetting()
    {
        Client client;
        chart::ChartWorkspace& workspace = client.openChart(m_service.baseUrl());
        const chart::ChartDriver& driver = workspace.driver();
        // The trader's plan has the order book and the setting is on by default.
        QTRY_VERIFY_WITH_TIMEOUT(workspace.heat().state().layer != nullptr, 15000);
        // The controller must hold the same heat layer the heat link has built.
        drawing::ChartController& chartController = workspace.driver().controller();
        QCOMPARE(chartController.heat().layer, workspace.heat().state().layer);
        // The heat scale also reaches the panel's context, once the data has come.
        QTRY_VERIFY_WITH_TIMEOUT(workspace.panel()->model().context.heatScale.has_value(), 15000);
        client.shoot(QStringLiteral("chart-heatmap.png"));

        // Switched off: the layer leaves the chart and nothing more is asked.
        indicators::ChartSettings off = driver.settings();
        off.heatmap = false;
        off.heatOpacity = 0.5;
        emit workspace.panel()->settingsChanged(off);
        QVERIFY(chartController.heat().layer == nullptr);
        QVERIFY(workspace.heat().loader().requestKeys().isEmpty());
        off.heatmap = true;
        emit workspace.panel()->settingsChanged(off);
        QTRY_VERIFY_WITH_TIMEOUT(chartController.heat().layer != nullptr, 15000);
        QCOMPARE(chartController.heat().opacity, 0.5);
    }

    void forwardErrorRangeSettles()
    {
        Client client;
        chart::ChartWorkspace& workspace = client.openChart(m_service.baseUrl());
        auto* range = workspace.findChild<panel::ForwardErrorRange*>();
        QVERIFY(range);
        client.timers.advance(1000); // the chart fitted and its span settled
        QVERIFY(range->range().has_value());
        // A pan moves the visible span; the range follows only once it settled.
        const market::SecondsRange before = *range->range();
        canvas::ChartCanvas& canvas = *client.page()->canvas();
        // Scrolling 50 bars back moves the visible span; 50 ms before the settle delay the range
        // has not changed, and 50 ms after it the range ends earlier.
        canvas.scrollByBars(-50);
        client.timers.advance(panel::ForwardErrorRange::kSettleDelayMs - 50);
        QCOMPARE(*range->range(), before);
        client.timers.advance(100);
        QVERIFY(range->range()->to < before.to);
    }

    void failedSettingsResetIsTold_data()
    {
        // Each row runs the slot with one panel operation that writes the user's chart settings.
        QTest::addColumn<QString>("operation");
        QTest::newRow("reset to defaults") << QStringLiteral("reset");
        QTest::newRow("separate settings on") << QStringLiteral("separate");
    }

    void failedSettingsResetIsTold()
    {
        QFETCH(QString, operation);
        Client client;
        chart::ChartWorkspace& workspace = client.openChart(m_service.baseUrl());
        // Five 500 answers on the settings path, so the failure persists through several attempts
        // at the write.
        QVERIFY(m_service.injectFault(QJsonObject{{"path", "/me/chart-settings"},
                                                  {"status", 500},
                                                  {"count", 5},
                                                  {"error", QJsonObject{{"code", "internal"}, {"message", "boom"}}}}));
        widgets::Toasts& toasts = client.frame->services().toasts;
        // Only a new toast counts, so the count from before the operation is kept.
        const int before = toasts.count();
        if (operation == QLatin1String("reset"))
            emit workspace.panel()->resetSettingsRequested();
        else
            emit workspace.panel()->separateRequested(true);
        QTRY_VERIFY_WITH_TIMEOUT(toasts.count() > before, 15000);
        QVERIFY(m_service.clearFaults()); // the unused ones must not reach the next test
        // The newest toast must have text; on failure every toast text is printed, joined by "|".
        QVERIFY2(!toasts.texts().constLast().isEmpty(), qPrintable(toasts.texts().join(u'|')));
    }

    void catalogAgainAfterTheRateLimitPause()
    {
        // Injected before the client starts, so its first catalog request meets the 429 with a
        // Retry-After of 3 seconds.
        QVERIFY(m_service.injectFault(QJsonObject{{"path", "/indicators/catalog"},
                                                  {"status", 429},
                                                  {"headers", QJsonObject{{"Retry-After", "3"}}},
                                                  {"error", QJsonObject{{"code", "rate_limited"}}}}));
        Client client;
        client.start(m_service.baseUrl(), QStringLiteral("/chart?i=BINANCE%3ABTCUSDT&tf=15m"));
        net::RateLimitGate& gate = client.frame->services().client.gate();
        // The client's rate-limit gate has to be blocked, and while it is, no catalog arrives.
        QTRY_VERIFY_WITH_TIMEOUT(client.page() != nullptr && gate.blocked(), 15000);
        const chart::ChartDriver& driver = client.page()->workspace()->driver();
        QVERIFY(driver.composition().catalog.isEmpty());
        // The pause ends: the catalog is asked again by itself, and the candles come too.
        client.timers.advance(gate.remainingMs());
        QTRY_VERIFY_WITH_TIMEOUT(!driver.composition().catalog.isEmpty() && client.candles() > 100, 15000);
    }

    void statusOfTheFeed()
    {
        Client client;
        chart::ChartWorkspace& workspace = client.openChart(m_service.baseUrl());
        frame::StatusSlot& slot = client.frame->services().statusSlot;
        // While the chart is shown, the frame's status slot holds the workspace's status bar.
        QCOMPARE(slot.content(), workspace.status().bar());
        const status::ChartStatus& now = workspace.status().tracker().status();
        QCOMPARE(now.connection, status::ConnectionState::Connected);
        QVERIFY(now.lastProcessed.has_value());
        QVERIFY(now.age.has_value());
        // No chip while the feed is connected and fresh.
        QVERIFY(!now.chip.has_value());

        // Offline: the bar says so at once.
        client.network.setOnline(false);
        QCOMPARE(workspace.status().tracker().status().connection, status::ConnectionState::Offline);
        client.network.setOnline(true);

        // The page goes: the slot is given back.
        client.frame->services().router.navigate(QStringLiteral("/pricing"));
        QTRY_VERIFY_WITH_TIMEOUT(client.page() == nullptr && slot.claims() == 0, 5000);
        QCOMPARE(slot.content(), nullptr);
    }

    void replayMinuteUntilAPick()
    {
        Client client;
        chart::ChartWorkspace& workspace = client.openChart(m_service.baseUrl());
        chart::ChartPage& page = *client.page();
        top::ChartTopBar& topBar = *page.topBar();
        // The top bar shows the newest price.
        QVERIFY(topBar.lastPrice()->value().price.has_value());
        const market::ChartStore& live = *workspace.store();
        // The top bar shows the close of the forming bar if there is one, otherwise the close of
        // the last finished bar.
        QCOMPARE(*topBar.lastPrice()->value().price,
                 workspace.forming() ? workspace.forming()->bar.close : live.bars.back().close);

        // A replayed minute goes to the loader, the badge and the status.
        const qint64 atMs = (live.bars.back().time - 6 * 3600) * 1000;
        page.setReplayMinute(atMs);
        QCOMPARE(workspace.loaderArgs()->replayAt, std::optional(atMs));
        QVERIFY(topBar.badge()->replaying());
        QVERIFY(workspace.status().tracker().inputs().replaying);

        // A pick goes back to the live chart.
        emit topBar.timeFramePicked(market::TimeFrame::H1);
        QVERIFY(!page.replayMinute());
        QVERIFY(!workspace.loaderArgs()->replayAt.has_value());
        QVERIFY(!topBar.badge()->replaying());
        QVERIFY(!workspace.status().tracker().inputs().replaying);
        QCOMPARE(page.timeFrame(), market::TimeFrame::H1);
    }

    void settingsLeaveWhenTheWindowGoesOutOfSight()
    {
        Client client;
        chart::ChartWorkspace& workspace = client.openChart(m_service.baseUrl());
        indicators::ChartSettingsStore& store = *client.stores->chartSettings();
        // Waits until the work left from loading has finished, so that the pending work checked
        // below is the edit's own.
        QTRY_VERIFY_WITH_TIMEOUT(!store.hasPendingWork(), 15000);
        indicators::ChartSettings edited = workspace.driver().settings();
        // Flips boldLines, so the edit always differs from what is stored.
        edited.boldLines = !edited.boldLines;
        emit workspace.panel()->settingsChanged(edited);
        QVERIFY(store.hasPendingWork());
        // No save timer runs here: only the window going out of sight sends the change.
        emit qApp->applicationStateChanged(Qt::ApplicationHidden);
        // The change has been sent once no work is pending, and the stored 15m settings then hold
        // the new value.
        QTRY_VERIFY_WITH_TIMEOUT(!store.hasPendingWork(), 15000);
        QCOMPARE(store.get(market::TimeFrame::M15).boldLines, edited.boldLines);
    }

    void instrumentFromTheAddressOrTheLastChoice_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected"); // empty: the list's first
        // Each row starts with a stored last choice of SOLUSDT and a stored time frame that cannot
        // be read.
        QTest::newRow("no address: the last choice") << QStringLiteral("/chart") << QStringLiteral("BINANCE:SOLUSDT");
        QTest::newRow("known address") << QStringLiteral("/chart?i=BINANCE%3AETHUSDT")
                                       << QStringLiteral("BINANCE:ETHUSDT");
        // An instrument that is not in the list falls back to the first one in the list.
        QTest::newRow("unknown address: the first of the list") << QStringLiteral("/chart?i=NOPE:XYZ") << QString();
    }

    void instrumentFromTheAddressOrTheLastChoice()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        Client client;
        client.store.setJson(chart::kStoredInstrumentKey, QStringLiteral("BINANCE:SOLUSDT"));
        // The unreadable stored time frame has to fall back to 15m in every row.
        client.store.setJson(chart::kStoredTimeFrameKey, QStringLiteral("bogus"));
        client.start(m_service.baseUrl(), address);
        QTRY_VERIFY_WITH_TIMEOUT(client.page() != nullptr && client.page()->instrument().has_value(), 15000);
        if (expected.isEmpty()) {
            // The expected value is resolved from the page's own list, whose first entry must not
            // be the stored choice.
            expected = client.page()->instruments().front().canonical;
            QVERIFY(expected != QStringLiteral("BINANCE:SOLUSDT")); // else the row proves nothing
        }
        QCOMPARE(client.page()->instrument().value_or(QString()), expected);
        QCOMPARE(client.page()->timeFrame(), market::TimeFrame::M15);
    }
};

QTEST_MAIN(ChartIntegrationTest)
#include "tst_integration_chart.moc"
