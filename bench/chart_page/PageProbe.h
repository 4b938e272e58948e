#pragma once
// What the chart page benchmark observes of a running client: every request through the
// transport (sent and answered, on one clock), every painted chart frame with what it showed and
// how long its painting took, and the interface thread's CPU time.

#include "ui/net/HttpTransport.h"

#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <vector>

namespace talvo::bench {

// Milliseconds of CPU the calling thread has used.
double threadCpuMs();
// The process's resident memory and its peak, in MiB (from /proc/self/status; 0 when unknown).
double residentMiB();
double peakResidentMiB();

struct Exchange final {
    QString path; // under the service's base, e.g. "/candles"
    double sentMs = 0;
    double answeredMs = -1; // when the answer reached the client; -1 while outstanding or aborted
    double answeredCpuMs = 0;
};

struct Frame final {
    double startMs = 0;
    double endMs = 0;
    double cpuStartMs = 0;
    double cpuEndMs = 0;
    int candles = 0;
    int candleStepSec = 0;
    int indicatorSeries = 0;
};

class PageProbe final : public QObject, public net::HttpTransport {
public:
    // Passes requests on to `transport`; frames are counted on the canvas `currentCanvas` names,
    // and `describe` fills in what the frame about to be painted shows.
    PageProbe(net::HttpTransport& transport, std::function<QObject*()> currentCanvas,
              std::function<void(Frame&)> describe);
    ~PageProbe() override;

    void send(const net::HttpRequest& request, const net::AbortSignal& abort,
              std::function<void(net::HttpResult)> done) override;

    // Milliseconds since the probe's clock started.
    double nowMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }
    void restartClock() { m_clock.restart(); }

    const std::vector<Exchange>& exchanges() const { return m_exchanges; }
    const std::vector<Frame>& frames() const { return m_frames; }
    int outstanding() const { return m_outstanding; }
    // The first answer to `path` at or after `fromMs`; none answered gives nullptr.
    const Exchange* firstAnswer(const QString& path, double fromMs) const;
    // The latest answer before `beforeMs` to one of `paths`.
    const Exchange* lastAnswerBefore(const QStringList& paths, double beforeMs) const;

    // Runs the event loop until `done` holds (checked after each answer and frame) or the bound.
    bool runUntil(const std::function<bool()>& done, int timeoutMs);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void check();

    net::HttpTransport& m_transport;
    std::function<QObject*()> m_currentCanvas;
    std::function<void(Frame&)> m_describe;
    QElapsedTimer m_clock;
    std::vector<Exchange> m_exchanges;
    std::vector<Frame> m_frames;
    int m_outstanding = 0;
    std::function<void()> m_check;
};

} // namespace talvo::bench
