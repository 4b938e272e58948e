// The signed-in frame with the chart page against the substitute service: the development
// sign-in, the instrument and time frame from the address, candles on the canvas, and the
// choice remembered for the next start.

#include "tests/support/DevServiceProcess.h"
#include "ui/chart/ChartPage.h"
#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/core/NetworkStatus.h"
#include "ui/drawing/canvas/ChartCanvas.h"
#include "ui/drawing/canvas/ChartModel.h"
#include "ui/frame/AppFrame.h"
#include "ui/frame/Router.h"
#include "ui/net/QtHttpTransport.h"

#include <QApplication>
#include <QTest>

using namespace talvo;

class ChartIntegrationTest final : public QObject {
    Q_OBJECT

private:
    testing::DevServiceProcess m_service;

    struct Client {
        core::ManualTimers timers;
        core::MemoryLocalStore store;
        core::ManualNetworkStatus network;
        std::unique_ptr<net::QtHttpTransport> transport;
        std::unique_ptr<frame::AppFrame> frame;

        void start(const QString& baseUrl, const QString& location)
        {
            transport = std::make_unique<net::QtHttpTransport>(baseUrl);
            frame = std::make_unique<frame::AppFrame>(frame::AppFrameConfig{
                timers, store, network, *transport, net::BuildKind::Desktop, {}, baseUrl, "trader@talvo.dev"});
            frame->addPage(QStringLiteral("chart"),
                           [](frame::FrameServices& services, const frame::RouteMatch&, const frame::Location& at) {
                               return new chart::ChartPage(services, at);
                           });
            frame->resize(1280, 800);
            frame->show();
            frame->start(location);
        }
        chart::ChartPage* page() const { return qobject_cast<chart::ChartPage*>(frame->currentPage()); }
        int candles() const
        {
            const auto* p = page();
            if (!p)
                return 0;
            const auto series = p->canvas()->model().seriesOfPane(0);
            return series.empty() ? 0 : series.front()->size();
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
        QCOMPARE(client.page()->instrument().value_or(QString()), QStringLiteral("BINANCE:ETHUSDT"));
        QCOMPARE(client.page()->timeFrame(), market::TimeFrame::M5);
        QCOMPARE(client.store.json(chart::kStoredInstrumentKey).toString(), QStringLiteral("BINANCE:ETHUSDT"));
        QCOMPARE(client.store.json(chart::kStoredTimeFrameKey).toString(), QStringLiteral("5m"));

        // Another time frame through the address keeps the page and reloads the candles.
        client.frame->services().router.navigate(QStringLiteral("/chart?i=BINANCE%3AETHUSDT&tf=1h"));
        QCOMPARE(client.page()->timeFrame(), market::TimeFrame::H1);
        QTRY_VERIFY_WITH_TIMEOUT(client.candles() > 100, 15000);
    }

    void lastChoiceWithoutAnAddress()
    {
        Client client;
        client.store.setJson(chart::kStoredInstrumentKey, QStringLiteral("BINANCE:SOLUSDT"));
        client.store.setJson(chart::kStoredTimeFrameKey, QStringLiteral("bogus"));
        client.start(m_service.baseUrl(), QStringLiteral("/chart?i=NOPE:XYZ"));
        QTRY_VERIFY_WITH_TIMEOUT(client.page() != nullptr && client.page()->instrument().has_value(), 15000);
        QCOMPARE(client.page()->instrument().value_or(QString()), QStringLiteral("BINANCE:SOLUSDT"));
        QCOMPARE(client.page()->timeFrame(), market::TimeFrame::M1);
    }
};

QTEST_MAIN(ChartIntegrationTest)
#include "tst_integration_chart.moc"
