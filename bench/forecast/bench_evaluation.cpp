// The evaluation tab as a user opens it, against the substitute service on loopback with real
// timers: 15m with four prediction indicators shown (DEMA-1a, NWE-15min, FREQ-15min, HULL-15min),
// the tab opened with "All" chosen, until the last time frame's row is filled: the wall time from
// the opening, the interface thread's CPU spent meanwhile, and each time frame's own time; then
// the same again through "Refresh" a few times.

#include "bench/chart_page/PageProbe.h"
#include "tests/support/DevServiceProcess.h"
#include "ui/chart/ChartDriver.h"
#include "ui/chart/ChartPage.h"
#include "ui/chart/ChartWorkspace.h"
#include "ui/chart/forecast/EvaluationView.h"
#include "ui/chart/top/ChartTabs.h"
#include "ui/chart/top/ChartTopBar.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/core/NetworkStatus.h"
#include "ui/core/QtTimers.h"
#include "ui/frame/AppFrame.h"
#include "ui/frame/FrameServices.h"
#include "ui/indicators/ChartSettingsStore.h"
#include "ui/indicators/UserStores.h"
#include "ui/net/Credentials.h"
#include "ui/net/QtHttpTransport.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

#include <cstdio>
#include <memory>

using namespace talvo;
using bench::PageProbe;

namespace {

// Every wait in this benchmark gives up after two minutes.
constexpr int kBoundMs = 120000;
constexpr int kRefreshRuns = 3;
const QStringList kCodes{QStringLiteral("DEMA-1a"), QStringLiteral("NWE-15min"), QStringLiteral("FREQ-15min"),
                         QStringLiteral("HULL-15min")};

class EvaluationBench final {
public:
    // The probe is given a lambda rather than a canvas, because the frame and page do not exist
    // until startUp. m_transport is declared before m_probe, so it is built before the probe
    // receives it.
    EvaluationBench(const testing::DevServiceProcess& service, const QString& token)
        : m_transport(service.baseUrl())
        , m_probe(
              m_transport, [this] { return page() ? static_cast<QObject*>(page()->canvas()) : nullptr; },
              [](bench::Frame&) {})
        , m_baseUrl(service.baseUrl())
    {
        // The token is placed in the in-memory local store, which startUp then hands to the frame.
        m_store.setText(QString::fromLatin1(net::kSessionTokenKey), token);
    }
    // Members are destroyed in reverse order, which would destroy m_stores first. Resetting the
    // frame here destroys its pages, which were built with a reference to *m_stores, before the
    // stores go away.
    ~EvaluationBench() { m_frame.reset(); }

    // The stages short-circuit. Each later stage uses page() and the state the earlier stage
    // reached, so a failed stage stops the run.
    bool run() { return startUp() && fourCodes() && openAll() && refreshes(); }

private:
    chart::ChartPage* page() const
    {
        // Returns null while there is no frame or while the current page is not a ChartPage.
        return m_frame ? qobject_cast<chart::ChartPage*>(m_frame->currentPage()) : nullptr;
    }
    // Dereferences page() unchecked, so callers must make sure a chart page exists.
    chart::ChartWorkspace& workspace() const { return *page()->workspace(); }
    bool settled() const
    {
        const market::LoaderState* state = workspace().loaderState();
        // Settled means the loader exists and is not busy, and the probe counts no outstanding
        // requests.
        return state && !state->busy && m_probe.outstanding() == 0;
    }
    bool evaluationDone() const
    {
        const forecast::EvaluationView* view = page()->evaluationView();
        // Done requires exactly one result per time frame, none of them Waiting or Loading, so
        // rows that ended in Error also count.
        if (!view || view->loads().results().size() != market::kTimeFrames.size())
            return false;
        for (const forecast::TfResult& result : view->loads().results()) {
            if (result.state == forecast::TfState::Waiting || result.state == forecast::TfState::Loading)
                return false;
        }
        return true;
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
        m_frame->start(QStringLiteral("/chart?i=BINANCE%3ABTCUSDT&tf=15m"));
        if (!m_probe.runUntil(
                [this] {
                    // page() is tested first because workspace() dereferences it.
                    return page() && workspace().store() && settled() && !workspace().driver().indicators().isEmpty();
                },
                kBoundMs)) {
            std::printf("start-up: no chart within %d ms\n", kBoundMs);
            return false;
        }
        return true;
    }

