// Replay as a user plays it, against the substitute service on loopback with real timers: 1m with
// every catalog indicator shown, a seek to a day in the archive (its load waited out), then play
// at 10× for a while: the interface thread's CPU per play tick (the step, the reload's answers
// applied and the frames drawn) and the ticks that came late; then Shift+Right held for 5 s from
// a day back: the repeats made against the hold's own timetable, and the resident memory.

#include "bench/chart_page/PageProbe.h"
#include "tests/support/DevServiceProcess.h"
#include "ui/chart/ChartDriver.h"
#include "ui/chart/ChartPage.h"
#include "ui/chart/ChartReplayLink.h"
#include "ui/chart/ChartWorkspace.h"
#include "ui/chart/panel/ChartPrefs.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/core/NetworkStatus.h"
#include "ui/core/QtTimers.h"
#include "ui/frame/AppFrame.h"
#include "ui/frame/FrameServices.h"
#include "ui/indicators/ChartSettingsStore.h"
#include "ui/indicators/UserStores.h"
#include "ui/market/Coverage.h"
#include "ui/net/Credentials.h"
#include "ui/net/QtHttpTransport.h"

#include <QApplication>

#include <cstdio>
#include <memory>

using namespace talvo;
using bench::PageProbe;

namespace {

// Each wait for the chart is bounded by this.
constexpr int kBoundMs = 30000;
// Play runs for 20 s; at one tick each 500 ms, the timetable is 40 ticks.
constexpr int kPlayMs = 20000;
// Shift+Right is held for 5 s.
constexpr int kHoldMs = 5000;

// Uses the same client stack as the chart page benchmark, but describe does nothing. Frames here
// carry only their wall and CPU times, and progress is judged by settled() and the replay
// controller's minuteChanged signal.
class ReplayBench final {
public:
    ReplayBench(const testing::DevServiceProcess& service, const QString& token)
        : m_transport(service.baseUrl())
        , m_probe(
              m_transport, [this] { return page() ? static_cast<QObject*>(page()->canvas()) : nullptr; },
              [](bench::Frame&) {})
        , m_baseUrl(service.baseUrl())
    {
        m_store.setText(QString::fromLatin1(net::kSessionTokenKey), token);
    }
    // The page goes before m_stores, which is declared after m_frame and would otherwise be
    // destroyed first.
    ~ReplayBench() { m_frame.reset(); }

    // Stages run in order, each only if the last succeeded.
    bool run() { return startUp() && allIndicators() && play() && hold(); }

private:
    chart::ChartPage* page() const
    {
        return m_frame ? qobject_cast<chart::ChartPage*>(m_frame->currentPage()) : nullptr;
    }
    // Both need a current chart page and are used only after startUp has found one.
    chart::ChartWorkspace& workspace() const { return *page()->workspace(); }
    replay::ReplayController& controller() const { return workspace().replay().controller(); }

    bool settled() const
    {
        const market::LoaderState* state = workspace().loaderState();
        // Settled means the loader reports neither busy nor archive and no request is outstanding.
        return state && !state->busy && !state->archive && m_probe.outstanding() == 0;
    }

    bool startUp()
    {
        m_frame = std::make_unique<frame::AppFrame>(
            frame::AppFrameConfig{m_timers, m_store, m_network, m_probe, net::BuildKind::Desktop, {}, m_baseUrl, {}});
        frame::FrameServices& services = m_frame->services();
        m_stores = std::make_unique<indicators::UserStores>(services.client, services.timers, services.store,
                                                            services.session);
        m_frame->addPage(QStringLiteral("chart"),
                         [this](frame::FrameServices& services, const frame::RouteMatch&, const frame::Location& at) {
                             return new chart::ChartPage(services, *m_stores, at);
                         });
        m_frame->resize(1440, 900);
        m_frame->show();
        // Starts on 1m, the time frame that allIndicators changes.
        m_frame->start(QStringLiteral("/chart?i=BINANCE%3ABTCUSDT&tf=1m"));
        // An existing store() together with settled() means the first chart has loaded.
        if (!m_probe.runUntil([this] { return page() && workspace().store() && settled(); }, kBoundMs)) {
            std::printf("start-up: no chart within %d ms\n", kBoundMs);
            return false;
        }
        return true;
    }

    bool allIndicators()
    {
        QStringList codes;
        for (const indicators::ChartIndicator& item : workspace().driver().composition().catalog)
            codes.append(item.code);
        indicators::ChartSettingsStore* settings = m_stores->chartSettings();
        if (!settings || codes.isEmpty())
            return false;
        settings->update(market::TimeFrame::M1, QString(), [&codes](const indicators::ChartSettings& current) {
            return indicators::withVisibility(current, codes, true, market::TimeFrame::M1);
        });
        // Waits 1.5 s regardless. Without it, settled() could still hold from before the update,
        // before its requests go out, and the next wait would return at once.
        m_probe.runUntil([] { return false; }, 1500);
        // A timeout here fails the run without a message.
        if (!m_probe.runUntil([this] { return settled(); }, kBoundMs))
            return false;
        std::printf("1m with all %lld catalog indicators shown\n", qlonglong(codes.size()));
        return true;
    }

