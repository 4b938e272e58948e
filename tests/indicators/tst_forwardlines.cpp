/*
 * Qt tests for two things: how forward wants are built from preferences, access and the visible
 * codes, and how forward line values are compared with the final line. The helpers make predicting
 * chart items, preferences from code and entry pairs, and series on a 5-minute grid. The wants
 * tests go from preferences to forwardWants or userForwardWants and then to the request parameter
 * string. The error tests place forward and final series on the same grid and query forwardValueAt
 * or meanAbsErrorsInView with a final time that bounds what can be judged.
 */
#include "tst_forwardlines.h"

#include "ui/indicators/ForwardErrors.h"
#include "ui/indicators/ForwardWants.h"
#include "ui/market/ForwardSyntax.h"

#include <QTest>

using namespace talvo::indicators;
using talvo::market::ForwardWant;
using talvo::market::ForwardWants;
using talvo::market::Series;

namespace {

// Marks the item as predicting. The optional flag lets a test make a signal-only item, which the
// wants tests expect to be skipped.
ChartIndicator predicting(const QString& code, bool signalOnly = false)
{
    ChartIndicator item;
    item.code = code;
    item.predicts = true;
    item.signalOnly = signalOnly;
    return item;
}

ForwardPrefs prefsWith(std::initializer_list<std::pair<const char*, CodeForwardPrefs>> codes, bool on = true)
{
    ForwardPrefs prefs;
    prefs.on = on;
    for (const auto& [code, entry] : codes)
        prefs.codes.insert(QString::fromLatin1(code), entry);
    return prefs;
}

// Points every 5 minutes from `start` (epoch s) with the given values.
Series series(qint64 start, std::initializer_list<double> values)
{
    // Each value sits 300 s after the previous one, so series(t0, {10, 11, 12}) lands at t0,
    // t0+300 and t0+600.
    Series points;
    qint64 time = start;
    for (double value : values) {
        points.push_back({time, value});
        time += 300;
    }
    return points;
}

// The step is 5 minutes and leads start at 1, which matches the 300 s grid of series().
const ForwardSpec kFiveMinute{20, 5, 1};

} // namespace

void ForwardLinesTest::noWantsWithoutLinesAccess()
{
    const ForwardPrefs prefs = prefsWith({{"DEMA-1a", {true, {1, 2}}}});
    // The first access flag is false, so no wants are built even though a code has chosen leads.
    QVERIFY(forwardWants(prefs, forwardAccess(false, true), {QStringLiteral("DEMA-1a")}).empty());
}

void ForwardLinesTest::wantsAskChosenLeads()
{
    ForwardPrefs prefs = prefsWith({{"DEMA-3a", {true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16}}}, {"DEMA-1a", {true, {}}}});
    prefs.at = DrawAt::Forecast;
    const ForwardWants wants = forwardWants(prefs, forwardAccess(true, true),
                                            {QStringLiteral("DEMA-3a"), QStringLiteral("DEMA-1a"),
                                             QStringLiteral("FREQ-5min"), QStringLiteral("ZIVIZ-60min")});
    // DEMA-1a is on but has no leads, and ZIVIZ-60min has no spec, so only two wants remain.
    // FREQ-5min has no entry and gets lead 0 plus the default first five, 0..5.
    QCOMPARE(wants.size(), std::size_t(2));
    QCOMPARE(wants.at(QStringLiteral("FREQ-5min")), (ForwardWant{DrawAt::Forecast, {0, 1, 2, 3, 4, 5}}));
    // Each want appears as "code:runs", with the wants separated by commas.
    QCOMPARE(talvo::market::forwardParameter(wants), QStringLiteral("DEMA-3a:1-10.16,FREQ-5min:0-5"));
    QVERIFY(talvo::market::wantsForecast(wants));
    // Without the second access flag, the stored Forecast setting is asked as Target.
    const ForwardWants targetOnly = forwardWants(prefs, forwardAccess(true, false), {QStringLiteral("DEMA-3a")});
    QCOMPARE(targetOnly.at(QStringLiteral("DEMA-3a")).at, DrawAt::Target);
}

void ForwardLinesTest::userWantsFollowSwitches()
{
    const QList<ChartIndicator> items = {predicting(QStringLiteral("DEMA-1a")), predicting(QStringLiteral("DEMA-2a")),
                                         predicting(QStringLiteral("MFRACTAL-1"), true),
                                         predicting(QStringLiteral("NWE-15min"))};
    const ForwardPrefs prefs = prefsWith(
        {{"DEMA-1a", {true, {1}}}, {"DEMA-2a", {false, {1}}}, {"MFRACTAL-1", {true, {1}}}, {"NWE-15min", {true, {2}}}});
    const QSet<QString> visible = {QStringLiteral("DEMA-1a"), QStringLiteral("DEMA-2a"), QStringLiteral("MFRACTAL-1")};
    const ForwardWants wants = userForwardWants(prefs, forwardAccess(true, false), items, visible);
    // DEMA-2a is off, MFRACTAL-1 is signal-only and NWE-15min is not visible, so only DEMA-1a
    // remains. With the master switch off, nothing is wanted even with full access.
    QCOMPARE(wants.size(), std::size_t(1));
    QVERIFY(wants.count(QStringLiteral("DEMA-1a")));

    ForwardPrefs masterOff = prefs;
    masterOff.on = false;
    QVERIFY(userForwardWants(masterOff, forwardAccess(true, true), items, visible).empty());
}

