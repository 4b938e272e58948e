// The substitute service's archive: loads that take time per day and report their days left,
// refusals of loads that are too large, loaded days that expire without use, the knobs that
// change all this while the service runs, and the plan's replay days and replay refusal.

#include "devservice/ArchiveRoutes.h"
#include "devservice/MarketArchive.h"
#include "tests/support/DevServiceProcess.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using namespace talvo::devservice;
using talvo::testing::DevServiceProcess;

namespace {

// One day and one hour in milliseconds, for the archive timing below.
constexpr qint64 kDayMs = 86'400'000;
constexpr qint64 kHourMs = 3'600'000;
// The archive sees history from day 10, and its database boundary is at day 100. Archive loads
// cover whole days before the boundary.
constexpr qint64 kHistoryFromMs = 10 * kDayMs;
constexpr qint64 kBoundaryMs = 100 * kDayMs;
// Every load in the direct tests starts at day 200, and later asks are measured in ms after this.
constexpr qint64 kStartMs = 200 * kDayMs; // "now" when a load starts
const QString kInstrument = QStringLiteral("BINANCE:ETHUSDT");

// Makes an archive with the fixed history start and boundary, then applies the knobs before any
// load is asked.
MarketArchive archiveWith(MarketArchive::Knobs knobs)
{
    MarketArchive archive(kHistoryFromMs, kBoundaryMs);
    archive.setKnobs(knobs);
    return archive;
}

// `msPerDay` is how long each day takes to load. `refuseAboveDays` is an optional extra cap on a
// load's size, with nullopt meaning none. `idleHours` is how long loaded days stay without use.
MarketArchive::Knobs knobsOf(int msPerDay, std::optional<int> refuseAboveDays = std::nullopt, double idleHours = 24)
{
    MarketArchive::Knobs knobs;
    knobs.msPerDay = msPerDay;
    knobs.refuseAboveDays = refuseAboveDays;
    knobs.idleHours = idleHours;
    return knobs;
}

// A load of the `days` whole days before the boundary (asked from the middle of the first one).
std::optional<MarketArchive::Refusal> loadDays(MarketArchive& archive, int days, qint64 nowMs)
{
    // Asks at 5 hours into the first day. The refusals show the load reaching back to that day's
    // start: for 10 days, `from_ms` is the boundary minus 10 whole days.
    return archive.load(kInstrument, kBoundaryMs - days * kDayMs + 5 * kHourMs, nowMs);
}

// Reads one numeric detail of a refusal, giving -1 when it is absent or not a number, truncated to
// whole milliseconds or days.
qint64 detail(const MarketArchive::Refusal& refusal, const char* name)
{
    return qint64(refusal.details.value(QLatin1String(name)).toDouble(-1));
}

} // namespace

class MarketArchiveTest final : public QObject {
    Q_OBJECT

private:
    // The body is kept as a JSON value because some routes answer an array and others an object.
    struct Answer {
        int status = 0;
        QJsonValue body;
        QJsonObject error() const { return body.toObject().value("error").toObject(); }
        qint64 detail(const char* name) const
        {
            return qint64(error().value("details").toObject().value(QLatin1String(name)).toDouble(-1));
        }
    };

    // Unlike a token-optional helper, this always sends the Authorization header; an empty token
    // sends `Bearer ` alone, which the /dev routes accept.
    Answer get(const QString& pathAndQuery, const QString& token)
    {
        QNetworkRequest request(QUrl(m_service.baseUrl() + pathAndQuery));
        request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        std::unique_ptr<QNetworkReply> reply(m_network.get(request));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!finished.wait(10000))
            return {};
        // Keeps an array body as an array. Anything else, including an unparsable body, becomes an
        // object.
        const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object())};
    }

    QString tokenOf(const QString& email)
    {
        if (!m_tokens.contains(email))
            m_tokens.insert(email, m_service.sessionToken(email));
        return m_tokens.value(email);
    }

    // One day of hourly candles ending `daysBeforeBoundary` days before the database boundary.
    QString archiveCandles(const QString& instrument, qint64 boundaryMs, int daysBeforeBoundary)
    {
        // `end` is the boundary minus (d - 1) days minus 1 ms. For d = 5 the 24 hourly candles end
        // just before boundary - 4 days, which is the fifth whole day before the boundary. For d =
        // 1 it is the last day before the boundary.
        return QStringLiteral("/candles?instrument=%1&tf=1h&count=24&end=%2&archive=true")
            .arg(instrument)
            .arg(boundaryMs - qint64(daysBeforeBoundary - 1) * kDayMs - 1);
    }

    // Reads the instrument's database boundary (`b_ms`) from its coverage. A missing value gives
    // 0, which knobsOverHttp checks against.
    qint64 boundaryOf(const QString& instrument)
    {
        return qint64(get(QStringLiteral("/instruments/%1/coverage").arg(instrument), tokenOf("trader@talvo.dev"))
                          .body.toObject()
                          .value("b_ms")
                          .toDouble());
    }

    DevServiceProcess m_service;
    QNetworkAccessManager m_network;
    QMap<QString, QString> m_tokens;

