#pragma once
// One client of the substitute service for the chart page's end-to-end tests: the frame with the
// sign-in pages and the chart page on hand-driven timers, which of the page's screens shows, and
// the chart frames painted so far with what they showed.

#include "ui/core/ManualTimers.h"
#include "ui/core/MemoryLocalStore.h"
#include "ui/core/NetworkStatus.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace talvo::chart {
class ChartPage;
}
namespace talvo::frame {
class AppFrame;
}
namespace talvo::indicators {
class UserStores;
}
namespace talvo::net {
class QtHttpTransport;
}
namespace talvo::widgets {
class ErrorBox;
}

namespace talvo::testing {

// The page's screens, in the page's order of precedence.
enum class PageScreen { None, Loading, Locked, ListError, NoInstruments, Workspace };
// The screens over the chart area of the workspace.
enum class ChartScreen { Loading, NoCandles, Error, Chart };

// What one painted chart frame showed.
struct PaintedFrame final {
    int candles = 0;
    int candleStepSec = 0;   // the smallest spacing of the newest candles
    int indicatorSeries = 0; // series of an indicator with at least one record
};

class ChartClient final : public QObject {
public:
    ChartClient();
    ~ChartClient() override;

    core::ManualTimers timers;
    core::MemoryLocalStore store;
    core::ManualNetworkStatus network;

    // Signed in as `sessionToken` when given, else signed out.
    void start(const QString& baseUrl, const QString& location, const QString& sessionToken = {},
               int windowWidthPx = 1280);
    frame::AppFrame& frame() const { return *m_frame; }

    chart::ChartPage* page() const;
    PageScreen screen() const;
    ChartScreen chartScreen() const;
    // The visible error box of the page (list failures) or of the chart area; none when hidden.
    widgets::ErrorBox* visibleError() const;
    // Presses the visible error box's "Try again"; false when there is none.
    bool pressTryAgain() const;
    // The visible title and text of the screen's card or box (locked, empty, error).
    QString visibleTitle() const;
    QString visibleText() const;

    // Runs the event loop (timer turns at the current time included) until `done` or the bound.
    bool waitFor(const std::function<bool()>& done, int timeoutMs = 15000);
    // Waits for a painted frame, after the ones seen so far, that `wanted` accepts.
    bool waitForFrame(const std::function<bool(const PaintedFrame&)>& wanted, int timeoutMs = 15000);
    int framesPainted() const { return int(m_frames.size()); }
    const PaintedFrame& lastFrame() const { return m_frames.back(); }

    // Saves the window as `name` in the run's shot folder (and in TALVO_SHOT_DIR when set); the
    // path saved, or empty on failure.
    QString shoot(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PaintedFrame describeFrame() const;

    std::unique_ptr<net::QtHttpTransport> m_transport;
    std::unique_ptr<frame::AppFrame> m_frame;
    std::unique_ptr<indicators::UserStores> m_stores;
    std::vector<PaintedFrame> m_frames;
    std::size_t m_waitedFrames = 0;
};

} // namespace talvo::testing
