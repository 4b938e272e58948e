// The list merges behind every store change: fills that replace older values and only add
// newer ones, splices at a merge point, and covered ranges.

#include "ui/market/SeriesMerge.h"

#include <QTest>

using namespace talvo;
using namespace talvo::market;

namespace {

// Builds a Series from (time, value) pairs in the order they are given.
Series series(std::initializer_list<std::pair<qint64, double>> points)
{
    Series out;
    for (const auto& [t, v] : points)
        out.push_back({t, v});
    return out;
}

} // namespace

// Registers the column types that QTest data rows need.
Q_DECLARE_METATYPE(Series)
Q_DECLARE_METATYPE(std::vector<SecondsRange>)

class StoreMergeTest final : public QObject {
    Q_OBJECT

private slots:
    // mergeFilled(old, fresh, from, to, windowStart) only acts on times within [from, to]. Before
    // windowStart, fresh values replace the old ones and old points missing from the answer are
    // removed; from windowStart on, only times missing from old are added.
    void fillMerge_data()
    {
        QTest::addColumn<Series>("old");
        QTest::addColumn<Series>("fresh");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<qint64>("windowStart");
        QTest::addColumn<Series>("expected");
        const Series old = series({{10, 1}, {20, 1}, {30, 1}, {40, 1}, {50, 1}});
        QTest::newRow("before the window the fill replaces")
            << old << series({{20, 2}, {30, 2}}) << qint64(20) << qint64(30) << qint64(100)
            << series({{10, 1}, {20, 2}, {30, 2}, {40, 1}, {50, 1}});
        QTest::newRow("a replaced point the answer lacks goes")
            << old << series({{20, 2}}) << qint64(20) << qint64(30) << qint64(100)
            << series({{10, 1}, {20, 2}, {40, 1}, {50, 1}});
        // With windowStart at 20: time 10 is before the window and becomes 2, time 20 is a hole
        // and gets 2, and time 30 already exists, so it keeps 1.
        QTest::newRow("from the window on only holes are filled")
            << series({{10, 1}, {30, 1}}) << series({{10, 2}, {20, 2}, {30, 2}}) << qint64(10) << qint64(30)
            << qint64(20) << series({{10, 2}, {20, 2}, {30, 1}});
        QTest::newRow("points outside the range are ignored")
            << old << series({{5, 9}, {20, 2}, {60, 9}}) << qint64(15) << qint64(25) << qint64(100)
            << series({{10, 1}, {20, 2}, {30, 1}, {40, 1}, {50, 1}});
        QTest::newRow("into an empty list") << Series{} << series({{20, 2}, {30, 2}}) << qint64(0) << qint64(100)
                                            << qint64(100) << series({{20, 2}, {30, 2}});
    }

    void fillMerge()
    {
        QFETCH(Series, old);
        QFETCH(Series, fresh);
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(qint64, windowStart);
        QFETCH(Series, expected);
        mergeFilled(old, fresh, from, to, windowStart);
        QCOMPARE(old, expected);
    }

    // Old points before the merge point stay (10), new points from it on replace the rest (20,
    // 40), and the new point 5, which lies before the merge point, is dropped.
    void spliceKeepsOldPointsBeforeTheMergePoint()
    {
        Series merged = series({{10, 1}, {20, 1}, {30, 1}});
        spliceAt(merged, series({{5, 2}, {20, 2}, {40, 2}}), qint64(20));
        QCOMPARE(merged, series({{10, 1}, {20, 2}, {40, 2}}));
    }

    // addCover keeps ranges sorted and joins those it overlaps: adding [4, 12] to [1, 5] and [10,
    // 20] gives [1, 20]. A range with from greater than to is ignored.
    void covers_data()
    {
        QTest::addColumn<std::vector<SecondsRange>>("start");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<std::vector<SecondsRange>>("expected");
        QTest::newRow("into empty") << std::vector<SecondsRange>{} << qint64(1) << qint64(5)
                                    << std::vector<SecondsRange>{{1, 5}};
        QTest::newRow("before") << std::vector<SecondsRange>{{10, 20}} << qint64(1) << qint64(5)
                                << std::vector<SecondsRange>{{1, 5}, {10, 20}};
        QTest::newRow("bridging two") << std::vector<SecondsRange>{{1, 5}, {10, 20}, {30, 40}} << qint64(4)
                                      << qint64(12) << std::vector<SecondsRange>{{1, 20}, {30, 40}};
        QTest::newRow("empty range ignored")
            << std::vector<SecondsRange>{{1, 5}} << qint64(9) << qint64(8) << std::vector<SecondsRange>{{1, 5}};
    }

    void covers()
    {
        QFETCH(std::vector<SecondsRange>, start);
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(std::vector<SecondsRange>, expected);
        addCover(start, from, to);
        QCOMPARE(start, expected);
        // Both ends of each range count as covered.
        for (const SecondsRange& range : expected) {
            QVERIFY(isCovered(start, range.from) && isCovered(start, range.to));
        }
        // intersectCovers keeps the overlap of each pair: [1, 10] with [5, 25] gives [5, 10], and
        // [20, 30] gives [20, 25].
        QCOMPARE(intersectCovers({{1, 10}, {20, 30}}, {{5, 25}}), (std::vector<SecondsRange>{{5, 10}, {20, 25}}));
    }
};

// Returns the failure count from qExec for main to add up.
int runStoreMergeTests(int argc, char** argv)
{
    StoreMergeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_store_merge.moc"
