#include "src/PendingSaves.h"

#include "ui/indicators/UserStores.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

namespace talvo::host {

PendingSaves::PendingSaves(indicators::UserStores& stores, QWidget& window, QObject* parent)
    : QObject(parent)
    , m_stores(stores)
    , m_window(window)
{
    m_window.installEventFilter(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &PendingSaves::flushBeforeQuit);
}

void PendingSaves::flushBeforeQuit()
{
    m_stores.sendPendingNow();
    if (!m_stores.hasPendingWork())
        return;
    const QDeadlineTimer deadline(kQuitWaitMs);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, &loop, [this, &loop, &deadline] {
        if (!m_stores.hasPendingWork() || deadline.hasExpired())
            loop.quit();
    });
    poll.start();
    loop.exec();
}

bool PendingSaves::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_window && event->type() == QEvent::Hide)
        m_stores.sendPendingNow();
    return QObject::eventFilter(watched, event);
}

} // namespace talvo::host
