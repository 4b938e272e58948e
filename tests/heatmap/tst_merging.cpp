// Merged columns, their most-recently-used versions, the merge factors of a zoom and the colour
// scale by percentile.

#include "HeatScene.h"
#include "ui/drawing/heatmap/ColumnStore.h"
#include "ui/drawing/heatmap/HeatScale.h"
#include "ui/drawing/heatmap/MergedColumn.h"

#include <QTest>

#include <numeric>

using namespace talvo::heatmap;
using talvo::market::HeatColumn;

using Quantities = std::vector<double>;
// Registers the quantity vector as a metatype so QTest data columns and QFETCH can carry it.
Q_DECLARE_METATYPE(Quantities)

class MergingTest final : public QObject {
    Q_OBJECT

private slots:
    void mergesRowsByFactor_data()
    {
        QTest::addColumn<qint64>("row");
        QTest::addColumn<qint64>("factor");
        QTest::addColumn<Quantities>("bid");
        QTest::addColumn<Quantities>("ask");
        QTest::addColumn<qint64>("mergedRow");
        QTest::addColumn<Quantities>("mergedBid");
        QTest::addColumn<Quantities>("mergedAsk");
        // In every case, cells holds bid plus ask for each merged row.
        QTest::addColumn<Quantities>("cells");
        // Rows 5 … 9 of step 0.5; asks shorter than bids.
        const Quantities bid{1, 0, 2, 3, 4};
        // The ask side is shorter than the bid side. The merged asks still cover rows 5 … 9,
        // padded with zeros.
        const Quantities ask{0, 5, 6};
        // At factor 2 the bid sums are 1, 0 + 2 and 3 + 4, and the ask sums are 0, 5 + 6 and 0.
        // That gives cells 1, 13 and 7 in the next case.
        QTest::newRow("f=1 as it is") << qint64(5) << qint64(1) << bid << ask << qint64(5) << Quantities{1, 0, 2, 3, 4}
                                      << Quantities{0, 5, 6, 0, 0} << Quantities{1, 5, 8, 3, 4};
        // Rows 5 | 6 7 | 8 9 → merged rows 2, 3, 4.
        QTest::newRow("f=2") << qint64(5) << qint64(2) << bid << ask << qint64(2) << Quantities{1, 2, 7}
                             << Quantities{0, 11, 0} << Quantities{1, 13, 7};
        // Rows 5 6 7 | 8 9 → merged rows 1, 2.
        QTest::newRow("f=4") << qint64(5) << qint64(4) << bid << ask << qint64(1) << Quantities{3, 7}
                             << Quantities{11, 0} << Quantities{14, 7};
        // Negative rows floor towards minus infinity: −3 −2 −1 0 → merged −1 and 0.
        QTest::newRow("f=2 below zero") << qint64(-3) << qint64(2) << Quantities{1, 1, 1, 1} << Quantities{}
                                        << qint64(-2) << Quantities{1, 2, 1} << Quantities{0, 0, 0}
                                        << Quantities{1, 2, 1};
        // Zero, negative and non-numbers are skipped.
        QTest::newRow("bad quantities") << qint64(0) << qint64(2) << Quantities{-4, qQNaN(), 0, 2} << Quantities{}
                                        << qint64(0) << Quantities{0, 2} << Quantities{0, 0} << Quantities{2};
    }

    void mergesRowsByFactor()
    {
        QFETCH(qint64, row);
        QFETCH(qint64, factor);
        QFETCH(Quantities, bid);
        QFETCH(Quantities, ask);
        // Builds minute 0 with rows of step 0.5 starting at the fetched row. The merged step must
        // be the row step times the factor, e.g. 0.5 × 4 = 2.
        const MergedColumn merged = mergeColumn(heatColumn(0, 0.5, row, bid, ask), factor);
        QCOMPARE(merged.step, 0.5 * double(factor));
        QTEST(merged.row, "mergedRow");
        QTEST(merged.bid, "mergedBid");
        QTEST(merged.ask, "mergedAsk");
        QTEST(merged.cells, "cells");
    }

