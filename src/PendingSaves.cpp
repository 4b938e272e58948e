/*
 * Sends the user stores' unsaved settings whenever the window is hidden and again at quit. At quit
 * it then runs a local event loop, polled every 20 ms. The loop ends once neither the stores nor
 * the transport's keep-alive requests have work left, or once kQuitWaitMs have passed.
 */
#include "src/PendingSaves.h"

#include "ui/indicators/UserStores.h"
#include "ui/net/QtHttpTransport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

namespace talvo::host {

// Ties the quit wait to the transport's keep-alive bound, so changing one without the other fails
// to compile.
static_assert(PendingSaves::kQuitWaitMs == net::kKeepAliveBoundMs, "one bound for what may finish while quitting");

PendingSaves::PendingSaves(indicators::UserStores& stores, const net::QtHttpTransport& transport, QWidget& window,
                           QObject* parent)
    : QObject(parent)
    , m_stores(stores)
    , m_transport(transport)
    , m_window(window)
{
    m_window.installEventFilter(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &PendingSaves::flushBeforeQuit);
}

void PendingSaves::flushBeforeQuit()
{
    m_stores.sendPendingNow();
    if (!hasPendingWork())
        return;
    // The bound counts from after sendPendingNow, so the sends it starts get the full wait.
    const QDeadlineTimer deadline(kQuitWaitMs);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    // Replies arrive only while events are processed, so the local loop keeps them coming. For
    // example, if the work ends 50 ms in, the third poll, at 60 ms, quits the loop.
    connect(&poll, &QTimer::timeout, &loop, [this, &loop, &deadline] {
        if (!hasPendingWork() || deadline.hasExpired())
            loop.quit();
    });
    poll.start();
    loop.exec();
}

bool PendingSaves::hasPendingWork() const
{
    return m_stores.hasPendingWork() || m_transport.keepAliveInFlight() > 0;
}

bool PendingSaves::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_window && event->type() == QEvent::Hide)
        m_stores.sendPendingNow();
    // The event always continues to the window; the filter only watches for hide.
    return QObject::eventFilter(watched, event);
}

} // namespace talvo::host
