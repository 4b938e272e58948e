// The chart page as a user meets it, against the substitute service on loopback with a stored
// session and real timers: from creating the frame to the first chart frame painted with candles
// and indicators (with the answers on the way), the resident memory with 1m open and every
// indicator of the catalog shown, and each switch of time frame or instrument from the answers'
// arrival to the first frame of the new chart (wall and interface-thread CPU time).
// Run it a few times; one run is one cold start of the client in this process.

#include "bench/chart_page/PageProbe.h"
#include "tests/support/DevServiceProcess.h"
#include "ui/chart/ChartDriver.h"
#include "ui/chart/ChartPage.h"
#include "ui/chart/ChartWorkspace.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/core/NetworkStatus.h"
#include "ui/core/QtTimers.h"
#include "ui/drawing/canvas/ChartCanvas.h"
#include "ui/frame/AppFrame.h"
#include "ui/frame/FrameServices.h"
#include "ui/frame/Router.h"
#include "ui/indicators/ChartSettingsStore.h"
#include "ui/indicators/UserStores.h"
#include "ui/net/Credentials.h"
#include "ui/net/QtHttpTransport.h"

#include <QApplication>

#include <climits>
#include <cstdio>
#include <memory>

using namespace talvo;
using bench::Frame;
using bench::PageProbe;

namespace {

// These are the requests whose answers carry chart data; switchTo and allIndicators look for the
// last of them before a frame.
const QStringList kDataPaths{QStringLiteral("/candles"), QStringLiteral("/indicators")};
// Every wait is bounded by this; a stage that exceeds it prints why and fails the run.
constexpr int kBoundMs = 20000;

// Builds the client stack on a real transport wrapped by the probe, so every request of the frame
// passes through the probe, then runs the timed stages in order. The canvas lambda reads m_frame
// only when a paint arrives, which happens after startUp has made it.
class PageBench final {
public:
    PageBench(const testing::DevServiceProcess& service, const QString& token)
        : m_transport(service.baseUrl())
        , m_probe(
              m_transport, [this] { return page() ? static_cast<QObject*>(page()->canvas()) : nullptr; },
              [this](Frame& frame) { describe(frame); })
        , m_baseUrl(service.baseUrl())
    {
        // The token goes into the local store before any frame exists, so the store handed to the
        // frame in startUp already holds the session.
        m_store.setText(QString::fromLatin1(net::kSessionTokenKey), token);
    }
    // m_stores is declared after m_frame, so without the reset below it would be destroyed first.
    ~PageBench()
    {
        m_frame.reset(); // the page leaves before the stores it uses
    }

    bool run()
    {
        // Each stage runs only if the one before it succeeded. allIndicators changes the 1m
        // settings, so the switch before it puts the chart on 1m. The later switches cover changes
        // of instrument and changes of time frame.
        return startUp() && switchTo(QStringLiteral("BINANCE:BTCUSDT"), market::TimeFrame::M1) && allIndicators() &&
               switchTo(QStringLiteral("BINANCE:ETHUSDT"), market::TimeFrame::M1) &&
               switchTo(QStringLiteral("BINANCE:ETHUSDT"), market::TimeFrame::M5) &&
               switchTo(QStringLiteral("BINANCE:ETHUSDT"), market::TimeFrame::H1) &&
               switchTo(QStringLiteral("BINANCEF:BTCUSDT.P"), market::TimeFrame::H1) &&
               switchTo(QStringLiteral("BINANCE:BTCUSDT"), market::TimeFrame::M15);
    }

private:
    chart::ChartPage* page() const
    {
        // Returns nullptr before startUp, or while the current page is not a chart page.
        return m_frame ? qobject_cast<chart::ChartPage*>(m_frame->currentPage()) : nullptr;
    }

