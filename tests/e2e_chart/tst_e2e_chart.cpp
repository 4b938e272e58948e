// The chart page end to end against the substitute service: signing in through the mailbox and
// the authenticator to a drawn chart and a time-frame switch, the page's screens under the
// service's injected faults (refused, empty, rate-limited and failing market data) and their
// recovery, and the choice of instrument and time frame from the address and the stored values.

#include "tests/e2e_chart/ChartClient.h"
#include "tests/support/DevServiceProcess.h"
#include "tests/support/MailboxSignIn.h"
#include "ui/chart/ChartPage.h"
#include "ui/chart/ChartWorkspace.h"
#include "ui/chart/panel/ChartPrefs.h"
#include "ui/chart/panel/IndicatorPanel.h"
#include "ui/frame/AppFrame.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/Router.h"
#include "ui/widgets/ErrorBox.h"
#include "ui/widgets/SegmentedControl.h"

#include <QComboBox>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace talvo;
using testing::ChartScreen;
using testing::PageScreen;

// Lets PageScreen be a column of the data tables.
Q_DECLARE_METATYPE(PageScreen)

class E2eChartTest final : public QObject {
    Q_OBJECT

private:
    // One service process for the whole test class, started in initTestCase.
    testing::DevServiceProcess m_service;
    QString m_traderToken;

    // Sends one development request (faults) and waits for its answer.
    bool devCall(const QByteArray& method, const QJsonObject& body = {})
    {
        // A network manager of its own, apart from the clients under test.
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(m_service.baseUrl() + QStringLiteral("/dev/faults")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        const std::unique_ptr<QNetworkReply> reply(
            network.sendCustomRequest(request, method, QJsonDocument(body).toJson()));
        // The loop ends when the reply finishes or after 10 s, whichever comes first; exec is
        // skipped when the reply has already finished.
        QEventLoop loop;
        connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit); // a bound, not a wait
        if (!reply->isFinished())
            loop.exec();
        // True only for a finished reply without an error; a reply cut off by the 10 s bound gives
        // false.
        return reply->isFinished() && reply->error() == QNetworkReply::NoError;
    }
    // POST adds a fault to the service, and cleanup sends DELETE after every test so that a fault
    // from one test does not carry into the next.
    bool inject(const QJsonObject& fault) { return devCall("POST", fault); }

    // Presses a time frame on the visible time-frame control of the top bar.
    static bool pickTimeFrame(QWidget& topBar, const QString& tf)
    {
        // Segmented controls are tried first: the first visible one with a visible button for `tf`
        // is pressed and must then report `tf` as pressed.
        for (auto* segments : topBar.findChildren<widgets::SegmentedControl*>()) {
            QPushButton* button = segments->button(tf);
            if (segments->isVisible() && button && button->isVisible()) {
                button->click();
                return segments->pressedValue() == tf;
            }
        }
        // Otherwise a visible drop-down listing `tf` is used. setCurrentIndex does not emit
        // activated, which Qt sends only on a user's choice, so it is emitted here by hand.
        for (auto* box : topBar.findChildren<QComboBox*>()) {
            const int index = box->findText(tf);
            if (box->isVisible() && index >= 0) {
                box->setCurrentIndex(index);
                emit box->activated(index);
                return true;
            }
        }
        return false;
    }

    static bool drawnWithData(const testing::PaintedFrame& frame)
    {
        // More than 100 candles and at least one indicator series with records.
        return frame.candles > 100 && frame.indicatorSeries > 0;
    }

private slots:
    void initTestCase()
    {
        // Most tests start signed in with the trader's token.
        QVERIFY(m_service.start());
        m_traderToken = m_service.sessionToken(QStringLiteral("trader@talvo.dev"));
        QVERIFY(!m_traderToken.isEmpty());
    }

    // Runs after every test function and row, and fails if the faults cannot be cleared.
    void cleanup() { QVERIFY(devCall("DELETE")); }

