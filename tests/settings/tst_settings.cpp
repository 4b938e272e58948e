// Chart settings: normalisation, default visibility, and the store's saving, conflicts, cache
// and rate-limit waits over a scripted service with manual time.

#include "tests/net/PipelineFixture.h"
#include "ui/indicators/ChartSettings.h"
#include "ui/indicators/ChartSettingsStore.h"
#include "ui/indicators/SettingsSummary.h"
#include "ui/indicators/UserStores.h"
#include "ui/market/Instrument.h"
#include "ui/net/Session.h"
#include "ui/net/TokenRenewal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace talvo;
using namespace talvo::indicators;
using market::TimeFrame;

namespace {

// A row as the service sends it: timeframe text, settings, version and an update time. An empty
// instrument is written as JSON null.
QJsonObject storedRow(const QString& tf, const QJsonObject& settings, int version, const QString& instrument = {})
{
    QJsonObject row{{"tf", tf}, {"settings", settings}, {"version", version}, {"updated_at", 1765584000000.0}};
    row.insert("instrument", instrument.isEmpty() ? QJsonValue::Null : QJsonValue(instrument));
    return row;
}

// Parses a sent request's body, so the checks can read the version and settings it carried.
QJsonObject bodyOf(const net::HttpRequest& request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// The pipeline fixture provides the client, manual timers, local store and scripted transport; the
// settings store uses them with the user id "7".
struct StoreFixture : testing::PipelineFixture {
    std::unique_ptr<ChartSettingsStore> settings =
        std::make_unique<ChartSettingsStore>(client, timers, store, QStringLiteral("7"));
    // Returns a copy with only fan changed, so each update's function depends on nothing but the
    // settings it is given.
    static ChartSettings showFan(const ChartSettings& s, int fan)
    {
        ChartSettings next = s;
        next.fan = fan;
        return next;
    }
};

} // namespace

class SettingsTest final : public QObject {
    Q_OBJECT

private slots:
    // Each row gives raw JSON, one field, and the value that field has after normalising and
    // writing back.
    void normalisation_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QJsonValue>("expected");
        // A value that is not an object yields the defaults, in which fan is 5.
        QTest::newRow("not an object") << QByteArray("[1]") << "fan" << QJsonValue(5);
        // Opacity lands on the rows' values: 0.33 becomes 0.35, 0.1 is raised to 0.2, and both
        // text and 7 give 1.
        QTest::newRow("opacity 0.33") << QByteArray(R"({"heatOpacity":0.33})") << "heatOpacity" << QJsonValue(0.35);
        QTest::newRow("opacity 0.1") << QByteArray(R"({"heatOpacity":0.1})") << "heatOpacity" << QJsonValue(0.2);
        QTest::newRow("opacity text") << QByteArray(R"({"heatOpacity":"x"})") << "heatOpacity" << QJsonValue(1);
        QTest::newRow("opacity 7") << QByteArray(R"({"heatOpacity":7})") << "heatOpacity" << QJsonValue(1);
        // A threshold of 0.9 is kept, but 0.95 falls back to 0.1.
        QTest::newRow("threshold too high")
            << QByteArray(R"({"heatThreshold":0.95})") << "heatThreshold" << QJsonValue(0.1);
        QTest::newRow("threshold ok") << QByteArray(R"({"heatThreshold":0.9})") << "heatThreshold" << QJsonValue(0.9);
        // Fan keeps 0, but 2.5 and 6 both give 5.
        QTest::newRow("fan fraction") << QByteArray(R"({"fan":2.5})") << "fan" << QJsonValue(5);
        QTest::newRow("fan zero") << QByteArray(R"({"fan":0})") << "fan" << QJsonValue(0);
        QTest::newRow("fan six") << QByteArray(R"({"fan":6})") << "fan" << QJsonValue(5);
        // Only the number 25 is kept for the band; the text "25" and the number 30 both give
        // "auto".
        QTest::newRow("band 25") << QByteArray(R"({"futureBand":25})") << "futureBand" << QJsonValue(25);
        QTest::newRow("band text 25") << QByteArray(R"({"futureBand":"25"})") << "futureBand" << QJsonValue("auto");
        QTest::newRow("band 30") << QByteArray(R"({"futureBand":30})") << "futureBand" << QJsonValue("auto");
        QTest::newRow("layout") << QByteArray(R"({"oscLayout":"separate"})") << "oscLayout" << QJsonValue("separate");
        QTest::newRow("bad layout") << QByteArray(R"({"oscLayout":"grid"})") << "oscLayout" << QJsonValue("type");
        // The number 0 is not read as false: focus comes out true.
        QTest::newRow("boolean as number") << QByteArray(R"({"focus":0})") << "focus" << QJsonValue(true);
        QTest::newRow("boolean") << QByteArray(R"({"boldLines":true})") << "boldLines" << QJsonValue(true);
        // Only strings stay in the collapsed list, and a value that is not a list gives an empty
        // one.
        QTest::newRow("collapsed keeps texts")
            << QByteArray(R"({"oscCollapsed":["a",1,null,"b"]})") << "oscCollapsed" << QJsonValue(QJsonArray{"a", "b"});
        QTest::newRow("collapsed not a list")
            << QByteArray(R"({"oscCollapsed":"a"})") << "oscCollapsed" << QJsonValue(QJsonArray{});
        // In shown, only true and false entries stay; "yes" is dropped.
        QTest::newRow("shown keeps booleans") << QByteArray(R"({"shown":{"A-1":true,"B-2":"yes","C-3":false}})")
                                              << "shown" << QJsonValue(QJsonObject{{"A-1", true}, {"C-3", false}});
    }