    // Fills frame from the model the canvas paints. The first candlestick series gives the candle
    // count and step. Each other non-empty series that the controller maps to an indicator code
    // adds one indicator series.
    void describe(Frame& frame) const
    {
        chart::ChartPage* current = page();
        drawing::ChartController& controller = current->workspace()->driver().controller();
        const canvas::ChartModel& model = current->canvas()->model();
        for (int pane = 0; pane < model.paneCount(); ++pane) {
            for (const canvas::Series* series : model.seriesOfPane(pane)) {
                if (series->kind() == canvas::SeriesKind::Candlestick && frame.candles == 0) {
                    frame.candles = series->size();
                    int step = INT_MAX;
                    // Takes the smallest gap over at most the last ten pairs: on 1m, times 60
                    // apart give 60, which switchTo compares with periodMs/1000. A single candle
                    // runs no iteration and leaves INT_MAX, which is stored as 0.
                    for (int i = std::max(1, series->size() - 10); i < series->size(); ++i)
                        step = std::min(step, int(series->timeAt(i) - series->timeAt(i - 1)));
                    frame.candleStepSec = step == INT_MAX ? 0 : step;
                } else if (series->size() > 0 && controller.codeOfSeries(series->id())) {
                    ++frame.indicatorSeries;
                }
            }
        }
    }

    // The first frame painted from `fromMs` on that `wanted` accepts.
    const Frame* frameAfter(double fromMs, const std::function<bool(const Frame&)>& wanted) const
    {
        // Frames are appended as they are painted, so the first match is the earliest.
        for (const Frame& frame : m_probe.frames()) {
            if (frame.startMs >= fromMs && wanted(frame))
                return &frame;
        }
        return nullptr;
    }

    void answerLine(const char* name, const QString& path, double fromMs) const
    {
        // For example, sent at 12.0 and answered at 30.5 prints 18.5 ms on the way.
        if (const bench::Exchange* answer = m_probe.firstAnswer(path, fromMs))
            std::printf("  %-22s sent %7.1f ms   answered %7.1f ms   (%.1f ms on the way)\n", name, answer->sentMs,
                        answer->answeredMs, answer->answeredMs - answer->sentMs);
        else
            std::printf("  %-22s no answer\n", name);
    }

    bool startUp()
    {
        // Memory and CPU are read before the clock restarts, so both cover everything from
        // creating the frame on.
        const double rssBefore = bench::residentMiB();
        const double cpuFrom = bench::threadCpuMs();
        // From here, the probe's time 0 is just before the frame is built; every printed time
        // below counts from it.
        m_probe.restartClock();
        // The probe is passed as the frame's transport, which is how the frame's requests get
        // recorded.
        m_frame = std::make_unique<frame::AppFrame>(
            frame::AppFrameConfig{m_timers, m_store, m_network, m_probe, net::BuildKind::Desktop, {}, m_baseUrl, {}});
        frame::FrameServices& services = m_frame->services();
        m_stores = std::make_unique<indicators::UserStores>(services.client, services.timers, services.store,
                                                            services.session);
        // The page factory needs m_stores, which is built from the frame's services, so the stores
        // are made between creating the frame and registering the page.
        m_frame->addPage(QStringLiteral("chart"),
                         [this](frame::FrameServices& services, const frame::RouteMatch&, const frame::Location& at) {
                             return new chart::ChartPage(services, *m_stores, at);
                         });
        m_frame->resize(1440, 900);
        m_frame->show();
        // The instrument is percent-encoded in the route: the colon of BINANCE:BTCUSDT becomes
        // %3A.
        m_frame->start(QStringLiteral("/chart?i=BINANCE%3ABTCUSDT&tf=15m"));
        const double startedMs = m_probe.nowMs();
        // A frame counts as complete once it shows candles and at least one indicator series.
        const auto complete = [](const Frame& f) { return f.candles > 0 && f.indicatorSeries > 0; };
        if (!m_probe.runUntil([&] { return frameAfter(0, complete) != nullptr; }, kBoundMs)) {
            std::printf("start-up: no frame with candles and indicators within %d ms\n", kBoundMs);
            return false;
        }
        // This cannot be null: runUntil returned true only after this same lookup succeeded, and
        // frames are only ever added.
        const Frame& first = *frameAfter(0, complete);
        // first.endMs is already relative to the clock restart, so it is itself the start-up time.
        std::printf("start-up to the first frame with candles and indicators: %.1f ms (interface thread cpu %.1f ms)\n",
                    first.endMs, first.cpuEndMs - cpuFrom);
        std::printf("  %-22s %7.1f ms\n", "frame made and started", startedMs);
        answerLine("/me", QStringLiteral("/me"), 0);
        answerLine("/instruments", QStringLiteral("/instruments"), 0);
        answerLine("/indicators/catalog", QStringLiteral("/indicators/catalog"), 0);
        answerLine("/candles", QStringLiteral("/candles"), 0);
        answerLine("/indicators", QStringLiteral("/indicators"), 0);
        if (const Frame* candles = frameAfter(0, [](const Frame& f) { return f.candles > 0; }))
            std::printf("  %-22s %7.1f … %.1f ms\n", "first frame w/ candles", candles->startMs, candles->endMs);
        std::printf("  %-22s %7.1f … %.1f ms (%d candles, %d indicator series)\n", "first complete frame",
                    first.startMs, first.endMs, first.candles, first.indicatorSeries);
        std::printf("  requests before it:");
        // Lists the requests sent up to the end of the complete frame, in the order they were
        // sent.
        for (const bench::Exchange& exchange : m_probe.exchanges()) {
            if (exchange.sentMs <= first.endMs)
                std::printf(" %s", qPrintable(exchange.path));
        }
        std::printf("\n  resident memory: %.1f MiB before the frame, %.1f MiB at the first frame\n", rssBefore,
                    bench::residentMiB());
        return true;
    }

