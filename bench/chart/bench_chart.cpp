// Speed of the chart controller on a 1440 x 900 chart with every indicator type: a full update
// after a new store (data, visibility, markers, forward lines) with its redraw, at pixel ratio 1
// and 2, for 1,000 bars across the plot and 100,000 bars zoomed out; and a forming-candle update
// with its redraw (it should repaint the price pane only); a live poll (nothing merged, a new
// forming bar) at 1,000 … 100,000 bars as the chart applied it before (the whole store set again)
// and as it does now; and an older page of 400 bars merged at 10,000 and 100,000 bars. Prints
// median wall and process times.

#include "bench/chart/ChartFixture.h"
#include "ui/core/QtTimers.h"
#include "ui/drawing/ChartController.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <ctime>
#include <functional>

using namespace talvo;
using namespace talvo::drawing;

namespace {

// Processor time of every thread in the process, in milliseconds.
double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Sorts a copy. The input must not be empty, and even counts give the upper middle.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void measure(const QString& name, int runs, const std::function<void()>& step)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = processCpuMs();
        step();
        cpu.push_back(processCpuMs() - cpuStart);
        wall.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    qInfo("%-58s median wall %8.3f ms   median cpu %8.3f ms   (%d runs)", qPrintable(name), median(wall), median(cpu),
          runs);
}

// Members are built in declaration order, so the timers and host exist before the controller that
// receives them. The controller is destroyed first.
struct Chart final {
    explicit Chart(int bars)
        : fixture(fixture::makeChartFixture(bars, widgets::ThemeName::Dark))
    {
        host.resize(1440, 900);
        controller = std::make_unique<ChartController>(&host, timers, ChartCallbacks{});
        controller->setTheme(chartThemeOf(widgets::designTokens(widgets::ThemeName::Dark), widgets::ThemeName::Dark),
                             QStringLiteral("dark"));
        controller->setTimeFrame(fixture.tfSec);
        // Theme, time frame, composition, visibility, marks, forward lines and heat are all set
        // before the first store is handed over.
        controller->setComposition(fixture.composition);
        controller->setVisibility(fixture.visibility);
        controller->setSceneMarks(fixture.marks);
        controller->setForward(fixture.wants, QStringLiteral("fwd"));
        controller->setHeat({fixture.heat, 0.1, 1});
        controller->setStore(&fixture.store, fixture.future);
        host.show();
        // The canvas gets the host's 1440 × 900 size after the host is shown.
        controller->canvas()->resize(host.size());
    }
    void paint(double ratio)
    {
        canvas::ChartCanvas& canvas = *controller->canvas();
        // The target image is rebuilt only when the ratio changes, so repeated paints at one ratio
        // reuse the same image and keep allocation out of the timings.
        if (image.isNull() || image.devicePixelRatio() != ratio) {
            canvas.setPixelRatioOverride(ratio);
            image = QImage(canvas.size() * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
        }
        QPainter painter(&image);
        canvas.paintFrame(painter);
    }
    core::QtTimers timers;
    QWidget host;
    fixture::ChartFixture fixture;
    std::unique_ptr<ChartController> controller;
    QImage image;
};

} // namespace