    void normalisation()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, field);
        QFETCH(QJsonValue, expected);
        const QJsonDocument document = QJsonDocument::fromJson(json);
        // A top-level array is passed on as an array value, so the "not an object" row reaches
        // normalizeChartSettings as one.
        const QJsonValue value = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        QCOMPARE(chartSettingsToJson(normalizeChartSettings(value)).value(field), expected);
    }

    // Each row lists, in kTimeFrames order, the frames on which the code is visible by default. An
    // empty list means none; the rows for a code outside the table and for a code with no number
    // show it on every frame.
    void defaultVisibility_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("visibleOn");
        QTest::newRow("FREQ never") << "FREQ-15min"
                                    << "";
        QTest::newRow("DEMA-4a") << "DEMA-4a"
                                 << "1h 4h 12h 1d";
        QTest::newRow("MFRACTAL-2") << "MFRACTAL-2"
                                    << "1m 5m 15m 30m 1h 4h";
        QTest::newRow("NWE-60min") << "NWE-60min"
                                   << "5m 15m 30m 1h 4h 12h 1d";
        QTest::newRow("NWE-1440min not in table") << "NWE-1440min"
                                                  << "1m 5m 15m 30m 1h 4h 12h 1d";
        QTest::newRow("FCHAN-1440min") << "FCHAN-1440min"
                                       << "15m 30m 1h 4h 12h 1d";
        QTest::newRow("ATR14-5min") << "ATR14-5min"
                                    << "1m 5m 15m 30m";
        QTest::newRow("HULL-240min") << "HULL-240min"
                                     << "5m 15m 30m 1h 4h 12h";
        QTest::newRow("no number") << "ZIVIZ-x"
                                   << "1m 5m 15m 30m 1h 4h 12h 1d";
    }

    void defaultVisibility()
    {
        QFETCH(QString, code);
        QFETCH(QString, visibleOn);
        QStringList on;
        for (TimeFrame tf : market::kTimeFrames) {
            if (defaultVisible(code, tf))
                on << market::timeFrameText(tf);
        }
        QCOMPARE(on.join(u' '), visibleOn);
    }

    // shown keeps only values that differ from the default. DEMA-1a, visible by default on M1,
    // leaves no entry when switched on, while FREQ-15min is stored as true. Switching FREQ off
    // again removes its entry.
    void shownHoldsOnlyDepartures()
    {
        ChartSettings settings = withVisibility({}, {"DEMA-1a", "FREQ-15min"}, true, TimeFrame::M1);
        QCOMPARE(settings.shown, (QMap<QString, bool>{{"FREQ-15min", true}}));
        settings = withVisibility(settings, {"FREQ-15min"}, false, TimeFrame::M1);
        QVERIFY(settings.shown.isEmpty());
        // Switching off a code that is visible by default does hide it.
        QVERIFY(!isVisible(withVisibility({}, {"DEMA-1a"}, false, TimeFrame::M1), "DEMA-1a", TimeFrame::M1));
    }

    void manyChangesOneSave()
    {
        StoreFixture f;
        // Five changes 500 ms apart each restart the wait, so nothing is sent until the last
        // change has been quiet for 1,000 ms.
        for (int fan = 0; fan < 5; ++fan) {
            f.settings->update(TimeFrame::M5, {},
                               [fan](const ChartSettings& s) { return StoreFixture::showFan(s, fan); });
            f.timers.advance(500);
        }
        QCOMPARE(f.transport.sentCount(), 0);
        f.timers.advance(500);
        // One PUT then carries the last fan, 4, with version 0 because no row exists yet; the
        // store keeps the answer's version 1 and its update time.
        QCOMPARE(f.transport.sentCount(), 1);
        QCOMPARE(f.transport.request(0).method, QByteArray("PUT"));
        QCOMPARE(f.transport.pathOf(0), QStringLiteral("/me/chart-settings/5m"));
        QCOMPARE(bodyOf(f.transport.request(0)).value("version").toInt(), 0);
        QCOMPARE(bodyOf(f.transport.request(0)).value("settings").toObject().value("fan").toInt(), 4);
        f.transport.answerJson(storedRow("5m", chartSettingsToJson(f.settings->get(TimeFrame::M5)), 1));
        QCOMPARE(f.settings->version(TimeFrame::M5), 1);
        QVERIFY(f.settings->entry(TimeFrame::M5)->updatedAtMs.has_value());
    }

    void backToDefaultsDeletesTheRow()
    {
        StoreFixture f;
        // Once a row at version 3 exists, setting fan back to 5, the default, removes the local
        // entry at once. The change is saved as a DELETE naming version 3.
        f.settings->update(TimeFrame::H1, {}, [](const ChartSettings& s) { return StoreFixture::showFan(s, 2); });
        f.timers.advance(1000);
        f.transport.answerJson(storedRow("1h", chartSettingsToJson(f.settings->get(TimeFrame::H1)), 3));
        f.settings->update(TimeFrame::H1, {}, [](const ChartSettings& s) { return StoreFixture::showFan(s, 5); });
        QVERIFY(!f.settings->entry(TimeFrame::H1));
        f.timers.advance(1000);
        QCOMPARE(f.transport.request(1).method, QByteArray("DELETE"));
        QCOMPARE(f.transport.pathOf(1), QStringLiteral("/me/chart-settings/1h?version=3"));
    }

    void conflictAdoptsTheServicesRow()
    {
        StoreFixture f;
        f.settings->update(TimeFrame::M1, {}, [](const ChartSettings& s) { return StoreFixture::showFan(s, 1); });
        f.timers.advance(1000);
        QJsonObject theirs = chartSettingsToJson(ChartSettings{});
        theirs.insert("fan", 3);
        // A 409 version_conflict carries the service's current row. The store takes its fan 3 and
        // version 4 and raises the conflict flag.
        const QJsonObject error{{"code", "version_conflict"},
                                {"message", "stale"},
                                {"details", QJsonObject{{"current", storedRow("1m", theirs, 4)}}}};
        f.transport.answer(409, QJsonDocument(QJsonObject{{"error", error}}).toJson());
        QVERIFY(f.settings->conflicted());
        QCOMPARE(f.settings->get(TimeFrame::M1).fan, 3);
        QCOMPARE(f.settings->version(TimeFrame::M1), 4);
        // A local change clears the notice and saves with the adopted version.
        f.settings->update(TimeFrame::M1, {}, [](const ChartSettings& s) { return StoreFixture::showFan(s, 0); });
        QVERIFY(!f.settings->conflicted());
        f.timers.advance(1000);
        QCOMPARE(bodyOf(f.transport.request(1)).value("version").toInt(), 4);
    }

    void changeDuringAPutIsSentAfterIt()
    {
        StoreFixture f;
        // A change made while a PUT is in flight is held until that PUT is answered. It is then
        // sent with the answer's version 1 and fan 2.
        f.settings->update(TimeFrame::M15, {}, [](const ChartSettings& s) { return StoreFixture::showFan(s, 1); });
        f.timers.advance(1000);
        QCOMPARE(f.transport.sentCount(), 1);
        f.settings->update(TimeFrame::M15, {}, [](const ChartSettings& s) { return StoreFixture::showFan(s, 2); });
        f.timers.advance(1000);
        QCOMPARE(f.transport.sentCount(), 1); // waits for the PUT in flight
        QJsonObject first = chartSettingsToJson(ChartSettings{});
        first.insert("fan", 1);
        f.transport.answerJson(storedRow("15m", first, 1));
        QCOMPARE(f.transport.sentCount(), 2);
        QCOMPARE(bodyOf(f.transport.request(1)).value("version").toInt(), 1);
        QCOMPARE(bodyOf(f.transport.request(1)).value("settings").toObject().value("fan").toInt(), 2);
        QCOMPARE(f.settings->get(TimeFrame::M15).fan, 2); // the older answer did not overwrite it
    }

    void cacheDrawsBeforeTheService()
    {
        StoreFixture f;
        // The update writes the cache at once, before any save. A second store for user "7"
        // therefore reads fan 1, while a store for user "8" gets the default 5.
        f.settings->update(TimeFrame::D1, QString(),
                           [](const ChartSettings& s) { return StoreFixture::showFan(s, 1); });
        ChartSettingsStore second(f.client, f.timers, f.store, QStringLiteral("7"));
        QCOMPARE(second.get(TimeFrame::D1).fan, 1);
        ChartSettingsStore otherUser(f.client, f.timers, f.store, QStringLiteral("8"));
        QCOMPARE(otherUser.get(TimeFrame::D1).fan, 5);
    }

    void separateRowsAndLoad()
    {
        StoreFixture f;
        f.settings->update(TimeFrame::M1, {}, [](const ChartSettings& s) { return StoreFixture::showFan(s, 2); });
        // separate() gives ETHUSDT its own M1 row; another instrument still reads the general M1
        // row, fan 2.
        f.settings->separate(TimeFrame::M1, QStringLiteral("BINANCE:ETHUSDT"));
        f.settings->update(TimeFrame::M1, QStringLiteral("BINANCE:ETHUSDT"),
                           [](const ChartSettings& s) { return StoreFixture::showFan(s, 4); });
        QCOMPARE(f.settings->get(TimeFrame::M1, QStringLiteral("BINANCE:ETHUSDT")).fan, 4);
        QCOMPARE(f.settings->get(TimeFrame::M1, QStringLiteral("BINANCE:BTCUSDT")).fan, 2);
        QCOMPARE(f.settings->ownRows(TimeFrame::M1).size(), 1);
        // A load takes the service's rows except those with pending changes.
        f.settings->load();
        QJsonObject remote = chartSettingsToJson(ChartSettings{});
        remote.insert("fan", 0);
        // The 1m row has a pending local change and keeps fan 2; the 4h row is taken over with its
        // fan 0 and version 2.
        f.transport.answerJson(
            QJsonObject{{"items", QJsonArray{storedRow("1m", remote, 9), storedRow("4h", remote, 2),
                                             storedRow("2m", remote, 1), storedRow("1h", remote, 1, QString())}}});
        QCOMPARE(f.settings->get(TimeFrame::M1).fan, 2); // pending
        QCOMPARE(f.settings->get(TimeFrame::H4).fan, 0);
        QCOMPARE(f.settings->version(TimeFrame::H4), 2);
    }

    void saveFailureKeepsTheRowPending()
    {
        StoreFixture f;
        f.settings->update(TimeFrame::M30, {}, [](const ChartSettings& s) { return StoreFixture::showFan(s, 1); });
        f.timers.advance(1000);
        // A 500 marks the store failed but keeps the change. flush() sends it again, and a
        // successful answer clears the flag.
        f.transport.answer(500);
        QVERIFY(f.settings->failed());
        f.settings->flush();
        QCOMPARE(f.transport.sentCount(), 2);
        f.transport.answerJson(storedRow("30m", chartSettingsToJson(f.settings->get(TimeFrame::M30)), 1));
        QVERIFY(!f.settings->failed());
    }

    void rateLimitIsWaitedOut()
    {
        StoreFixture f;
        f.settings->update(TimeFrame::M5, {}, [](const ChartSettings& s) { return StoreFixture::showFan(s, 1); });
        f.timers.advance(1000);
        // A 429 with Retry-After 3 is not a failure: the same PUT goes again after 3,000 ms.
        f.transport.answer(429, {}, {{"Retry-After", "3"}});
        QVERIFY(!f.settings->failed());
        f.timers.advance(3000);
        QCOMPARE(f.transport.sentCount(), 2);
        QCOMPARE(f.transport.request(1).method, QByteArray("PUT"));
    }

    void disposedStoreDropsTheSaveThatWaitsForThePause()
    {
        StoreFixture f;
        f.settings->update(TimeFrame::M5, {}, [](const ChartSettings& s) { return StoreFixture::showFan(s, 1); });
        f.timers.advance(1000);
        f.transport.answer(429, {}, {{"Retry-After", "3"}});
        // Disposing during the pause drops the waiting save, so no second request goes out even
        // after 5,000 ms.
        f.settings->dispose();
        f.timers.advance(5000);
        QCOMPARE(f.transport.sentCount(), 1);
    }

    void disposedStoreLetsASaveUnderWayLand()
    {
        StoreFixture f;
        f.settings->update(TimeFrame::M5, {}, [](const ChartSettings& s) { return StoreFixture::showFan(s, 1); });
        // A request already sent stays pending after dispose, so the service still receives the
        // change.
        f.settings->sendNow();
        f.settings->dispose();
        QCOMPARE(f.transport.pendingCount(), 1); // not aborted: the service still gets it
    }

    void sendNowGoesAtOnceWithKeepAlive()
    {
        StoreFixture f;
        f.settings->update(TimeFrame::M5, {}, [](const ChartSettings& s) { return StoreFixture::showFan(s, 1); });
        // sendNow skips the debounce, marks the request keep-alive and drops the timer, so nothing
        // more goes out later.
        f.settings->sendNow();
        QCOMPARE(f.transport.sentCount(), 1);
        QVERIFY(f.transport.request(0).keepAlive);
        f.timers.advance(5000);
        QCOMPARE(f.transport.sentCount(), 1); // the debounce timer was dropped
    }

    void resetWithConflict()
    {
        StoreFixture f;
        std::optional<net::RequestError> outcome;
        bool finished = false;
        // The callback receives nullopt on success and records that it ran.
        f.settings->reset(TimeFrame::M1, {}, [&](const std::optional<net::RequestError>& e) {
            outcome = e;
            finished = true;
        });
        // A conflict whose current row is null means the row is already gone, and reset counts
        // that as success.
        const QJsonObject error{{"code", "version_conflict"},
                                {"message", "stale"},
                                {"details", QJsonObject{{"current", QJsonValue::Null}}}};
        f.transport.answer(409, QJsonDocument(QJsonObject{{"error", error}}).toJson());
        QVERIFY(finished);
        QVERIFY(!outcome); // the row was already gone: success
    }

    void changeSummaries()
    {
        // Two FREQ codes, off by default, are switched on, and fan and bold lines are changed; the
        // summary line names both parts.
        ChartSettings settings = withVisibility({}, {"FREQ-15min", "FREQ-60min"}, true, TimeFrame::M1);
        settings.fan = 2;
        settings.boldLines = true;
        const SettingsSummary plain = summarizeChanges(settings, TimeFrame::M1, std::nullopt);
        QCOMPARE(plain.switchedOn, 2);
        QCOMPARE(summaryText(plain, false),
                 QStringLiteral("2 indicators switched on · Changed: Fan depth, Bold lines"));
        // With a catalog given, the summary also counts DEMA-1a as switched off.
        std::vector<market::IndicatorDefinition> catalog(2);
        catalog[0].code = QStringLiteral("DEMA-1a");
        catalog[1].code = QStringLiteral("FREQ-15min");
        const ChartSettings hidden = withVisibility({}, {"DEMA-1a"}, false, TimeFrame::M1);
        QCOMPARE(summaryText(summarizeChanges(hidden, TimeFrame::M1, catalog), false),
                 QStringLiteral("1 indicator switched off"));
        // Passing the general settings as the comparison, with the last flag true, reports that
        // the row equals them.
        QCOMPARE(summaryText(summarizeChanges(hidden, TimeFrame::M1, catalog, hidden), true),
                 QStringLiteral("Same as the general settings"));
        // An empty summary reads as the defaults.
        QCOMPARE(summaryText(SettingsSummary{}, false), QStringLiteral("Same as the defaults"));
    }

    void storesFollowTheSignedInUser()
    {
        testing::PipelineFixture f;
        net::TokenRenewal renewal(f.client, f.timers);
        net::Session session(f.client, renewal);
        // UserStores has no chart settings store until the session knows a user; the store appears
        // once the session's request is answered with id 7.
        UserStores stores(f.client, f.timers, f.store, session);
        QVERIFY(!stores.chartSettings());
        f.client.credentials().setSessionToken(QStringLiteral("t"));
        session.start();
        f.transport.answerJson(QJsonObject{{"id", 7}, {"email", "a@b.c"}});
        QVERIFY(stores.chartSettings());
        stores.chartSettings()->update(TimeFrame::M1, {},
                                       [](const ChartSettings& s) { return StoreFixture::showFan(s, 1); });
        QVERIFY(stores.hasPendingWork());
        stores.sendPendingNow(); // hiding the window sends at once
        QCOMPARE(f.transport.pathOf(f.transport.sentCount() - 1), QStringLiteral("/me/chart-settings/1m"));
        QVERIFY(f.transport.request(f.transport.sentCount() - 1).keepAlive);
        // After sign-out, and once both scripted 204 answers are given, the chart settings store
        // is gone.
        session.signOut();
        f.transport.answer(204, {}, {}, {});
        f.transport.answer(204);
        QVERIFY(!stores.chartSettings());
    }

    void disposedStoreIgnoresCalls()
    {
        StoreFixture f;
        // After dispose, update and load send nothing, even after 5,000 ms.
        f.settings->dispose();
        f.settings->update(TimeFrame::M5, {}, [](const ChartSettings& s) { return StoreFixture::showFan(s, 1); });
        f.settings->load();
        f.timers.advance(5000);
        QCOMPARE(f.transport.sentCount(), 0);
    }
};

// The settings tests run under their own GUI-less main, separate from the replay executable.
QTEST_GUILESS_MAIN(SettingsTest)
#include "tst_settings.moc"
