// The time axis in a zone: tick weights from the zone's wall clock across daylight-saving changes
// and odd offsets, the labels, and the exchange-time row (only when the zones differ).

#include "ViewTests.h"
#include "ui/drawing/canvas/ChartCanvas.h"
#include "ui/drawing/view/ExchangeTimeStrip.h"
#include "ui/drawing/view/ZoneTimeLabels.h"
#include "ui/i18n/ZoneTime.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

using namespace talvo::view;
using talvo::canvas::TickWeight;
using talvo::canvas::TimeSec;

namespace {

// Seconds since the epoch for a UTC wall-clock time, with the minute defaulting to 0. Every
// expected instant below is written this way, and its local time is found by adding the zone's
// offset.
TimeSec utc(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc()).toSecsSinceEpoch();
}

// Turns a zone name into a QTimeZone through talvo::i18n::zoneNamed, reading the name as Latin-1.
QTimeZone zone(const char* name)
{
    return talvo::i18n::zoneNamed(QString::fromLatin1(name));
}

} // namespace

class TimeAxisTest final : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a zone, the previous candle's time, the weighed candle's time and the
    // expected weight. The rows expect the weight of the coarsest mark on the zone's local clock
    // reached between the two times, not a mark on the UTC clock.
    void zoneWeights_data()
    {
        QTest::addColumn<QString>("zoneName");
        QTest::addColumn<qint64>("previous");
        QTest::addColumn<qint64>("time");
        QTest::addColumn<TickWeight>("weight");
        const QString budapest = QStringLiteral("Europe/Budapest");
        const QString kathmandu = QStringLiteral("Asia/Kathmandu");
        // Budapest springs forward at 01:00 UTC on 2026-03-29 (02:00 CET becomes 03:00 CEST).
        QTest::newRow("Budapest: local midnight before the change is 23:00 UTC")
            << budapest << qint64(utc(2026, 3, 28, 22)) << qint64(utc(2026, 3, 28, 23)) << TickWeight::Day;
        // 00:00 UTC is 01:00 CET and 01:00 UTC is already 03:00 CEST. The clock skips 02:00 and
        // lands on 03:00, a multiple of three hours.
        QTest::newRow("Budapest: 01:00 to 03:00 local crosses a 3-hour mark")
            << budapest << qint64(utc(2026, 3, 29, 0)) << qint64(utc(2026, 3, 29, 1)) << TickWeight::Hour3;
        // 01:00 and 02:00 UTC read 03:00 and 04:00 CEST, and 04:00 is only an hour mark.
        QTest::newRow("Budapest: 03:00 to 04:00 summer time")
            << budapest << qint64(utc(2026, 3, 29, 1)) << qint64(utc(2026, 3, 29, 2)) << TickWeight::Hour;
        // At UTC+2, local midnight of 30 March falls at 22:00 UTC on the 29th.
        QTest::newRow("Budapest: summer midnight is 22:00 UTC")
            << budapest << qint64(utc(2026, 3, 29, 21)) << qint64(utc(2026, 3, 29, 22)) << TickWeight::Day;
        // 10:00 UTC plus two hours is local noon, a 12-hour mark.
        QTest::newRow("Budapest: midday in summer is 10:00 UTC")
            << budapest << qint64(utc(2026, 3, 30, 9)) << qint64(utc(2026, 3, 30, 10)) << TickWeight::Hour12;
        // It falls back at 01:00 UTC on 2026-10-25: 02:00 CEST and then 02:00 CET again.
        QTest::newRow("Budapest: the repeated hour weighs nothing")
            << budapest << qint64(utc(2026, 10, 25, 0)) << qint64(utc(2026, 10, 25, 1)) << TickWeight::None;
        // After the fall-back, 01:00 and 02:00 UTC read 02:00 and 03:00 CET. In the row before,
        // 00:00 and 01:00 UTC both read 02:00 local, so no mark is passed and it weighs None.
        QTest::newRow("Budapest: 02:00 to 03:00 winter time")
            << budapest << qint64(utc(2026, 10, 25, 1)) << qint64(utc(2026, 10, 25, 2)) << TickWeight::Hour3;
        // Back at UTC+1, local midnight is 23:00 UTC again.
        QTest::newRow("Budapest: winter midnight is 23:00 UTC")
            << budapest << qint64(utc(2026, 10, 25, 22)) << qint64(utc(2026, 10, 25, 23)) << TickWeight::Day;
        // Kathmandu keeps UTC+5:45: its midnight is 18:15 UTC.
        QTest::newRow("Kathmandu: 15-minute candle at local midnight")
            << kathmandu << qint64(utc(2026, 3, 5, 18, 0)) << qint64(utc(2026, 3, 5, 18, 15)) << TickWeight::Day;
        // 18:15 to 18:30 UTC is 00:00 to 00:15 local, and 00:15 is expected to weigh as a 5-minute
        // mark.
        QTest::newRow("Kathmandu: 00:15 local is a 5-minute mark")
            << kathmandu << qint64(utc(2026, 3, 5, 18, 15)) << qint64(utc(2026, 3, 5, 18, 30)) << TickWeight::Minute5;
        // 18:00 and 19:00 UTC are 23:45 and 00:45 local. No candle opens at midnight, yet the
        // candle that crosses it carries the day mark.
        QTest::newRow("Kathmandu: hourly candles cross midnight at 00:45")
            << kathmandu << qint64(utc(2026, 3, 5, 18)) << qint64(utc(2026, 3, 5, 19)) << TickWeight::Day;
        // 18:15 UTC on 31 December is 00:00 on 1 January in Kathmandu, so it is the year mark.
        QTest::newRow("Kathmandu: new year")
            << kathmandu << qint64(utc(2025, 12, 31, 18)) << qint64(utc(2025, 12, 31, 18, 15)) << TickWeight::Year;
        // 23:45 and 00:00 UTC are 05:30 and 05:45 local, so the UTC date change brings no day
        // mark.
        QTest::newRow("Kathmandu: UTC midnight is nothing special")
            << kathmandu << qint64(utc(2026, 3, 5, 23, 45)) << qint64(utc(2026, 3, 6, 0)) << TickWeight::Minute5;
        // The day weight at 00:00 UTC shows that a name which does not resolve is read at offset
        // zero.
        QTest::newRow("unusable zone reads as UTC") << QStringLiteral("Not/A_Zone") << qint64(utc(2026, 3, 5, 23))
                                                    << qint64(utc(2026, 3, 6, 0)) << TickWeight::Day;
    }

    // Builds a ZoneTimeLabels from the row's zone name and checks the weight it gives the candle
    // at time after the one at previous.
    void zoneWeights()
    {
        QFETCH(QString, zoneName);
        QFETCH(qint64, previous);
        QFETCH(qint64, time);
        QFETCH(TickWeight, weight);
        const ZoneTimeLabels labels(zoneName);
        QCOMPARE(labels.weight(previous, time), weight);
    }

    // 96 steps of 1800 s from 00:00 UTC cover 47.5 hours starting at 05:30 local, so :30 and :00
    // local alternate.
    void hourMarksFallOnLocalHours()
    {
        // 30-minute candles over two days at UTC+5:30: every mark of an hour or more is at :00 local.
        const ZoneOffsets offsets(zone("Asia/Kolkata"));
        std::vector<TimeSec> times;
        for (int i = 0; i < 96; ++i)
            times.push_back(utc(2026, 3, 5, 0) + i * 1800);
        // Weights are asked for from index 1, so weights[i] belongs to times[i + 1], which is why
        // the loop reads times[i + 1].
        const std::vector<TickWeight> weights = zoneTickWeights(offsets, times, 1);
        int days = 0;
        for (std::size_t i = 0; i < weights.size(); ++i) {
            // calendarParts takes milliseconds, hence the factor of 1000.
            const auto parts = talvo::i18n::calendarParts(times[i + 1] * 1000, offsets.zone());
            // A weight is Hour or coarser exactly when the local minute is 0. This relies on
            // coarser weights having enum values at or above Hour.
            QCOMPARE(int(weights[i]) >= int(TickWeight::Hour), parts.minute == 0);
            if (weights[i] == TickWeight::Day) {
                ++days;
                QCOMPARE(parts.hour, 0);
            }
        }
        // Local midnights of 6 and 7 March fall at 18:30 UTC on 5 and 6 March, and both lie inside
        // the range.
        QCOMPARE(days, 2);
    }

    void weightsFromAnIndex()
    {
        const ZoneOffsets offsets(zone("Europe/Budapest"));
        // Hourly from 22:00 UTC, i.e. from 23:00 local in winter.
        std::vector<TimeSec> times;
        for (int i = 0; i < 4; ++i)
            times.push_back(utc(2026, 1, 10, 22) + i * 3600);
        // 22:00 UTC to 01:00 UTC reads 23:00, 00:00, 01:00 and 02:00 in Budapest, and only the
        // 00:00 of 11 January is a day mark.
        const std::vector<TickWeight> all = zoneTickWeights(offsets, times, 0);
        QCOMPARE(all, (std::vector<TickWeight>{TickWeight::Hour, TickWeight::Day, TickWeight::Hour, TickWeight::Hour}));
        // Starting at index 1 gives exactly the tail of the full run, so a tick's weight does not
        // depend on where the computation starts.
        QCOMPARE(zoneTickWeights(offsets, times, 1), std::vector<TickWeight>(all.begin() + 1, all.end()));
        // A start index equal to the number of times yields an empty result.
        QVERIFY(zoneTickWeights(offsets, times, 4).empty());
        // A single time with no neighbour is expected to weigh Year.
        QCOMPARE(zoneTickWeights(offsets, std::vector<TimeSec>{times[1]}, 0),
                 std::vector<TickWeight>{TickWeight::Year});
        // 22:00 UTC in January falls in CET, one hour ahead of UTC.
        QCOMPARE(offsets.offsetSecAt(times[0]), 3600);
    }

    void labelsInTheZone()
    {
        const ZoneTimeLabels labels(QStringLiteral("Asia/Kathmandu"));
        // 18:15 UTC on 5 March is 00:00 on 6 March in Kathmandu.
        const TimeSec midnight = utc(2026, 3, 5, 18, 15);
        // Day labels show month and day, and month labels show year and month, both from the
        // zone's calendar.
        QCOMPARE(labels.tickLabel(midnight, TickWeight::Day), QStringLiteral("03-06"));
        QCOMPARE(labels.tickLabel(midnight, TickWeight::Month), QStringLiteral("2026-03"));
        // The year label comes from the local date: 31 December in UTC is already 2026 in
        // Kathmandu.
        QCOMPARE(labels.tickLabel(utc(2025, 12, 31, 18, 15), TickWeight::Year), QStringLiteral("2026"));
        QCOMPARE(labels.tickLabel(midnight + 3600, TickWeight::Hour), QStringLiteral("01:00"));
        // midnight + 61 is 00:01:01 local, and the second-weight label shows it as 00:01, hours
        // and minutes only.
        QCOMPARE(labels.tickLabel(midnight + 61, TickWeight::Second), QStringLiteral("00:01"));
        // The crosshair label carries the full local date and the minute.
        QCOMPARE(labels.crosshairLabel(midnight + 60), QStringLiteral("2026-03-06 00:01"));
    }

    void canvasTakesTheZone()
    {
        talvo::canvas::ChartCanvas canvas;
        auto& candles = canvas.model().addCandleSeries(0);
        std::vector<talvo::canvas::CandleRecord> records;
        // Forty-eight 15-minute candles from 12:00 to 23:45 UTC cover 17:45 to 05:30 in Kathmandu,
        // so a local midnight lies among them; only their times matter here.
        for (int i = 0; i < 48; ++i)
            records.push_back({utc(2026, 3, 5, 12) + i * 900, 10, 11, 9, 10.5});
        candles.setData(records);
        canvas.resize(1200, 300);
        canvas.setBarSpacing(24);
        canvas.setRightOffset(0);
        // The spy is created before the formatter is set, so the tick change the formatter causes
        // is counted.
        QSignalSpy ticksChanged(&canvas, &talvo::canvas::ChartCanvas::timeTicksChanged);
        canvas.setTimeLabelFormatter(std::make_shared<ZoneTimeLabels>(QStringLiteral("Asia/Kathmandu")));
        // Forces a layout so the ticks are recomputed under the new formatter.
        canvas.canvasLayout();
        QVERIFY(ticksChanged.count() >= 1);
        const auto& ticks = canvas.timeTicks();
        const auto day =
            std::find_if(ticks.begin(), ticks.end(), [](const auto& t) { return t.weight == TickWeight::Day; });
        QVERIFY(day != ticks.end());
        // The first day tick sits at Kathmandu midnight, 18:15 UTC, not at UTC midnight.
        QCOMPARE(day->time, utc(2026, 3, 5, 18, 15));
    }

    // Rows give the instrument's zone, the user's zone and the zone the exchange row should show,
    // where an empty string means no row.
    void exchangeRowOnlyWhenZonesDiffer_data()
    {
        QTest::addColumn<QString>("instrument");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("shown");
        QTest::newRow("same zone") << QStringLiteral("Europe/Budapest") << QStringLiteral("Europe/Budapest")
                                   << QString();
        QTest::newRow("other zone") << QStringLiteral("America/New_York") << QStringLiteral("Europe/Budapest")
                                    << QStringLiteral("America/New_York");
        QTest::newRow("no zone") << QString() << QStringLiteral("Europe/Budapest") << QString();
        // A string that does not resolve as a zone name is treated like having no zone.
        QTest::newRow("unusable zone") << QStringLiteral("../../etc/passwd") << QStringLiteral("Europe/Budapest")
                                       << QString();
    }

    void exchangeRowOnlyWhenZonesDiffer()
    {
        QFETCH(QString, instrument);
        QFETCH(QString, user);
        QFETCH(QString, shown);
        const auto zoneToShow = exchangeZoneToShow(instrument, user);
        // value_or maps "no row" to an empty string, so one column covers both outcomes.
        QCOMPARE(zoneToShow.value_or(QString()), shown);
    }

    void exchangeRowLabels()
    {
        const QString newYork = QStringLiteral("America/New_York");
        // The moment for the zone label's offset, in milliseconds; in January New York is on
        // standard time.
        const qint64 winterNowMs = utc(2026, 1, 15, 12) * 1000;
        // New York is at UTC−5 in January: its midnight is 05:00 UTC.
        const std::vector<talvo::canvas::TimeTick> marks{
            {0, -3, utc(2026, 1, 14, 4), TickWeight::Hour},   // left of the plot
            {1, 10.6, utc(2026, 1, 14, 4), TickWeight::Hour}, // 23:00 the day before
            {2, 120, utc(2026, 1, 14, 5), TickWeight::Day},   // midnight in New York
            {3, 300, utc(2026, 1, 14, 23), TickWeight::Day},  // the user's midnight, 18:00 in New York
            {4, 400, utc(2026, 2, 1, 5), TickWeight::Month},  // first of the month, midnight
            {5, 500, utc(2026, 1, 1, 5), TickWeight::Year},   // new year, midnight
            {6, 640, utc(2026, 1, 14, 6, 30), TickWeight::Minute30},
            {7, 640.4, utc(2026, 1, 14, 7), TickWeight::Hour}, // right of the plot
        };
        // Marks left of the plot or past its width of 640 are dropped, while 640 itself stays. x
        // is rounded, so 10.6 becomes 11. Each label is the mark's New York time, in the form its
        // weight asks for.
        const ExchangeRow row = exchangeRow(marks, 640, newYork, winterNowMs);
        QCOMPARE(row.plotWidth, 640);
        QCOMPARE(row.zoneLabel, QStringLiteral("New York UTC\u22125"));
        // At x 300 the mark is the user's midnight but 18:00 in New York, so its label carries the
        // date and the time rather than the date alone.
        const std::vector<ExchangeRowLabel> expected{
            {11, QStringLiteral("23:00")},    {120, QStringLiteral("01-14")}, {300, QStringLiteral("01-14 18:00")},
            {400, QStringLiteral("2026-02")}, {500, QStringLiteral("2026")},  {640, QStringLiteral("01:30")}};
        QCOMPARE(row.labels, expected);
        // An offset with minutes keeps them, as in +5:45.
        QCOMPARE(exchangeZoneLabel(QStringLiteral("Asia/Kathmandu"), winterNowMs),
                 QStringLiteral("Kathmandu UTC+5:45"));
    }

    void exchangeCursor()
    {
        const QString newYork = QStringLiteral("America/New_York");
        // In July New York is at UTC−4, so 12:00 UTC reads 08:00. The cursor at x 100 lies inside
        // the 640-wide plot.
        QCOMPARE(exchangeCursorText(utc(2026, 7, 1, 12), 100, 640, newYork),
                 std::optional<QString>(QStringLiteral("2026-07-01 08:00")));
        // With no time there is no text, and an x of 641, past the plot width, gives none either.
        QCOMPARE(exchangeCursorText(std::nullopt, 100, 640, newYork), std::nullopt);
        QCOMPARE(exchangeCursorText(utc(2026, 7, 1, 12), 641, 640, newYork), std::nullopt);
    }

    void stripRedrawsOnlyAChangedRow()
    {
        ExchangeTimeStrip strip;
        strip.resize(700, 18);
        const ExchangeRow row{640, QStringLiteral("New York UTC\u22125"), {{11, QStringLiteral("23:00")}}};
        // setRow reports whether the row differs from the one held, and rowChanges counts only the
        // accepted rows.
        QVERIFY(strip.setRow(row));
        QVERIFY(!strip.setRow(row));
        QCOMPARE(strip.rowChanges(), 1);
        ExchangeRow wider = row;
        // A different plot width alone counts as a change.
        wider.plotWidth = 650;
        QVERIFY(strip.setRow(wider));
        QCOMPARE(strip.rowChanges(), 2);
        strip.setCursorLabel(QStringLiteral("2026-01-14 23:00"), 300);
        // Grabbing paints the strip with its row and cursor label; only a non-null image is
        // checked.
        const QImage image = strip.grab().toImage();
        QVERIFY(!image.isNull());
    }
};

// Returns QTest::qExec's result, which is zero when every test passes; the view main adds these
// results up.
int runTimeAxisTest(int argc, char** argv)
{
    TimeAxisTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_time_axis.moc"
