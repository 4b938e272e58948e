// The substitute service's forward lines: a function of the synthetic walk (the same request
// gives the same lines), each lead's forecast made from its own origin (a FREQ lead 0 is not the
// final value itself), and the lines drawn at the forecast time being the target-time lines moved
// k own periods earlier.

#include "devservice/IndicatorAnswer.h"
#include "devservice/MarketData.h"

#include <QJsonArray>
#include <QTest>

using namespace talvo::devservice;

namespace {

// One day in milliseconds; the helpers below count time in these units.
constexpr qint64 kDayMs = 86'400'000;
// Rounds the literal down to a whole multiple of a day so the synthetic history starts on a day
// boundary. For this literal the remainder is zero, so the value is unchanged.
constexpr qint64 kHistoryFromMs = 1'700'006'400'000 - 1'700'006'400'000 % kDayMs;

// Builds one indicator request for a single code: a 15-minute view, 200 values, as of 20 days
// after the history start, with the given forward leads for that code. `atForecast` chooses
// between lines drawn at the forecast time and lines drawn at the target time. The instrument
// comes from `data`, so the params should only be answered against that same MarketData.
IndicatorsParams paramsFor(MarketData& data, const QString& code, std::vector<int> leads, bool atForecast)
{
    IndicatorsParams params;
    params.instrument = data.instrument(QStringLiteral("BINANCE:BTCUSDT"));
    params.viewMinutes = 15;
    params.codes = {code};
    params.count = 200;
    // The 200 fifteen-minute values span 50 hours, so the whole window ends well inside the 20
    // days of walk before the as-of time.
    params.asOfMs = kHistoryFromMs + 20 * kDayMs;
    params.forward[code] = std::move(leads);
    params.forwardAtForecast = atForecast;
    params.mode = QStringLiteral("current");
    return params;
}

// Digs out `ind.<code>.fwd.v[index]`. `index` is the position in the lead list that was asked for,
// not the lead itself. Any missing key falls through Qt's default values to an empty array, so a
// missing line compares as empty rather than crashing.
QJsonArray lineOf(const QJsonObject& answer, const QString& code, int index)
{
    return answer.value("ind")
        .toObject()
        .value(code)
        .toObject()
        .value("fwd")
        .toObject()
        .value("v")
        .toArray()
        .at(index)
        .toArray();
}

} // namespace

class ForwardLinesTest final : public QObject {
    Q_OBJECT

private slots:
    // Two separate MarketData built from the same start must give identical lines. Index 1 is the
    // lead-5 line of the `{1, 5}` request.
    void sameWalkSameLines()
    {
        MarketData data(kHistoryFromMs);
        QVERIFY(data.instrument(QStringLiteral("BINANCE:BTCUSDT")));
        const QJsonObject first = indicatorsAnswer(data, paramsFor(data, QStringLiteral("DEMA-1a"), {1, 5}, false));
        MarketData again(kHistoryFromMs);
        const QJsonObject second = indicatorsAnswer(again, paramsFor(again, QStringLiteral("DEMA-1a"), {1, 5}, false));
        QCOMPARE(lineOf(first, QStringLiteral("DEMA-1a"), 1), lineOf(second, QStringLiteral("DEMA-1a"), 1));
    }

    // Lead 0 of FREQ is checked against the code's own values. Only positions where both are
    // numbers count, and more than half of them must differ.
    void leadZeroIsAForecastNotTheValue()
    {
        MarketData data(kHistoryFromMs);
        const QString code = QStringLiteral("FREQ-15min");
        const QJsonObject answer = indicatorsAnswer(data, paramsFor(data, code, {0}, false));
        const QJsonArray values = answer.value("ind").toObject().value(code).toObject().value("v").toArray();
        const QJsonArray lead0 = lineOf(answer, code, 0);
        int compared = 0;
        int differing = 0;
        // Bounded by both sizes, so lines of unequal length compare only their common prefix.
        for (int j = 0; j < values.size() && j < lead0.size(); ++j) {
            if (values.at(j).isDouble() && lead0.at(j).isDouble()) {
                ++compared;
                differing += values.at(j).toDouble() != lead0.at(j).toDouble() ? 1 : 0;
            }
        }
        // Keeps the test from passing on a window that has almost no numeric values.
        QVERIFY(compared > 100);
        QVERIFY2(differing > compared / 2, qPrintable(QStringLiteral("%1 of %2").arg(differing).arg(compared)));
    }

    // For lead 3, the forecast-time line at position j must equal the target-time line at j + 3.
    // This is the target line moved three own periods earlier.
    void forecastTimeIsTargetTimeMovedBack()
    {
        MarketData data(kHistoryFromMs);
        const QString code = QStringLiteral("DEMA-1a");
        const QJsonArray target = lineOf(indicatorsAnswer(data, paramsFor(data, code, {3}, false)), code, 0);
        const QJsonArray forecast = lineOf(indicatorsAnswer(data, paramsFor(data, code, {3}, true)), code, 0);
        // Both requests differ only in `forwardAtForecast`, so the two lines must be the same
        // length before they are compared shifted.
        QCOMPARE(target.size(), forecast.size());
        int compared = 0;
        for (int j = 0; j + 3 < target.size(); ++j) {
            // Positions whose target is not a number (null) are skipped. Only numeric targets are
            // compared.
            if (!target.at(j + 3).isDouble())
                continue;
            QCOMPARE(forecast.at(j).toDouble(), target.at(j + 3).toDouble());
            ++compared;
        }
        // At least 100 shifted matches are needed so that a mostly empty line cannot pass.
        QVERIFY(compared > 100);
    }
};

int runForwardLinesTests(int argc, char** argv)
{
    ForwardLinesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_forward_lines.moc"