    // A minute in the archive: a day before the database's oldest day.
    std::optional<qint64> archiveMinute() const
    {
        const auto args = workspace().loaderArgs();
        // No loader args, coverage or boundary gives nullopt, and play() keeps waiting.
        if (!args || !args->coverage || !args->coverage->bMs)
            return std::nullopt;
        // Takes bMs minus a day plus nine hours in milliseconds: nine hours into the day before
        // the boundary.
        return *args->coverage->bMs - market::kDayMs + 9 * 3'600'000;
    }

    bool play()
    {
        if (!m_probe.runUntil([this] { return archiveMinute().has_value(); }, kBoundMs)) {
            std::printf("replay: no coverage with a database boundary\n");
            return false;
        }
        workspace().prefs().setSpeed(10);
        controller().seek(*archiveMinute(), false);
        // Measured after seek returns, so the printed time covers the load the seek started.
        const double seekFrom = m_probe.nowMs();
        if (!m_probe.runUntil([this] { return settled(); }, kBoundMs)) {
            std::printf("replay: the archive day did not load within %d ms\n", kBoundMs);
            return false;
        }
        std::printf("seek into the archive → settled: %.0f ms\n", m_probe.nowMs() - seekFrom);
        int ticks = 0;
        std::vector<double> tickAt;
        // Each minuteChanged is a play tick; stamping it on the probe clock lets the gaps be
        // measured.
        const QMetaObject::Connection counting =
            QObject::connect(&controller(), &replay::ReplayController::minuteChanged, [&] {
                ++ticks;
                tickAt.push_back(m_probe.nowMs());
            });
        const double rssFrom = bench::residentMiB();
        const double cpuFrom = bench::threadCpuMs();
        const double wallFrom = m_probe.nowMs();
        const size_t framesFrom = m_probe.frames().size();
        controller().togglePlay();
        // The predicate is never true, so play runs for the full kPlayMs.
        m_probe.runUntil([] { return false; }, kPlayMs);
        // The second toggle stops play before the totals are taken.
        controller().togglePlay();
        const double cpu = bench::threadCpuMs() - cpuFrom;
        QObject::disconnect(counting);
        int late = 0;
        for (size_t i = 1; i < tickAt.size(); ++i)
            late += tickAt[i] - tickAt[i - 1] > 500 + 50 ? 1 : 0;
        double paint = 0;
        for (size_t i = framesFrom; i < m_probe.frames().size(); ++i)
            paint += m_probe.frames()[i].cpuEndMs - m_probe.frames()[i].cpuStartMs;
        const size_t frames = m_probe.frames().size() - framesFrom;
        std::printf("play 10× on 1m for %.0f ms: %d ticks (timetable: %d), %d later than 550 ms after the previous\n",
                    m_probe.nowMs() - wallFrom, ticks, kPlayMs / 500, late);
        std::printf("  interface-thread cpu per tick: %.2f ms (all work: step, reload, answers applied, %zu frames "
                    "painted at %.2f ms cpu each)\n",
                    ticks ? cpu / ticks : 0.0, frames, frames ? paint / frames : 0.0);
        std::printf("  resident memory: %.1f → %.1f MiB\n", rssFrom, bench::residentMiB());
        // Play with no tick fails the run.
        return ticks > 0;
    }

    bool hold()
    {
        // Seeks a day back from the timers' current time, then waits for its load; a timeout here
        // is ignored.
        controller().seek(m_timers.nowMs() - market::kDayMs, false);
        m_probe.runUntil([this] { return settled(); }, kBoundMs);
        int steps = 0;
        const QMetaObject::Connection counting =
            QObject::connect(&controller(), &replay::ReplayController::minuteChanged, [&] { ++steps; });
        const double rssFrom = bench::residentMiB();
        const double cpuFrom = bench::threadCpuMs();
        controller().startHold(1, 10, Qt::Key_Right);
        // The predicate is never true, so the key stays held for the full kHoldMs before
        // keyReleased.
        m_probe.runUntil([] { return false; }, kHoldMs);
        controller().keyReleased(Qt::Key_Right);
        QObject::disconnect(counting);
        // The hold's own timetable: a step at once, a repeat at 400 ms, then one each 250 ms.
        const int timetable = 1 + 1 + (kHoldMs - 400) / 250;
        std::printf("Shift+Right held for %d ms: %d steps (timetable %d; a repeat waits while the reload runs), "
                    "cpu %.0f ms, resident memory %.1f → %.1f MiB\n",
                    kHoldMs, steps, timetable, bench::threadCpuMs() - cpuFrom, rssFrom, bench::residentMiB());
        // Always succeeds: the step count is reported, not checked.
        return true;
    }

    core::QtTimers m_timers;
    core::MemoryLocalStore m_store;
    core::ManualNetworkStatus m_network;
    net::QtHttpTransport m_transport;
    // Declared after m_transport, which it holds by reference.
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
    // The QApplication must exist before ReplayBench, whose probe installs its filter on the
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
    ReplayBench bench(service, token);
    // The exit status is 0 only if every stage passed.
    return bench.run() ? 0 : 1;
}