class ChartBench final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/GeistMono-Variable.ttf")); }

    void fullUpdate_data()
    {
        QTest::addColumn<int>("bars");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<double>("ratio");
        QTest::newRow("1,000 x1") << 1000 << 1.3 << 1.0;
        QTest::newRow("1,000 x2") << 1000 << 1.3 << 2.0;
        QTest::newRow("100,000 x1") << 100000 << 0.5 << 1.0;
    }

    void fullUpdate()
    {
        QFETCH(int, bars);
        QFETCH(double, spacing);
        QFETCH(double, ratio);
        Chart chart(bars);
        chart.controller->canvas()->setBarSpacing(spacing);
        chart.paint(ratio);
        // 100,000 bars get 11 runs instead of 41.
        measure(QStringLiteral("new store + redraw, %1 bars, every type, x%2").arg(bars).arg(ratio),
                bars > 1000 ? 11 : 41, [&] {
                    chart.controller->setStore(&chart.fixture.store, chart.fixture.future);
                    chart.paint(ratio);
                });
        // Timing setStore alone next to setStore plus paint separates the cost of drawing from the
        // cost of applying the store.
        measure(QStringLiteral("new store without redraw, %1 bars").arg(bars), bars > 1000 ? 11 : 41,
                [&] { chart.controller->setStore(&chart.fixture.store, chart.fixture.future); });
    }

    void livePoll_data()
    {
        QTest::addColumn<int>("bars");
        QTest::newRow("1,000") << 1000;
        QTest::newRow("10,000") << 10000;
        QTest::newRow("100,000") << 100000;
    }

    void livePoll()
    {
        QFETCH(int, bars);
        Chart chart(bars);
        chart.paint(1);
        int tick = 0;
        // Resets the whole unchanged store before each forming bar. Rows above 10,000 bars get 11
        // runs.
        measure(QStringLiteral("live poll as a whole store, %1 bars").arg(bars), bars > 10000 ? 11 : 41, [&] {
            chart.controller->setStore(&chart.fixture.store, chart.fixture.future);
            chart.controller->setForming(fixture::formingBar(chart.fixture, tick++));
        });
        measure(QStringLiteral("live poll as a change, %1 bars").arg(bars), 201, [&] {
            // An empty change merges nothing, so only the forming bar is new. tick keeps counting
            // across all three timings, so every run gets a different close.
            chart.controller->applyStoreChange(market::StoreChange{}, chart.fixture.future);
            chart.controller->setForming(fixture::formingBar(chart.fixture, tick++));
        });
        measure(QStringLiteral("live poll as a change + redraw, %1 bars").arg(bars), 201, [&] {
            chart.controller->applyStoreChange(market::StoreChange{}, chart.fixture.future);
            chart.controller->setForming(fixture::formingBar(chart.fixture, tick++));
            chart.paint(1);
        });
    }

    void olderPage_data()
    {
        QTest::addColumn<int>("bars");
        QTest::newRow("10,000") << 10000;
        QTest::newRow("100,000") << 100000;
    }

    void olderPage()
    {
        QFETCH(int, bars);
        constexpr int kPage = 400;
        Chart chart(bars);
        chart.paint(1);
        market::ChartStore& store = chart.fixture.store;
        // Each run puts a page of older bars (and every line's points at them) in front.
        const auto prependPage = [&]() {
            const qint64 first = store.bars.front().time;
            const qint64 tf = chart.fixture.tfSec;
            market::StoreChange change;
            // Records the range the page covers, from 400 bars before the old first time to one
            // second before it.
            change.addBars({first - kPage * tf, first - 1});
            for (int i = 1; i <= kPage; ++i) {
                const market::Bar& next = store.bars.front();
                // Each new front bar copies the current front bar, so all 400 repeat the old first
                // bar's prices at earlier times.
                store.bars.push_front({first - i * tf, next.open, next.high, next.low, next.close, false});
                store.volume.push_front({first - i * tf, store.volume.front().value, true});
            }
            for (auto& [code, series] : store.ind) {
                if (series.line.empty())
                    continue;
                // Only non-empty lines get points and a range in the change; an empty line is left
                // as it is.
                for (int i = 1; i <= kPage; ++i)
                    series.line.push_front({first - i * tf, series.line.front().value});
                change.addCode(code, {first - kPage * tf, first - 1});
            }
            return change;
        };
        std::vector<double> apply;
        std::vector<double> applyAndDraw;
        for (int run = 0; run < 11; ++run) {
            const market::StoreChange change = prependPage();
            const double start = processCpuMs();
            // Only processor time is taken here. apply covers the merge and applyAndDraw the merge
            // plus the repaint.
            chart.controller->applyStoreChange(change, chart.fixture.future);
            const double applied = processCpuMs();
            chart.paint(1);
            apply.push_back(applied - start);
            applyAndDraw.push_back(processCpuMs() - start);
        }
        qInfo("%-58s median cpu %8.3f ms   with redraw %8.3f ms",
              qPrintable(QStringLiteral("older page of 400 as a change, %1 bars").arg(bars)), median(apply),
              median(applyAndDraw));
        std::vector<double> whole;
        for (int run = 0; run < 5; ++run) {
            // The returned change is discarded; the whole store is set again after its page grows.
            // Over the two loops the store gains 16 pages, or 6,400 bars.
            prependPage();
            const double start = processCpuMs();
            chart.controller->setStore(&store, chart.fixture.future);
            whole.push_back(processCpuMs() - start);
        }
        qInfo("%-58s median cpu %8.3f ms",
              qPrintable(QStringLiteral("older page of 400 as a whole store, %1 bars").arg(bars)), median(whole));
    }

    void formingUpdate()
    {
        Chart chart(1000);
        chart.controller->canvas()->setBarSpacing(1.3);
        chart.paint(1);
        int tick = 0;
        // Stats are reset after the first paint, so the counts cover only the 201 measured runs.
        chart.controller->canvas()->resetRenderStats();
        measure(QStringLiteral("forming candle + redraw, 1,000 bars"), 201, [&] {
            chart.controller->setForming(fixture::formingBar(chart.fixture, tick++));
            chart.paint(1);
        });
        const canvas::RenderStats& stats = chart.controller->canvas()->renderStats();
        // If each forming update repaints only the price pane, pane layer renders stay close to
        // the frame count. Time axis renders show whether the axis was redrawn as well.
        qInfo("forming updates: %d frames, %d pane layer renders, %d time axis renders", stats.frames,
              stats.paneLayerRenders, stats.timeAxisRenders);
    }
};

QTEST_MAIN(ChartBench)
#include "bench_chart.moc"