void ForwardLinesTest::coveringLeads()
{
    // True when every needed lead is among those held. An empty need is always covered, and {2, 3}
    // fails against {1, 2} because of 3.
    QVERIFY(leadsCover({0, 1, 2, 5}, {1, 5}));
    QVERIFY(leadsCover({1}, {}));
    QVERIFY(!leadsCover({1, 2}, {2, 3}));
}

void ForwardLinesTest::valueAndError()
{
    const qint64 t0 = 1'700'000'100;
    const Series forward = series(t0, {10, 11, 12});
    const Series finalLine = series(t0, {9, 11.5, 12});
    // In Target mode the value is the forward point at the queried time, and the error is forward
    // minus final at that same time: 11 − 11.5 = −0.5.
    const auto hit = forwardValueAt(forward, finalLine, t0 + 300, 2, kFiveMinute, DrawAt::Target, t0 + 600);
    QVERIFY(hit);
    QCOMPARE(hit->value, 11.0);
    QCOMPARE(hit->error, std::optional<double>(-0.5));

    // t0+1 is not on the grid, so there is no value. If the queried time is past the final time,
    // or the final time is unknown, a value is returned without an error.
    QVERIFY(!forwardValueAt(forward, finalLine, t0 + 1, 2, kFiveMinute, DrawAt::Target, t0 + 600));
    const auto notFinal = forwardValueAt(forward, finalLine, t0 + 600, 2, kFiveMinute, DrawAt::Target, t0 + 300);
    QVERIFY(notFinal && !notFinal->error);
    const auto unknownFinal = forwardValueAt(forward, finalLine, t0, 2, kFiveMinute, DrawAt::Target, std::nullopt);
    QVERIFY(unknownFinal && !unknownFinal->error);
}

void ForwardLinesTest::forecastValueComparesLater()
{
    const qint64 t0 = 1'700'000'100;
    const Series forward = series(t0, {10, 11, 12});
    const Series finalLine = series(t0, {1, 2, 4});
    // Lead 2 drawn where it was made: it predicted the candle two 5-minute periods later.
    const auto hit = forwardValueAt(forward, finalLine, t0, 2, kFiveMinute, DrawAt::Forecast, t0 + 600);
    QVERIFY(hit);
    QCOMPARE(hit->error, std::optional<double>(6));
    const auto pastFinal = forwardValueAt(forward, finalLine, t0 + 300, 2, kFiveMinute, DrawAt::Forecast, t0 + 600);
    QVERIFY(pastFinal && !pastFinal->error);
}

void ForwardLinesTest::meanAbsoluteErrors()
{
    const qint64 t0 = 1'700'000'100;
    const Series finalLine = series(t0, {10, 10, 10, 10, 10});
    std::map<int, Series> lines;
    lines[1] = series(t0, {11, 8, 13, 100, 100});
    lines[2] = series(t0 + 1200, {7});
    const auto errors =
        meanAbsErrorsInView(lines, {1, 2, 3}, finalLine, t0 + 1, t0 + 1200, t0 + 900, kFiveMinute, DrawAt::Target);
    QCOMPARE(errors.size(), std::size_t(3));
    // Lead 1: t0 lies before the view and t0+1200 after the final time; three points compare.
    QCOMPARE(errors[0], (LeadError{1, (2.0 + 3.0 + 90.0) / 3, 3}));
    // Lead 2's only point is past the final time, and lead 3 has no series. Both get no mean and a
    // count of 0, in the order the leads were asked.
    QCOMPARE(errors[1], (LeadError{2, std::nullopt, 0}));
    QCOMPARE(errors[2], (LeadError{3, std::nullopt, 0}));
}

void ForwardLinesTest::noErrorsWithoutFinalTime()
{
    std::map<int, Series> lines;
    lines[1] = series(0, {1, 2});
    // Matching values still give no error when the final time is unknown.
    const auto errors =
        meanAbsErrorsInView(lines, {1}, series(0, {1, 2}), 0, 1000, std::nullopt, kFiveMinute, DrawAt::Target);
    QCOMPARE(errors, (std::vector<LeadError>{{1, std::nullopt, 0}}));
}
