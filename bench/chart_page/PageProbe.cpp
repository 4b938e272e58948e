/*
 * Wraps an HTTP transport and a Qt event filter around a running client so a benchmark can time it
 * on one clock. Each request is recorded with its path, API prefix removed, when it is sent and
 * again when it is answered. Each paint event of the current canvas is delivered from inside the
 * filter and timed in wall and thread-CPU milliseconds. runUntil spins a local event loop and
 * re-tests its predicate through check(), which runs after every answer and every timed frame. The
 * application object must exist before a probe is built, since the constructor installs the filter
 * on it.
 */
#include "bench/chart_page/PageProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <ctime>
#include <memory>

namespace talvo::bench {

namespace {

// Reads /proc/self/status and returns the number after `field:`. For example, "VmRSS:   123456 kB"
// gives 123456. It returns 0 when the file can't be opened or the field is absent.
double statusKiB(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(field + ':')))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

const QString kApiPrefix = QStringLiteral("/api/v1");

} // namespace

// Folds the seconds and nanoseconds of the thread's CPU clock into milliseconds: 2 s and 500000000
// ns give 2500.0.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double residentMiB()
{
    // Converts KiB to MiB: 123456 KiB gives about 120.6.
    return statusKiB("VmRSS") / 1024;
}

double peakResidentMiB()
{
    // VmHWM is the high-water mark of resident memory and is converted the same way.
    return statusKiB("VmHWM") / 1024;
}

PageProbe::PageProbe(net::HttpTransport& transport, std::function<QObject*()> currentCanvas,
                     std::function<void(Frame&)> describe)
    : m_transport(transport)
    , m_currentCanvas(std::move(currentCanvas))
    , m_describe(std::move(describe))
{
    // Times in exchanges and frames count from here until restartClock.
    m_clock.start();
    // The filter sees events of every object in the application; eventFilter picks out the
    // canvas's paints.
    QCoreApplication::instance()->installEventFilter(this);
}

PageProbe::~PageProbe()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

void PageProbe::send(const net::HttpRequest& request, const net::AbortSignal& abort,
                     std::function<void(net::HttpResult)> done)
{
    QString path = request.url.path();
    // For example, "/api/v1/candles" is recorded as "/candles", the form the benchmarks look up.
    if (path.startsWith(kApiPrefix))
        path = path.mid(kApiPrefix.size());
    // The slot's index is captured rather than a pointer, because later push_backs may move the
    // vector's elements.
    const std::size_t index = m_exchanges.size();
    m_exchanges.push_back({path, nowMs()});
    ++m_outstanding;
    // An abort before the answer takes the request out of the outstanding count; answeredMs stays
    // -1 so lookups skip it.
    abort.onAbort([this, index] {
        if (m_exchanges[index].answeredMs < 0)
            --m_outstanding;
    });
    m_transport.send(request, abort, [this, index, done = std::move(done)](net::HttpResult result) {
        m_exchanges[index].answeredMs = nowMs();
        m_exchanges[index].answeredCpuMs = threadCpuMs();
        --m_outstanding;
        done(std::move(result));
        // check() comes after done so a waiting predicate sees the answer already applied.
        check();
    });
}

const Exchange* PageProbe::firstAnswer(const QString& path, double fromMs) const
{
    const Exchange* first = nullptr;
    for (const Exchange& exchange : m_exchanges) {
        // Keeps the earliest answer at or after fromMs; with fromMs ≥ 0, unanswered exchanges (-1)
        // never match.
        if (exchange.path == path && exchange.answeredMs >= fromMs &&
            (!first || exchange.answeredMs < first->answeredMs))
            first = &exchange;
    }
    return first;
}

const Exchange* PageProbe::lastAnswerBefore(const QStringList& paths, double beforeMs) const
{
    const Exchange* last = nullptr;
    for (const Exchange& exchange : m_exchanges) {
        // answeredMs ≥ 0 keeps outstanding and aborted exchanges out; the latest answer at or
        // before beforeMs wins.
        if (paths.contains(exchange.path) && exchange.answeredMs >= 0 && exchange.answeredMs <= beforeMs &&
            (!last || exchange.answeredMs > last->answeredMs))
            last = &exchange;
    }
    return last;
}

bool PageProbe::runUntil(const std::function<bool()>& done, int timeoutMs)
{
    // When done already holds, it returns at once and no loop runs.
    if (done())
        return true;
    QEventLoop loop;
    bool reached = false;
    m_check = [&] {
        // reached stops done from being called again once it has held.
        if (!reached && done()) {
            reached = true;
            loop.quit();
        }
    };
    // The single-shot timer ends the loop at timeoutMs; reached then stays false.
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(timeoutMs);
    loop.exec();
    // m_check refers to this call's locals, so it is cleared before they go out of scope; later
    // answers and frames then call nothing.
    m_check = {};
    return reached;
}

void PageProbe::check()
{
    if (m_check)
        m_check();
}

bool PageProbe::eventFilter(QObject* watched, QEvent* event)
{
    // Any other event, or any object other than the canvas currentCanvas names now, passes through
    // untouched.
    if (event->type() != QEvent::Paint || !m_currentCanvas || watched != m_currentCanvas())
        return QObject::eventFilter(watched, event);
    // The canvas paints here, timed; the event counts as handled.
    Frame frame;
    // describe runs before painting, so the frame records what the canvas is about to show.
    m_describe(frame);
    frame.startMs = nowMs();
    frame.cpuStartMs = threadCpuMs();
    // The canvas's whole paint handler lies between the two pairs of clock readings.
    watched->event(event);
    frame.endMs = nowMs();
    frame.cpuEndMs = threadCpuMs();
    m_frames.push_back(frame);
    // A frame can end a runUntil wait just as an answer can.
    check();
    return true;
}

} // namespace talvo::bench