    void levelsFollowScaleAndThreshold_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("threshold");
        QTest::addColumn<int>("level");
        // The level is round(value / scale × 63) + 1, capped at 64, and 0 for nothing. For
        // example, 0.1 / 100 × 63 = 0.063 rounds to 0, so a tiny positive value still gets level
        // 1.
        QTest::newRow("at the scale") << 100.0 << 0.0 << 64;
        QTest::newRow("above the scale") << 1000.0 << 0.0 << 64;
        QTest::newRow("half") << 50.0 << 0.0 << 33; // round(31.5) + 1
        QTest::newRow("tiny is the weakest colour") << 0.1 << 0.0 << 1;
        // The threshold is a share of the scale: 0.1 × 100 = 10 hides 9.9 but shows 10, which is
        // round(6.3) + 1 = 7.
        QTest::newRow("below the threshold") << 9.9 << 0.1 << 0;
        QTest::newRow("at the threshold") << 10.0 << 0.1 << 7;
        QTest::newRow("nothing") << 0.0 << 0.0 << 0;
    }

    void levelsFollowScaleAndThreshold()
    {
        QFETCH(double, value);
        QFETCH(double, threshold);
        QTEST(int(heatLevel(value, 100, threshold)), "level");
    }

    void keepsThreeMostRecentlyUsedVersions()
    {
        // Eight rows of step 1 from row 0, with bids 1 … 8.
        const HeatColumn column = heatColumn(0, 1, 0, {1, 2, 3, 4, 5, 6, 7, 8});
        MergedVersions versions;
        // Keeps the address of the factor 1 version so the test can later check that it is reused,
        // not rebuilt.
        const MergedColumn* first = &versions.at(column, 1).merged();
        versions.at(column, 2);
        versions.at(column, 4);
        // factors() lists the kept versions newest first.
        QCOMPARE(versions.factors(), (std::vector<qint64>{4, 2, 1}));
        // Using 1 again keeps the same version and makes it the newest.
        QCOMPARE(&versions.at(column, 1).merged(), first);
        QCOMPARE(versions.factors(), (std::vector<qint64>{1, 4, 2}));
        // A fourth factor pushes out the least recently used.
        versions.at(column, 8);
        QCOMPARE(versions.factors(), (std::vector<qint64>{8, 1, 4}));
        // At factor 8 all eight rows fall into one merged row: 1 + … + 8 = 36.
        QCOMPARE(versions.at(column, 8).merged().bid, (Quantities{36}));
    }

    void newLayerKeepsOnlyUnchangedColumns()
    {
        ColumnStore store;
        store.adopt(heatLayer({heatColumn(0, 1, 0, {1}), heatColumn(1, 1, 0, {2}), heatColumn(2, 1, 0, {3})}));
        // Merges every column at factor 2, so each column holds one version before the next layer
        // arrives.
        for (std::size_t i = 0; i < 3; ++i)
            store.merged(i, 2);
        // The grown column gets an extra row and a later upTo.
        HeatColumn grown = heatColumn(2, 1, 0, {3, 4});
        grown.upTo += 1000;
        store.adopt(heatLayer({heatColumn(0, 1, 0, {9}), heatColumn(1, 1, 0, {2}), grown, heatColumn(3, 1, 0, {5})}));
        QVERIFY(store.versions(0).factors().empty());                    // minute 0, same grid, new quantity
        QCOMPARE(store.versions(1).factors(), (std::vector<qint64>{2})); // minute 1, unchanged
        QVERIFY(store.versions(2).factors().empty());                    // minute 2 grew
        QVERIFY(store.versions(3).factors().empty());                    // minute 3 is new
        // Versions that were dropped are built again from the new layer's data on the next
        // request.
        QCOMPARE(store.merged(0, 1).merged().bid, (Quantities{9}));
        QCOMPARE(store.merged(2, 1).merged().bid, (Quantities{3, 4}));
    }

    void mergeFactorReachesOneDevicePixel_data()
    {
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("perPixel");
        QTest::addColumn<qint64>("factor");
        QTest::newRow("rows taller than a pixel") << 1.0 << 0.5 << qint64(1);
        QTest::newRow("exactly a pixel") << 1.0 << 1.0 << qint64(1);
        // Each row is a third of a pixel, and the expected factor is 4, not 3.
        QTest::newRow("a row a third of a pixel") << 1.0 << 3.0 << qint64(4);
        // A zero step gives factor 1.
        QTest::newRow("no step") << 0.0 << 3.0 << qint64(1);
    }

    void mergeFactorReachesOneDevicePixel()
    {
        QFETCH(double, step);
        QFETCH(double, perPixel);
        QTEST(mergeFactorFor(step, perPixel), "factor");
    }

    void mixedStepsMergeToComparableRows()
    {
        // At 0.8 per pixel the 0.5 rows need factor 2 and the 1.0 rows none. Both end at merged
        // step 1.0, so no value needs scaling.
        const MergeKey key = mergeKeyFor({0.5, 1.0}, 0.8);
        QCOMPARE(key.factorOf(0.5), qint64(2));
        QCOMPARE(key.factorOf(1.0), qint64(1));
        QCOMPARE(key.finestStep, 1.0);
        QCOMPARE(key.valueFactorOf(1.0), 1.0);
        // At 0.3 per pixel the 0.5 rows stay and the 1 rows are twice as tall: halved.
        const MergeKey finer = mergeKeyFor({0.5, 1.0}, 0.3);
        QCOMPARE(finer.finestStep, 0.5);
        // The value factor is the finest merged step over this step's merged step: 0.5 / 1.0.
        QCOMPARE(finer.valueFactorOf(1.0), 0.5);
    }

    void scaleIsThe98thPercentile()
    {
        std::vector<double> samples(100);
        std::iota(samples.begin(), samples.end(), 1.0);
        // The samples are reversed so the function has to order them itself.
        std::reverse(samples.begin(), samples.end());
        QCOMPARE(percentile98(samples), 98.0); // index ⌊0.98 × 99⌋ = 97 of 1 … 100
        std::vector<double> none;
        // An empty sample set gives scale 0.
        QCOMPARE(percentile98(none), 0.0);
    }

    void layerScaleUsesEveryColumnAtItsFactor()
    {
        // Ten columns of rows 1 … 10 each: 100 cells 1 … 100.
        std::vector<HeatColumn> columns;
        for (int c = 0; c < 10; ++c) {
            Quantities bid;
            for (int r = 1; r <= 10; ++r)
                bid.push_back(c * 10 + r);
            columns.push_back(heatColumn(c, 1, 0, bid));
        }
        ColumnStore store;
        store.adopt(heatLayer(columns));
        std::vector<double> samples;
        // At 0.5 per pixel nothing merges, so the 100 cells 1 … 100 give index 97, value 98. At 2
        // per pixel the 50 pair sums 3 + 4k give index ⌊0.98 × 49⌋ = 48, value 195.
        QCOMPARE(heatScaleOf(store, mergeKeyFor(store.steps(), 0.5), samples), 98.0);
        // Merged by 2 the cells are the pair sums 3, 7, … 199 (all rows of one height, so unscaled).
        QCOMPARE(heatScaleOf(store, mergeKeyFor(store.steps(), 2), samples), 195.0);
    }

    void largeLayersAreSampled()
    {
        QCOMPARE(sampleStride(100000), std::size_t(1));
        // The stride is the cell count over 100000, rounded up: 100001 needs 2 and 450000 needs 5.
        QCOMPARE(sampleStride(100001), std::size_t(2));
        QCOMPARE(sampleStride(450000), std::size_t(5));
        // 1000 columns of 400 rows, the values rising through the layer: every 4th cell is taken.
        std::vector<HeatColumn> columns;
        double value = 0;
        for (int c = 0; c < 1000; ++c) {
            // Values run 1 … 400000 in column order, so the k-th sample at stride 4 is 1 + 4k.
            Quantities bid(400);
            for (double& q : bid)
                q = ++value;
            columns.push_back(heatColumn(c, 1, 0, std::move(bid)));
        }
        ColumnStore store;
        store.adopt(heatLayer(columns));
        std::vector<double> samples;
        const double scale = heatScaleOf(store, mergeKeyFor(store.steps(), 0.5), samples);
        // 400000 cells at stride 4 give 100000 samples.
        QCOMPARE(samples.size(), std::size_t(100000));
        // The index is ⌊0.98 × 99999⌋ = 97999, so the scale is 1 + 4 × 97999.
        QCOMPARE(scale, 1.0 + 4.0 * std::floor(0.98 * 99999));
    }
};

int runMergingTest(int argc, char** argv)
{
    MergingTest test;
    // Returns QTest's result, which is zero when every case passes. main adds up the three
    // results.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_merging.moc"