    bool switchTo(const QString& canonical, market::TimeFrame tf)
    {
        // This is the expected candle step in seconds, e.g. H1 gives 3600000 / 1000 = 3600.
        const int stepSec = int(market::periodMs(tf) / 1000);
        const double fromMs = m_probe.nowMs();
        const double cpuFrom = bench::threadCpuMs();
        // navigate's own duration is measured separately from the wait for the new chart.
        m_frame->services().router.navigate(
            QStringLiteral("/chart?i=%1&tf=%2")
                .arg(QString::fromLatin1(QUrl::toPercentEncoding(canonical)), market::timeFrameText(tf)));
        const double navigatedMs = m_probe.nowMs();
        const double navigateCpuMs = bench::threadCpuMs() - cpuFrom;
        // The step has to match the new time frame, so a frame still showing the old time frame's
        // candles does not count.
        const auto complete = [stepSec](const Frame& f) {
            return f.candles > 0 && f.candleStepSec == stepSec && f.indicatorSeries > 0;
        };
        if (!m_probe.runUntil([&] { return frameAfter(fromMs, complete) != nullptr; }, kBoundMs)) {
            std::printf("switch to %s %s: no new frame within %d ms\n", qPrintable(canonical),
                        qPrintable(market::timeFrameText(tf)), kBoundMs);
            return false;
        }
        const Frame& done = *frameAfter(fromMs, complete);
        // Finds the latest /candles or /indicators answer at or before the start of the complete
        // frame.
        const bench::Exchange* last = m_probe.lastAnswerBefore(kDataPaths, done.startMs);
        const bench::Exchange* candles = m_probe.firstAnswer(QStringLiteral("/candles"), fromMs);
        const Frame* firstCandles =
            frameAfter(fromMs, [stepSec](const Frame& f) { return f.candleStepSec == stepSec; });
        std::printf("switch to %-18s %-3s  navigate %5.1f ms (cpu %5.1f)   first complete frame at %7.1f ms\n",
                    qPrintable(canonical), qPrintable(market::timeFrameText(tf)), navigatedMs - fromMs, navigateCpuMs,
                    done.endMs - fromMs);
        // Measures from the candles answer's arrival to the end of the first frame with the new
        // step. CPU is the difference between the thread clock read at arrival and the one read at
        // frame end.
        if (candles && firstCandles)
            std::printf("  candles answer → first frame with them: %6.2f ms wall, %6.2f ms cpu (paint %5.2f ms)\n",
                        firstCandles->endMs - candles->answeredMs, firstCandles->cpuEndMs - candles->answeredCpuMs,
                        firstCandles->endMs - firstCandles->startMs);
        // Only an answer that arrived after the navigation belongs to this switch; otherwise no
        // line is printed.
        if (last && last->answeredMs >= fromMs)
            std::printf("  last answer (%s) → complete frame:   %6.2f ms wall, %6.2f ms cpu (paint %5.2f ms wall, "
                        "%5.2f ms cpu; %d candles, %d indicator series)\n",
                        qPrintable(last->path), done.endMs - last->answeredMs, done.cpuEndMs - last->answeredCpuMs,
                        done.endMs - done.startMs, done.cpuEndMs - done.cpuStartMs, done.candles, done.indicatorSeries);
        return true;
    }