private slots:
    void initTestCase() { QVERIFY(m_service.start()); }
    // Each test starts from an empty archive in the shared service process, so a load left running
    // by one test cannot answer another's requests.
    void init() { QVERIFY(m_service.resetArchive()); }

    // A load of ten days at 400 ms a day: the answer that starts it comes at once; later ones
    // are held until the next day is done and tell the days left at that moment.
    void loadReportsItsDaysLeft_data()
    {
        QTest::addColumn<int>("msPerDay");
        QTest::addColumn<qint64>("askedAfterMs");
        QTest::addColumn<qint64>("holdMs");
        QTest::addColumn<qint64>("daysLeft");
        // Traces at 400 ms a day over a 4000 ms load. Asked at 1000 ms (2 days done), the answer
        // is held 200 ms until day 3 ends at 1200, leaving 7. Asked exactly at 1200, it waits the
        // full 400 ms for day 4, leaving 6. Asked at 3900, it is held 100 ms until the end,
        // leaving 0.
        QTest::newRow("at once after the start") << 400 << qint64(0) << qint64(400) << qint64(9);
        QTest::newRow("within a day") << 400 << qint64(1000) << qint64(200) << qint64(7);
        QTest::newRow("when a day ends") << 400 << qint64(1200) << qint64(400) << qint64(6);
        QTest::newRow("during the last day") << 400 << qint64(3900) << qint64(100) << qint64(0);
        // At a minute a day the next day ends 59 s later, so the hold is cut to kMaxHoldMs. Since
        // the cap ends before the first day is done, all 10 days are still left.
        QTest::newRow("slow days: held at most the cap")
            << 60'000 << qint64(1000) << MarketArchive::kMaxHoldMs << qint64(10);
    }

    // The first ask starts the load: 409 `archive_loading` with no hold and every day left,
    // spanning from the start of the first day to the boundary. A second ask after `askedAfterMs`
    // then shows the hold and days left traced in the rows.
    void loadReportsItsDaysLeft()
    {
        QFETCH(int, msPerDay);
        QFETCH(qint64, askedAfterMs);
        QFETCH(qint64, holdMs);
        QFETCH(qint64, daysLeft);
        MarketArchive archive = archiveWith(knobsOf(msPerDay));
        const auto start = loadDays(archive, 10, kStartMs);
        QVERIFY(start);
        QCOMPARE(start->status, 409);
        QCOMPARE(start->code, QStringLiteral("archive_loading"));
        QCOMPARE(start->holdMs, qint64(0));
        QCOMPARE(detail(*start, "days_left"), qint64(10));
        QCOMPARE(detail(*start, "days_needed"), qint64(10));
        QCOMPARE(detail(*start, "from_ms"), kBoundaryMs - 10 * kDayMs);
        QCOMPARE(detail(*start, "to_ms"), kBoundaryMs);

        const auto later = loadDays(archive, 10, kStartMs + askedAfterMs);
        QVERIFY(later);
        QCOMPARE(later->status, 409);
        QCOMPARE(later->holdMs, holdMs);
        QCOMPARE(detail(*later, "days_left"), daysLeft);
        QCOMPARE(detail(*later, "days_needed"), qint64(10));
        QCOMPARE(detail(*later, "from_ms"), kBoundaryMs - 10 * kDayMs);
        QVERIFY(later->message.contains(QStringLiteral("%1 of 10 left").arg(daysLeft)));
        // Nothing is served, nor listed, before the whole load is done.
        QVERIFY(!archive.holds(kInstrument, kBoundaryMs - kDayMs, kStartMs + askedAfterMs));
        QVERIFY(archive.loadedJson(kInstrument, kStartMs + askedAfterMs).isEmpty());
    }

    // Ten days at 400 ms finish at start + 4000. One ms earlier the ask is still a loading
    // refusal; at that moment it returns no refusal at all, meaning it is served.
    void finishedLoadIsServedAndListed()
    {
        MarketArchive archive = archiveWith(knobsOf(400));
        QVERIFY(loadDays(archive, 10, kStartMs));
        const qint64 doneAt = kStartMs + 10 * 400;
        QVERIFY(loadDays(archive, 10, doneAt - 1));
        QVERIFY(!loadDays(archive, 10, doneAt));
        // Held days reach exactly from the load's first day to the boundary, and only for the
        // instrument that was loaded.
        QVERIFY(archive.holds(kInstrument, kBoundaryMs - 10 * kDayMs, doneAt));
        QVERIFY(!archive.holds(kInstrument, kBoundaryMs - 11 * kDayMs, doneAt));
        QVERIFY(!archive.holds(QStringLiteral("BINANCE:BTCUSDT"), kBoundaryMs - kDayMs, doneAt));
        const QJsonArray loaded = archive.loadedJson(kInstrument, doneAt);
        QCOMPARE(loaded.size(), 1);
        const QJsonObject span = loaded.first().toObject();
        QCOMPARE(qint64(span.value("from_ms").toDouble()), kBoundaryMs - 10 * kDayMs);
        QCOMPARE(qint64(span.value("to_ms").toDouble()), kBoundaryMs);
        // The listed span expires the default 24 idle hours after the load finished.
        QCOMPARE(qint64(span.value("expires_at").toDouble()), doneAt + 24 * kHourMs);
    }

    // A request for days that a load under way already brings waits for that load instead of
    // starting another; one that reaches further starts a load of its own.
    void requestsWaitForTheLoadUnderWay()
    {
        // A 4-day request inside the running 10-day load reports the 10 days of that load and is
        // held. A 12-day request reaches further, so it starts its own load: no hold and all 12
        // days left.
        MarketArchive archive = archiveWith(knobsOf(400));
        QVERIFY(loadDays(archive, 10, kStartMs));
        const auto inside = loadDays(archive, 4, kStartMs + 100);
        QVERIFY(inside);
        QCOMPARE(detail(*inside, "days_needed"), qint64(10));
        QVERIFY(inside->holdMs > 0);
        const auto further = loadDays(archive, 12, kStartMs + 100);
        QVERIFY(further);
        QCOMPARE(further->holdMs, qint64(0));
        QCOMPARE(detail(*further, "days_left"), qint64(12));
        QCOMPARE(detail(*further, "from_ms"), kBoundaryMs - 12 * kDayMs);
    }

    void instantLoadsAreServedOnTheNextRequest()
    {
        // With no time per day, the first ask still answers 409 with all 3 days left. The next ask
        // at the same moment is served and the days are held.
        MarketArchive archive = archiveWith(knobsOf(0));
        const auto start = loadDays(archive, 3, kStartMs);
        QVERIFY(start);
        QCOMPARE(start->status, 409);
        QCOMPARE(detail(*start, "days_left"), qint64(3));
        QVERIFY(!loadDays(archive, 3, kStartMs));
        QVERIFY(archive.holds(kInstrument, kBoundaryMs - 3 * kDayMs, kStartMs));
    }

    void tooLargeLoadsAreRefused_data()
    {
        QTest::addColumn<std::optional<int>>("refuseAboveDays");
        QTest::addColumn<int>("days");
        // Every row expects 422 except those whose `limitDays` is 0 and that have no zero knob.
        QTest::addColumn<int>("limitDays"); // 0 when the load starts
        const std::optional<int> none;
        // 31 days is the service's own limit and starts loading. 32 days is refused with limit 31,
        // even when the knob (40) is higher.
        QTest::newRow("the service's limit") << none << 31 << 0;
        QTest::newRow("past the service's limit") << none << 32 << 31;
        QTest::newRow("a knob above the limit keeps it") << std::optional(40) << 32 << 31;
        QTest::newRow("at the knob") << std::optional(5) << 5 << 0;
        QTest::newRow("past the knob") << std::optional(5) << 6 << 5;
        // A knob of 0 refuses every load and reports a limit of 0, so this row cannot be told from
        // a started load by `limitDays` alone.
        QTest::newRow("every load refused") << std::optional(0) << 1 << 0;
    }

    void tooLargeLoadsAreRefused()
    {
        QFETCH(std::optional<int>, refuseAboveDays);
        QFETCH(int, days);
        QFETCH(int, limitDays);
        MarketArchive archive = archiveWith(knobsOf(400, refuseAboveDays));
        const auto answer = loadDays(archive, days, kStartMs);
        QVERIFY(answer);
        // Refused when a limit is expected or the knob is 0. This covers the knob-0 row, whose
        // `limitDays` of 0 otherwise means a started load.
        const bool refused = limitDays > 0 || refuseAboveDays == 0;
        QCOMPARE(answer->status, refused ? 422 : 409);
        if (!refused)
            return;
        QCOMPARE(answer->code, QStringLiteral("archive_range_too_large"));
        QCOMPARE(detail(*answer, "limit_days"), qint64(limitDays));
        QCOMPARE(detail(*answer, "days_needed"), qint64(days));
        QCOMPARE(detail(*answer, "from_ms"), kBoundaryMs - days * kDayMs);
        QCOMPARE(detail(*answer, "to_ms"), kBoundaryMs);
        QCOMPARE(detail(*answer, "b_ms"), kBoundaryMs);
        // The same request an hour later comes back with no hold, which shows the refusal did not
        // start a load in the background.
        QVERIFY(!loadDays(archive, days, kStartMs + kHourMs)->holdMs); // nothing was started
    }

    // Loaded days stay for the idle hours after their last use, and then must be loaded again.
    void loadedDaysExpireWithoutUse()
    {
        // With instant loads, the 3 days are ready right after the first ask, and 2 idle hours set
        // their expiry.
        MarketArchive archive = archiveWith(knobsOf(0, std::nullopt, 2));
        QVERIFY(loadDays(archive, 3, kStartMs));
        const qint64 day = kBoundaryMs - 2 * kDayMs;
        // A use an hour later moves the expiry to use + 2 hours = start + 3 hours, as the listing
        // shows.
        archive.use(kInstrument, day, kStartMs + kHourMs); // served an hour later
        QVERIFY(archive.holds(kInstrument, day, kStartMs + 3 * kHourMs - 1));
        QCOMPARE(qint64(archive.loadedJson(kInstrument, kStartMs + kHourMs).first()["expires_at"].toDouble()),
                 kStartMs + 3 * kHourMs);
        // A use at a time outside the loaded days does not extend their expiry, so they are gone
        // at exactly start + 3 hours. A new ask must then load all 3 days again.
        archive.use(kInstrument, kBoundaryMs, kStartMs + 2 * kHourMs); // newer than the loaded days: no use
        QVERIFY(!archive.holds(kInstrument, day, kStartMs + 3 * kHourMs));
        QVERIFY(archive.loadedJson(kInstrument, kStartMs + 3 * kHourMs).isEmpty());
        const auto again = loadDays(archive, 3, kStartMs + 3 * kHourMs);
        QVERIFY(again);
        QCOMPARE(detail(*again, "days_left"), qint64(3));
    }

    void knobsAreChecked_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("msPerDay");
        QTest::addColumn<double>("idleHours");
        QTest::addColumn<int>("refuseAboveDays"); // -1: none
        // Parsed over base knobs of 250 ms a day, 6 idle hours and a 7-day refusal; the expected
        // values show which fields the body replaced. A `refuseAboveDays` of -1 stands for no
        // refusal cap.
        QTest::newRow("nothing keeps everything") << QByteArray("{}") << true << 250 << 6.0 << 7;
        QTest::newRow("every knob") << QByteArray(R"({"ms_per_day": 0, "idle_hours": 0.01, "refuse_above_days": 0})")
                                    << true << 0 << 0.01 << 0;
        QTest::newRow("null lifts the refusal")
            << QByteArray(R"({"refuse_above_days": null})") << true << 250 << 6.0 << -1;
        // Rejected bodies: a negative, fractional or textual ms per day, zero idle hours, and a
        // refusal cap above the service's 31-day limit.
        QTest::newRow("negative ms") << QByteArray(R"({"ms_per_day": -1})") << false << 0 << 0.0 << 0;
        QTest::newRow("fraction of a ms") << QByteArray(R"({"ms_per_day": 2.5})") << false << 0 << 0.0 << 0;
        QTest::newRow("ms as text") << QByteArray(R"({"ms_per_day": "400"})") << false << 0 << 0.0 << 0;
        QTest::newRow("no idle time") << QByteArray(R"({"idle_hours": 0})") << false << 0 << 0.0 << 0;
        QTest::newRow("past the service's limit")
            << QByteArray(R"({"refuse_above_days": 32})") << false << 0 << 0.0 << 0;
    }

    void knobsAreChecked()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, valid);
        QFETCH(int, msPerDay);
        QFETCH(double, idleHours);
        QFETCH(int, refuseAboveDays);
        QString problem;
        // archiveKnobsFromJson returns the merged knobs, or nullopt with `problem` filled when any
        // field is invalid.
        const auto knobs = archiveKnobsFromJson(QJsonDocument::fromJson(body).object(), knobsOf(250, 7, 6), problem);
        QCOMPARE(knobs.has_value(), valid);
        if (!valid) {
            QVERIFY(!problem.isEmpty());
            return;
        }
        QCOMPARE(knobs->msPerDay, msPerDay);
        QCOMPARE(knobs->idleHours, idleHours);
        QCOMPARE(knobs->refuseAboveDays.value_or(-1), refuseAboveDays);
    }

    // Over HTTP: a slow load answers its start with every day left and is not yet listed; a
    // refusal knob refuses; a fast load is served on the next request and listed.
    void knobsOverHttp()
    {
        const QString token = tokenOf(QStringLiteral("trader@talvo.dev"));
        const qint64 boundary = boundaryOf(kInstrument);
        QVERIFY(boundary > 0);
        const QString coverage = QStringLiteral("/instruments/%1/coverage").arg(kInstrument);

        // At 600000 ms a day, five days take 50 minutes, so the load is surely still running. The
        // first ask reports all 5 days left, and coverage lists nothing loaded yet.
        QVERIFY(m_service.setArchiveKnobs(QJsonObject{{"ms_per_day", 600'000}}));
        const Answer slow = get(archiveCandles(kInstrument, boundary, 5), token);
        QCOMPARE(slow.status, 409);
        QCOMPARE(slow.error().value("code").toString(), QStringLiteral("archive_loading"));
        QCOMPARE(slow.detail("days_left"), qint64(5));
        QCOMPARE(slow.detail("days_needed"), qint64(5));
        QCOMPARE(slow.detail("from_ms"), boundary - 5 * kDayMs);
        QCOMPARE(slow.detail("to_ms"), boundary);
        QVERIFY(get(coverage, token).body.toObject().value("loaded").toArray().isEmpty());

        // The refusal knob is tried on BTCUSDT, so the ETHUSDT load still running is not asked for
        // again. A cap of 0 refuses even one day and reports limit 0.
        QVERIFY(m_service.setArchiveKnobs(QJsonObject{{"refuse_above_days", 0}}));
        const QString btc = QStringLiteral("BINANCE:BTCUSDT");
        const Answer refused = get(archiveCandles(btc, boundaryOf(btc), 1), token);
        QCOMPARE(refused.status, 422);
        QCOMPARE(refused.error().value("code").toString(), QStringLiteral("archive_range_too_large"));
        QCOMPARE(refused.detail("limit_days"), qint64(0));
        QCOMPARE(refused.detail("days_needed"), qint64(1));

        // Resetting clears the slow load before instant loads with 2 idle hours are tried.
        QVERIFY(m_service.resetArchive());
        QVERIFY(m_service.setArchiveKnobs(QJsonObject{{"ms_per_day", 0}, {"idle_hours", 2}}));
        // The first ask starts the instant load; the second is served with the day's 24 hourly
        // candles. Coverage then lists one span from 5 days before the boundary, plus the idle
        // hours in force.
        QCOMPARE(get(archiveCandles(kInstrument, boundary, 5), token).status, 409);
        const Answer served = get(archiveCandles(kInstrument, boundary, 5), token);
        QCOMPARE(served.status, 200);
        QCOMPARE(served.body.toObject().value("t").toArray().size(), 24);
        const QJsonObject covered = get(coverage, token).body.toObject();
        QCOMPARE(covered.value("load_idle_hours").toDouble(), 2.0);
        const QJsonArray loaded = covered.value("loaded").toArray();
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(qint64(loaded.first()["from_ms"].toDouble()), boundary - 5 * kDayMs);
        QVERIFY(loaded.first()["expires_at"].toDouble() > double(QDateTime::currentMSecsSinceEpoch()));
    }

    // /dev/archive answers the knobs in force even with an empty token. By default
    // `refuse_above_days` is null. Setting only the cap leaves the other knobs as they were, and a
    // rejected set leaves `ms_per_day` at its default.
    void knobRoutesAnswerTheKnobsInForce()
    {
        const QString dev = QStringLiteral("/dev/archive");
        const Answer defaults = get(dev, QString());
        QCOMPARE(defaults.status, 200);
        QCOMPARE(defaults.body.toObject().value("ms_per_day").toInt(), MarketArchive::kDefaultMsPerDay);
        QVERIFY(defaults.body.toObject().value("refuse_above_days").isNull());
        QVERIFY(m_service.setArchiveKnobs(QJsonObject{{"refuse_above_days", 3}}));
        QCOMPARE(get(dev, QString()).body.toObject().value("refuse_above_days").toInt(), 3);
        QVERIFY(!m_service.setArchiveKnobs(QJsonObject{{"ms_per_day", -5}})); // a 400
        QCOMPARE(get(dev, QString()).body.toObject().value("ms_per_day").toInt(), MarketArchive::kDefaultMsPerDay);
    }

    // /me tells each plan's days of replay: Pro a year, the top plan everything (null), and
    // plans without replay none.
    void historyDaysPerPlan_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("history");
        QTest::addColumn<QJsonValue>("historyDays");
        QTest::newRow("pro") << "trader@talvo.dev" << true << QJsonValue(365);
        QTest::newRow("max") << "admin@talvo.dev" << true << QJsonValue(QJsonValue::Null);
        QTest::newRow("core") << "kereskedo@talvo.dev" << false << QJsonValue(0);
        QTest::newRow("no plan") << "free@talvo.dev" << false << QJsonValue(0);
    }

    // `history_days` must be present even for plans without replay, which report 0 rather than
    // omitting it. The `history` feature list is non-empty exactly for the plans that can replay.
    void historyDaysPerPlan()
    {
        QFETCH(QString, email);
        QFETCH(bool, history);
        QFETCH(QJsonValue, historyDays);
        const Answer me = get(QStringLiteral("/me"), tokenOf(email));
        QCOMPARE(me.status, 200);
        const QJsonObject entitlements = me.body.toObject().value("entitlements").toObject();
        QVERIFY(entitlements.contains("history_days"));
        QCOMPARE(entitlements.value("history_days"), historyDays);
        QCOMPARE(!entitlements.value("features").toObject().value("history").toArray().isEmpty(), history);
    }

    // A replayed minute (older than two minutes) needs the replay feature; the live window's
    // own as-of minute does not.
    void replayNeedsTheFeature_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("agoMs");
        QTest::addColumn<int>("status");
        const QString candles = QStringLiteral("/candles?instrument=BINANCE:BTCUSDT&tf=15m&count=5&at=");
        const QString indicators =
            QStringLiteral("/indicators?instrument=BINANCE:BTCUSDT&tf=15m&codes=DEMA-1a&count=5&at=");
        QTest::newRow("core: replayed candles") << "kereskedo@talvo.dev" << candles << qint64(3'600'000) << 403;
        QTest::newRow("core: replayed indicators") << "kereskedo@talvo.dev" << indicators << qint64(3'600'000) << 403;
        QTest::newRow("core: the live as-of minute") << "kereskedo@talvo.dev" << candles << qint64(60'000) << 200;
        QTest::newRow("pro: replayed candles") << "trader@talvo.dev" << candles << qint64(3'600'000) << 200;
        QTest::newRow("pro: replayed indicators") << "trader@talvo.dev" << indicators << qint64(3'600'000) << 200;
    }

    // `at` is computed from the test's own clock: an hour back is a replayed minute, while one
    // minute back is the live window's as-of minute. Core's refusal must be 403 `forbidden` naming
    // `history`.
    void replayNeedsTheFeature()
    {
        QFETCH(QString, email);
        QFETCH(QString, path);
        QFETCH(qint64, agoMs);
        QFETCH(int, status);
        const qint64 atMs = QDateTime::currentMSecsSinceEpoch() - agoMs;
        const Answer answer = get(path + QString::number(atMs), tokenOf(email));
        QCOMPARE(answer.status, status);
        if (status == 403) {
            QCOMPARE(answer.error().value("code").toString(), QStringLiteral("forbidden"));
            QCOMPARE(answer.error().value("details").toObject().value("feature").toString(), QStringLiteral("history"));
        }
    }
};

int runMarketArchiveTests(int argc, char** argv)
{
    MarketArchiveTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_market_archive.moc"
