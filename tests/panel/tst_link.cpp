// The panel over a real chart settings store: edits reach the store and are saved after its
// delay, separate settings appear and go, and a failed reset is reported.

#include "PanelFixture.h"
#include "tests/net/PipelineFixture.h"
#include "ui/chart/panel/IndicatorRow.h"
#include "ui/chart/panel/PanelSettingsLink.h"
#include "ui/indicators/ChartSettingsStore.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace talvo;
using namespace talvo::panel;

namespace {

// Tests PanelSettingsLink joining the panel in PanelFixture to a ChartSettingsStore that runs over
// the pipeline fixture's client, manual timers, store and recording transport. The constructor
// targets the link at M15 and BINANCE:BTCUSDT. Each test then drives the panel by clicking rows or
// emitting its signals and checks the settings store, the panel model and the requests the
// transport recorded. Saves only appear after the timers are advanced by the store's delay, and a
// reset that gets an error answer must raise resetFailed.
struct LinkFixture : talvo::testing::PipelineFixture {
    paneltest::PanelFixture view;
    // Uses the pipeline's client, timers and store, so saves go through the recording transport
    // and wait on the manual timers. It must stay declared after view and before link, because
    // members are built in declaration order and link keeps both by reference.
    indicators::ChartSettingsStore settings{client, timers, store, QStringLiteral("7")};
    PanelSettingsLink link{*view.panel, settings};

    LinkFixture() { link.setTarget(market::TimeFrame::M15, QStringLiteral("BINANCE:BTCUSDT")); }

    // The body of the last PUT sent to the service, if any.
    QJsonObject lastPut() const
    {
        // Scans from the newest request backwards so the latest PUT wins. The empty object
        // returned when none was sent is how the test shows no save has happened yet.
        for (int i = transport.sentCount() - 1; i >= 0; --i) {
            if (transport.request(i).method == "PUT")
                return QJsonDocument::fromJson(transport.request(i).body).object();
        }
        return {};
    }
};

} // namespace

class LinkTest final : public QObject {
    Q_OBJECT

private slots:
    void editsAreSavedAfterTheStoreDelay()
    {
        LinkFixture f;
        f.view.panel->findChild<IndicatorRowButton*>("row:FREQ-15min")->click();
        QVERIFY(f.settings.get(market::TimeFrame::M15).shown.value("FREQ-15min"));
        QVERIFY(f.view.panel->visibleCodes().contains("FREQ-15min"));
        QVERIFY(f.view.panel->model().settingsState.timeFrameHasOwn);
        QVERIFY(f.lastPut().isEmpty());
        f.timers.advance(indicators::ChartSettingsStore::kSaveDelayMs);
        const QJsonObject put = f.lastPut();
        QCOMPARE(put.value("settings").toObject().value("shown").toObject().value("FREQ-15min").toBool(), true);
    }

    void separateSettingsComeAndGo()
    {
        LinkFixture f;
        emit f.view.panel->separateRequested(true);
        QVERIFY(f.view.panel->model().settingsState.instrumentHasOwn);
        f.view.panel->findChild<IndicatorRowButton*>("row:DEMA-1a")->click();
        // The default of true makes this check pass only when an explicit false is stored under
        // the instrument.
        QVERIFY(!f.settings.get(market::TimeFrame::M15, "BINANCE:BTCUSDT").shown.value("DEMA-1a", true));
        QVERIFY(f.settings.get(market::TimeFrame::M15).shown.isEmpty()); // the general row is untouched

        QSignalSpy failed(&f.link, &PanelSettingsLink::resetFailed);
        emit f.view.panel->backToGeneralRequested();
        QCOMPARE(f.transport.sent().back()->request.method, QByteArray("DELETE"));
        f.transport.answerJson(QJsonObject{{"error", QJsonObject{{"code", "internal"}, {"message", "boom"}}}}, 500);
        QCOMPARE(failed.size(), 1);
    }
};

int runLinkTest(int argc, char** argv)
{
    LinkTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_link.moc"