    bool allIndicators()
    {
        // page() is non-null here because startUp succeeded.
        chart::ChartWorkspace& workspace = *page()->workspace();
        QStringList codes;
        for (const indicators::ChartIndicator& item : workspace.driver().composition().catalog)
            codes.append(item.code);
        indicators::ChartSettingsStore* settings = m_stores->chartSettings();
        // With no settings store or an empty catalog there is nothing to show, and the run fails.
        if (!settings || codes.isEmpty())
            return false;
        const double fromMs = m_probe.nowMs();
        // Marks every catalog code visible on 1m in a single settings update.
        settings->update(market::TimeFrame::M1, QString(), [&codes](const indicators::ChartSettings& current) {
            return indicators::withVisibility(current, codes, true, market::TimeFrame::M1);
        });
        // Counts as loaded when the loader args name as many codes as the catalog, no request is
        // outstanding, the last data answer came after the update, and a frame was painted at or
        // after that answer.
        const auto allLoaded = [&] {
            const auto args = workspace.loaderArgs();
            if (!args || int(args->codes.size()) != codes.size() || m_probe.outstanding() > 0)
                return false;
            const bench::Exchange* last = m_probe.lastAnswerBefore(kDataPaths, m_probe.nowMs());
            return last && last->answeredMs >= fromMs &&
                   frameAfter(last->answeredMs, [](const Frame&) { return true; });
        };
        if (!m_probe.runUntil(allLoaded, kBoundMs)) {
            std::printf("every indicator: not loaded within %d ms\n", kBoundMs);
            return false;
        }
        // The predicate is never true, so this always waits the full second.
        m_probe.runUntil([] { return false; }, 1000); // settle: late answers, the layout report
        // frames() is non-empty here, because allLoaded needed a frame to succeed.
        const Frame& last = m_probe.frames().back();
        // qlonglong matches %lld whatever width codes.size() has.
        std::printf("1m with all %lld catalog indicators shown (%d candles, %d indicator series): resident %.1f MiB, "
                    "peak %.1f MiB\n",
                    qlonglong(codes.size()), last.candles, last.indicatorSeries, bench::residentMiB(),
                    bench::peakResidentMiB());
        return true;
    }

    core::QtTimers m_timers;
    core::MemoryLocalStore m_store;
    core::ManualNetworkStatus m_network;
    net::QtHttpTransport m_transport;
    // Declared after m_transport, which it wraps and holds by reference.
    PageProbe m_probe;
    QString m_baseUrl;
    std::unique_ptr<frame::AppFrame> m_frame;
    std::unique_ptr<indicators::UserStores> m_stores;
};

} // namespace

int main(int argc, char** argv)
{
    // Uses offscreen unless a platform is already set, so the benchmark paints without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The QApplication must exist before PageBench, whose probe installs its filter on the
    // application.
    QApplication app(argc, argv);
    testing::DevServiceProcess service;
    if (!service.start()) {
        std::printf("the substitute service did not start\n");
        return 1;
    }
    const QString token = service.sessionToken(QStringLiteral("trader@talvo.dev"));
    if (token.isEmpty()) {
        std::printf("no session from the substitute service\n");
        return 1;
    }
    PageBench bench(service, token);
    // The exit status is 0 only if every stage passed.
    return bench.run() ? 0 : 1;
}