    void signInDrawSwitchTimeFrame()
    {
        testing::ChartClient client;
        // No token: started signed out.
        client.start(m_service.baseUrl(), QStringLiteral("/chart"));
        QVERIFY(client.waitFor([&] { return client.frame().currentPage() != nullptr; }));
        // A current page exists, but it is not the chart page, so page() is null.
        QVERIFY(!client.page()); // signed out: the sign-in screen first

        testing::MailboxSignIn signIn(client.frame(), client.timers);
        QVERIFY2(signIn.signIn(QStringLiteral("trader@talvo.dev")), qPrintable(signIn.problem()));
        frame::Router& router = client.frame().services().router;
        // Sign-in may land on another page; navigating to /chart brings the chart page up either
        // way.
        if (!client.page())
            router.navigate(QStringLiteral("/chart"));
        QVERIFY(client.waitFor([&] { return client.page() != nullptr; }));

        // The first frame drawn with candles and indicators, on the default time frame.
        QVERIFY(client.waitForFrame(drawnWithData));
        // The default time frame M15 means candles 900 s apart.
        QCOMPARE(client.page()->timeFrame(), market::TimeFrame::M15);
        QCOMPARE(client.lastFrame().candleStepSec, 15 * 60);
        QCOMPARE(client.screen(), PageScreen::Workspace);

        // The time-frame control of the top bar (the segments, or the drop-down on a narrow bar): the
        // address follows and the new candles are drawn.
        QVERIFY(pickTimeFrame(*client.page()->topBarContent(), QStringLiteral("1h")));
        // The click changes the page's time frame and the address's tf at once; the new candles
        // arrive later, in a later frame.
        QCOMPARE(client.page()->timeFrame(), market::TimeFrame::H1);
        QCOMPARE(router.current().queryValue(QStringLiteral("tf")), QStringLiteral("1h"));
        // waitForFrame looks only past the frame it accepted before, so this waits for a new frame
        // drawn with hourly candles.
        QVERIFY(client.waitForFrame(
            [](const testing::PaintedFrame& frame) { return drawnWithData(frame) && frame.candleStepSec == 3600; }));

        client.timers.advance(1000); // the chart's layout report, the fitting and the legend
        // The shot's path is printed so the image can be found after the run.
        const QString shot = client.shoot(QStringLiteral("e2e-chart-1h.png"));
        QVERIFY(!shot.isEmpty());
        qInfo("screenshot: %s", qPrintable(shot));
    }