    bool fourCodes()
    {
        indicators::ChartSettingsStore* settings = m_stores->chartSettings();
        // Without a settings store the stage fails silently.
        if (!settings)
            return false;
        QStringList all;
        for (const indicators::ChartIndicator& item : workspace().driver().indicators())
            all << item.code;
        const market::TimeFrame tf = market::TimeFrame::M15;
        // First every indicator on the chart is hidden for 15m, then the four codes are shown. The
        // nesting order matters: codes that are also in `all` end up visible.
        settings->update(tf, QString(), [&all, tf](const indicators::ChartSettings& current) {
            return indicators::withVisibility(indicators::withVisibility(current, all, false, tf), kCodes, true, tf);
        });
        // Waits until exactly the four forecast items are on the workspace and loading has
        // settled.
        if (!m_probe.runUntil([this] { return workspace().forecastItems().size() == kCodes.size() && settled(); },
                              kBoundMs)) {
            std::printf("the four prediction indicators did not show\n");
            return false;
        }
        std::printf("15m with %s shown\n", qPrintable(kCodes.join(QStringLiteral(", "))));
        return true;
    }

    // Waits for the eight time frames and prints the run.
    bool measure(const char* what, double wallFrom, double cpuFrom)
    {
        std::vector<std::pair<market::TimeFrame, double>> filled; // when each time frame's row was filled
        forecast::EvaluationView* view = page()->evaluationView();
        // The lambda captures locals by reference, so the connection is removed right after the
        // wait, before those locals go away.
        const QMetaObject::Connection watching =
            QObject::connect(&view->loads(), &forecast::EvaluationLoads::changed, [&] {
                for (const forecast::TfResult& result : view->loads().results()) {
                    const bool ended =
                        result.state == forecast::TfState::Done || result.state == forecast::TfState::Error;
                    // A time frame is recorded once, at the first change in which it is Done or
                    // Error. `filled` therefore keeps the order in which rows were finished.
                    const bool seen = std::any_of(filled.begin(), filled.end(),
                                                  [&](const auto& entry) { return entry.first == result.tf; });
                    if (ended && !seen)
                        filled.emplace_back(result.tf, m_probe.nowMs());
                }
            });
        const bool done = m_probe.runUntil([this] { return evaluationDone(); }, kBoundMs);
        QObject::disconnect(watching);
        // Both wall and CPU times run from the moment just before the click that started the run.
        const double wall = m_probe.nowMs() - wallFrom;
        const double cpu = bench::threadCpuMs() - cpuFrom;
        if (!done) {
            std::printf("%s: not done within %d ms\n", what, kBoundMs);
            return false;
        }
        std::printf("%s: last row filled after %.0f ms; interface-thread cpu %.0f ms\n", what, wall, cpu);
        // Each step is the gap to the previous row. Rows filled at 450 ms and 700 ms after
        // wallFrom print as 450 and 250.
        double previous = wallFrom;
        QStringList steps;
        for (const auto& [tf, at] : filled) {
            steps << QStringLiteral("%1 %2").arg(market::timeFrameText(tf)).arg(at - previous, 0, 'f', 0);
            previous = at;
        }
        std::printf("  per time frame (ms after the one before; the first includes the 400 ms start): %s\n",
                    qPrintable(steps.join(QStringLiteral(", "))));
        return true;
    }

    bool openAll()
    {
        const double cpuFrom = bench::threadCpuMs();
        const double wallFrom = m_probe.nowMs();
        page()->topBar()->tabs()->button(top::ChartTab::Evaluation)->click();
        QComboBox* choice = page()->evaluationView()->timeFrameChoice();
        // The index just past the time frames is the "All" entry. setCurrentIndex does not emit
        // activated, so the signal is emitted by hand, as a user's choice would emit it.
        choice->setCurrentIndex(int(market::kTimeFrames.size()));
        emit choice->activated(int(market::kTimeFrames.size()));
        return measure("tab opened with \"All\"", wallFrom, cpuFrom);
    }

    bool refreshes()
    {
        for (int run = 1; run <= kRefreshRuns; ++run) {
            const double cpuFrom = bench::threadCpuMs();
            const double wallFrom = m_probe.nowMs();
            page()->evaluationView()->refreshButton()->click();
            // The label is kept in a QByteArray that outlives the measure call, so constData()
            // stays valid for printf.
            const QByteArray what = QStringLiteral("refresh %1").arg(run).toUtf8();
            if (!measure(what.constData(), wallFrom, cpuFrom))
                return false;
        }
        return true;
    }

    core::QtTimers m_timers;
    core::MemoryLocalStore m_store;
    core::ManualNetworkStatus m_network;
    net::QtHttpTransport m_transport;
    PageProbe m_probe;
    QString m_baseUrl;
    // Declared before m_stores, so it would be destroyed after them without the reset in the
    // destructor.
    std::unique_ptr<frame::AppFrame> m_frame;
    std::unique_ptr<indicators::UserStores> m_stores;
};

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::DevServiceProcess service;
    if (!service.start()) {
        std::printf("the substitute service did not start\n");
        return 1;
    }
    const QString token = service.sessionToken(QStringLiteral("elemzo@talvo.dev"));
    if (token.isEmpty()) {
        std::printf("no session from the substitute service\n");
        return 1;
    }
    EvaluationBench bench(service, token);
    return bench.run() ? 0 : 1;
}
