/*
 * Wraps a ResourceLoader for the list path: each change of the loader becomes records plus a fresh
 * clock reading. A single timer from core::Timers has a period chosen by whether any record is
 * still active.
 */
#include "ui/exports/ExportList.h"

#include "ui/net/ResourceLoader.h"

namespace talvo::exports {

namespace {
const QString kExportsPath = QStringLiteral("/exports");
}

ExportList::ExportList(net::ServiceClient& client, core::Timers& timers, QObject* parent)
    : QObject(parent)
    , m_timers(timers)
    , m_loader(new net::ResourceLoader(client, this))
    , m_nowMs(timers.nowMs())
{
    m_loader->setRequest(kExportsPath);
    connect(m_loader, &net::ResourceLoader::changed, this, [this] { adopt(); });
}

ExportList::~ExportList()
{
    m_timers.cancel(m_timer);
}

void ExportList::start()
{
    m_loader->start();
}

void ExportList::reload()
{
    m_loader->reload();
}

void ExportList::adopt()
{
    m_nowMs = m_timers.nowMs();
    // Without data the previous records stay, and no timer runs until the first answer or error.
    if (m_loader->hasData())
        m_records = exportRecordsFromJson(m_loader->data());
    if (m_loader->hasData() || m_loader->error())
        arm(anyActive(m_records) ? kActiveRefreshMs : kIdleTickMs);
    emit changed();
}

void ExportList::arm(qint64 periodMs)
{
    // An unchanged period is not re-armed, so each answer does not push the next tick back.
    if (m_timer != 0 && periodMs == m_tickMs)
        return;
    m_timers.cancel(m_timer);
    m_tickMs = periodMs;
    m_timer = m_timers.every(periodMs, [this] { tick(); });
}

void ExportList::tick()
{
    m_nowMs = m_timers.nowMs();
    if (m_tickMs == kActiveRefreshMs && !m_loader->loading())
        m_loader->reload();
    emit changed();
}

} // namespace talvo::exports