    // Refusals and an empty list: the page's own screens instead of the workspace.
    void screensOfTheInstrumentList_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<PageScreen>("screen");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const QString locked = QStringLiteral("The chart is not in your plan");
        const QString lockedText =
            QStringLiteral("Choose a plan to see the candles, TALVO indicators and predictions.");
        // A 403 on /instruments for a user with a plan adds the plan line to the locked text, and
        // the free user is locked with no fault at all. An empty array gives the no-instruments
        // card, and a body that is not a list gives the list error, whose text is not checked.
        QTest::newRow("refused, with a plan")
            << "trader@talvo.dev"
            << QJsonObject{{"path", "/instruments"}, {"status", 403}, {"error", QJsonObject{{"code", "forbidden"}}}}
            << PageScreen::Locked << locked << lockedText + QStringLiteral(" Your plan: Pro.");
        QTest::newRow("refused by the plan, without a plan")
            << "free@talvo.dev" << QJsonObject{} << PageScreen::Locked << locked << lockedText;
        QTest::newRow("empty list") << "trader@talvo.dev"
                                    << QJsonObject{{"path", "/instruments"}, {"status", 200}, {"body", "[]"}}
                                    << PageScreen::NoInstruments << QStringLiteral("No instruments yet")
                                    << QStringLiteral("Instruments appear here once an administrator adds them.");
        QTest::newRow("unreadable list") << "trader@talvo.dev"
                                         << QJsonObject{{"path", "/instruments"},
                                                        {"status", 200},
                                                        {"body", "{\"x\":1}"}}
                                         << PageScreen::ListError << QStringLiteral("Something went wrong")
                                         << QString();
    }
    void screensOfTheInstrumentList()
    {
        QFETCH(QString, email);
        QFETCH(QJsonObject, fault);
        QFETCH(PageScreen, screen);
        QFETCH(QString, title);
        QFETCH(QString, text);
        // An empty fault injects nothing.
        if (!fault.isEmpty())
            QVERIFY(inject(fault));
        testing::ChartClient client;
        client.start(m_service.baseUrl(), QStringLiteral("/chart"), m_service.sessionToken(email));
        QVERIFY(client.waitFor([&] { return client.screen() == screen; }));
        QCOMPARE(client.visibleTitle(), title);
        if (!text.isEmpty())
            QCOMPARE(client.visibleText(), text);
        // The top bar stays visible on every one of these screens.
        QVERIFY(client.page()->topBarContent() && client.page()->topBarContent()->isVisible());
        // On the locked screen, the Compare plans button must lead to /pricing.
        if (screen == PageScreen::Locked) {
            const QList<QPushButton*> buttons = client.page()->findChildren<QPushButton*>();
            const auto found = std::find_if(buttons.cbegin(), buttons.cend(), [](QPushButton* button) {
                return button->isVisible() && button->text() == QStringLiteral("Compare plans");
            });
            QVERIFY(found != buttons.cend());
            (*found)->click();
            QCOMPARE(client.frame().services().router.current().path, QStringLiteral("/pricing"));
        }
    }

    // A list failure offers "Try again", which loads the list again.
    void listFailureThenTryAgain()
    {
        QVERIFY(inject({{"path", "/instruments"}, {"status", 503}, {"error", QJsonObject{{"code", "unavailable"}}}}));
        testing::ChartClient client;
        client.start(m_service.baseUrl(), QStringLiteral("/chart"), m_traderToken);
        QVERIFY(client.waitFor([&] { return client.screen() == PageScreen::ListError; }));
        // A 503 is not shown as a rate-limit pause.
        QVERIFY(!client.visibleError()->isRateLimitStatus());
        // Pressing Try again must bring the workspace and a frame drawn with data.
        QVERIFY(client.pressTryAgain());
        QVERIFY(client.waitForFrame(drawnWithData));
        QCOMPARE(client.screen(), PageScreen::Workspace);
    }

    // A 429 on the list shows the pause; when the pause ends the list loads again by itself.
    void rateLimitedListResumes()
    {
        // A 429 on /instruments that asks the client to wait 3 s.
        QVERIFY(inject({{"path", "/instruments"},
                        {"status", 429},
                        {"headers", QJsonObject{{"Retry-After", "3"}}},
                        {"error", QJsonObject{{"code", "rate_limited"}, {"message", "too many requests"}}}}));
        testing::ChartClient client;
        client.start(m_service.baseUrl(), QStringLiteral("/chart"), m_traderToken);
        QVERIFY(client.waitFor([&] { return client.screen() == PageScreen::ListError; }));
        QVERIFY(client.visibleError()->isRateLimitStatus());
        QCOMPARE(client.visibleTitle(), QStringLiteral("Too many requests"));
        QVERIFY(!client.pressTryAgain()); // the pause offers no retry: the list comes back by itself
        // 3100 ms on the manual timers is just past the three-second pause, so the list reloads
        // without a press.
        client.timers.advance(3100);
        // A 5 s bound here, shorter than the default 15 s.
        QVERIFY(client.waitFor([&] { return client.screen() == PageScreen::Workspace; }, 5000));
        QVERIFY(client.waitForFrame(drawnWithData));
    }

    // Failing market data: the error box over the chart area, then the chart once the data comes.
    void marketFailureThenBack_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<bool>("tryAgain");
        // Two faults on /candles, a 503 and a 500, each run once with the Try again button and
        // once with the loader's own retry.
        const QJsonObject unavailable{
            {"path", "/candles"},
            {"count", 100},
            {"status", 503},
            {"error", QJsonObject{{"code", "unavailable"}, {"message", "service unavailable"}}}};
        const QJsonObject outage{{"path", "/candles"},
                                 {"count", 100},
                                 {"status", 500},
                                 {"error", QJsonObject{{"code", "internal"}, {"message", "market unavailable"}}}};
        QTest::newRow("503, try again") << unavailable << true;
        QTest::newRow("503, the loader's retry") << unavailable << false;
        QTest::newRow("market unavailable, try again") << outage << true;
        QTest::newRow("market unavailable, the loader's retry") << outage << false;
    }
    void marketFailureThenBack()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(bool, tryAgain);
        QVERIFY(inject(fault));
        testing::ChartClient client;
        // The address asks for ETHUSDT on 5m, so the recovered chart must show candles 300 s
        // apart.
        client.start(m_service.baseUrl(), QStringLiteral("/chart?i=BINANCE%3AETHUSDT&tf=5m"), m_traderToken);
        QVERIFY(client.waitFor([&] { return client.chartScreen() == ChartScreen::Error; }));
        QCOMPARE(client.screen(), PageScreen::Workspace);
        QVERIFY(!client.visibleTitle().isEmpty());
        // No chart frame is painted while market data fails.
        QCOMPARE(client.framesPainted(), 0);

        // Faults are removed before the retry so the next request can succeed.
        QVERIFY(devCall("DELETE"));
        if (tryAgain)
            QVERIFY(client.pressTryAgain());
        else
            client.timers.advance(1000); // the loader's first retry
        QVERIFY(client.waitForFrame(drawnWithData));
        QCOMPARE(client.chartScreen(), ChartScreen::Chart);
        QCOMPARE(client.lastFrame().candleStepSec, 5 * 60);
    }

    // The address beats the stored choice; a time frame that is not one of the eight gives the
    // stored one, else 15m; stored values that cannot be read give the defaults.
    void choiceOfInstrumentAndTimeFrame_data()
    {
        QTest::addColumn<QString>("storedInstrument"); // stored text; empty: none
        QTest::addColumn<QString>("storedTf");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("instrument");
        QTest::addColumn<QString>("tf");
        // Stored values are JSON text, so a stored string is quoted. The address's i and tf win
        // over the stored values when they are accepted.
        QTest::newRow("address over the stored choice") << R"("BINANCE:SOLUSDT")"
                                                        << R"("1h")"
                                                        << "/chart?i=BINANCE%3AETHUSDT&tf=5m"
                                                        << "BINANCE:ETHUSDT"
                                                        << "5m";
        // 2h is not accepted from the address, so the stored 1h is used while the address's
        // instrument still wins.
        QTest::newRow("2h in the address, the stored time frame") << R"("BINANCE:SOLUSDT")"
                                                                  << R"("1h")"
                                                                  << "/chart?i=BINANCE%3AETHUSDT&tf=2h"
                                                                  << "BINANCE:ETHUSDT"
                                                                  << "1h";
        // Empty columns store nothing, so the defaults BTCUSDT and 15m apply.
        QTest::newRow("2h in the address, nothing stored") << ""
                                                           << ""
                                                           << "/chart?tf=2h"
                                                           << "BINANCE:BTCUSDT"
                                                           << "15m";
        // Text that is not JSON, including the unquoted 4h, cannot be read and gives the defaults.
        QTest::newRow("unreadable stored values") << "{oops"
                                                  << "4h"
                                                  << "/chart"
                                                  << "BINANCE:BTCUSDT"
                                                  << "15m";
        // An array and an object can be read but are not strings, so both give the defaults.
        QTest::newRow("stored values of other types") << R"(["BINANCE:ETHUSDT"])"
                                                      << R"({"tf":"1h"})"
                                                      << "/chart"
                                                      << "BINANCE:BTCUSDT"
                                                      << "15m";
        // An unknown stored instrument falls back to BTCUSDT, while the stored 1d is kept.
        QTest::newRow("unknown instrument, stored time frame") << R"("NOPE:XYZ")"
                                                               << R"("1d")"
                                                               << "/chart"
                                                               << "BINANCE:BTCUSDT"
                                                               << "1d";
    }
    void choiceOfInstrumentAndTimeFrame()
    {
        QFETCH(QString, storedInstrument);
        QFETCH(QString, storedTf);
        QFETCH(QString, location);
        QFETCH(QString, instrument);
        QFETCH(QString, tf);
        testing::ChartClient client;
        // Stored before start so the page finds them when it opens.
        if (!storedInstrument.isEmpty())
            client.store.setText(chart::kStoredInstrumentKey, storedInstrument);
        if (!storedTf.isEmpty())
            client.store.setText(chart::kStoredTimeFrameKey, storedTf);
        client.start(m_service.baseUrl(), location, m_traderToken);
        // Waits until the page has settled on an instrument.
        QVERIFY(client.waitFor([&] { return client.page() && client.page()->instrument().has_value(); }));
        QCOMPARE(client.page()->instrument().value_or(QString()), instrument);
        QCOMPARE(market::timeFrameText(client.page()->timeFrame()), tf);
        // The choice is what the chart shows and what the next start finds.
        const qint64 stepSec = market::periodMs(client.page()->timeFrame()) / 1000;
        QVERIFY(client.waitForFrame(
            [&](const testing::PaintedFrame& frame) { return frame.candles > 0 && frame.candleStepSec == stepSec; }));
        // The page writes its choice back as JSON strings, replacing the unusable stored values.
        QCOMPARE(client.store.json(chart::kStoredInstrumentKey).toString(), instrument);
        QCOMPARE(client.store.json(chart::kStoredTimeFrameKey).toString(), tf);
    }

    // Stored page preferences that cannot be used give the defaults, the panel's by the window width.
    void storedPreferencesFallBack_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("widthPx");
        QTest::addColumn<bool>("panelShown");
        // With defaults, 1280 px shows the panel and 1200 px hides it; every row stores something
        // unusable.
        QTest::newRow("unreadable, wide window") << "{oops" << 1280 << true;
        QTest::newRow("unreadable, narrow window") << "{oops" << 1200 << false;
        QTest::newRow("not an object") << R"([true])" << 1280 << true;
        // An object whose members are not accepted still gives the whole default, not a partial
        // one.
        QTest::newRow("members not accepted")
            << R"({"open":["trend"],"panel":"yes","speed":3,"thenNow":7.5})" << 1200 << false;
    }
    void storedPreferencesFallBack()
    {
        QFETCH(QString, stored);
        QFETCH(int, widthPx);
        QFETCH(bool, panelShown);
        testing::ChartClient client;
        client.store.setText(panel::kChartPrefsKey, stored);
        client.start(m_service.baseUrl(), QStringLiteral("/chart"), m_traderToken, widthPx);
        QVERIFY(client.waitFor([&] { return client.screen() == PageScreen::Workspace; }));
        const panel::ChartPrefsStore& prefs = client.page()->workspace()->prefs();
        // The stored value is replaced wholesale by the defaults for this width.
        QCOMPARE(prefs.prefs(), panel::defaultChartPrefs(widthPx));
        QCOMPARE(client.page()->workspace()->panel()->isVisible(), panelShown);
        // The defaults open the trend, chan and freq sections.
        QVERIFY(prefs.isOpen(QStringLiteral("trend")) && prefs.isOpen(QStringLiteral("chan")) &&
                prefs.isOpen(QStringLiteral("freq")));
    }
};

// QTEST_MAIN supplies main, creating the application object and running this class.
QTEST_MAIN(E2eChartTest)
#include "tst_e2e_chart.moc"
