// The small chart's arithmetic: where values land in its 600 units, the fitted y range (none, a
// single value, a widened span; points outside the x range left out), and the path a line takes
// from the last point before the range to the first after it, skipping missing values.

#include "ForecastTests.h"
#include "ui/chart/forecast/SmallChart.h"

#include <QTest>

#include <cmath>

using namespace talvo::forecast;

Q_DECLARE_METATYPE(talvo::forecast::ValueRange)
Q_DECLARE_METATYPE(std::vector<talvo::forecast::ChartPoint>)

namespace {

SmallLine lineOf(std::vector<ChartPoint> points)
{
    SmallLine line;
    line.points = std::move(points);
    return line;
}

} // namespace

class SmallChartTest final : public QObject {
    Q_OBJECT

private slots:
    void mapping()
    {
        QCOMPARE(smallChartX(5, ValueRange{0, 10}), 300.0);
        QCOMPARE(smallChartX(10, ValueRange{0, 10}), 600.0);
        QCOMPARE(smallChartX(7, ValueRange{3, 3}), 300.0); // no span: the middle
        QCOMPARE(smallChartY(0, ValueRange{0, 100}, 150), 150.0);
        QCOMPARE(smallChartY(100, ValueRange{0, 100}, 150), 0.0);
        QCOMPARE(smallChartY(9, ValueRange{2, 2}, 120), 60.0);
    }

    void fitted_data()
    {
        QTest::addColumn<std::vector<ChartPoint>>("points");
        QTest::addColumn<ValueRange>("range");
        QTest::newRow("none") << std::vector<ChartPoint>{} << ValueRange{0, 1};
        QTest::newRow("only missing values") << std::vector<ChartPoint>{{1, NAN}, {2, INFINITY}} << ValueRange{0, 1};
        QTest::newRow("a single value") << std::vector<ChartPoint>{{1, 5}, {2, 5}} << ValueRange{4, 6};
        QTest::newRow("widened by 6 %") << std::vector<ChartPoint>{{1, 10}, {2, 60}} << ValueRange{7, 63};
        QTest::newRow("outside the x range left out")
            << std::vector<ChartPoint>{{-5, 1000}, {1, 10}, {2, 60}, {11, -1000}} << ValueRange{7, 63};
    }

    void fitted()
    {
        QFETCH(std::vector<ChartPoint>, points);
        QFETCH(ValueRange, range);
        const ValueRange fitted = fittedRange({lineOf(points)}, ValueRange{0, 10});
        QVERIFY2(std::abs(fitted.from - range.from) < 1e-9 && std::abs(fitted.to - range.to) < 1e-9,
                 qPrintable(QStringLiteral("%1 … %2").arg(fitted.from).arg(fitted.to)));
    }

    void pathReachesOnePointBeyondEachEdge()
    {
        const SmallLine line = lineOf({{-3, 1}, {-2, 2}, {-1, NAN}, {2, 3}, {5, 4}, {11, 5}, {12, 6}});
        const std::vector<QPointF> path = drawnPath(line, ValueRange{0, 10}, ValueRange{0, 10}, 100);
        QCOMPARE(path.size(), size_t(4)); // from x −2 (the missing −1 skipped) to x 11
        QCOMPARE(path.front().x(), -120.0);
        QCOMPARE(path.front().y(), 80.0);
        QCOMPARE(path.back().x(), 660.0);
    }
};

int runSmallChartTests(int argc, char** argv)
{
    SmallChartTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_small_chart.moc"
