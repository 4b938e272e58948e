#include "ui/drawing/heatmap/HeatRaster.h"

#include <algorithm>
#include <cstring>

namespace talvo::heatmap {

bool HeatRaster::prepare(int paneWidthPx, int paneHeightPx)
{
    m_slots.clear();
    m_segments.clear();
    const QSize size(paneWidthPx + 2, paneHeightPx);
    if (paneWidthPx <= 0 || paneHeightPx <= 0)
        return false;
    if (m_image.size() != size) {
        m_image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_dirty = {};
        if (m_image.isNull())
            return false;
        m_image.fill(Qt::transparent);
        return true;
    }
    if (!m_dirty.isEmpty()) {
        const auto bytes = std::size_t(m_dirty.right() + 1) * sizeof(quint32);
        for (int y = m_dirty.top(); y <= m_dirty.bottom(); ++y)
            std::memset(m_image.scanLine(y), 0, bytes);
    }
    m_dirty = {};
    return true;
}

void HeatRaster::beginSlot(int slot)
{
    if (!m_slots.empty() && m_slots.back().begin == m_slots.back().end)
        m_slots.pop_back();
    m_slots.push_back({slot, m_segments.size(), m_segments.size()});
}

void HeatRaster::addSegment(int top, int bottom, quint32 pixel)
{
    m_segments.push_back({top, bottom, pixel});
    m_slots.back().end = m_segments.size();
}

void HeatRaster::paint()
{
    if (m_image.isNull())
        return;
    int top = m_image.height();
    int bottom = 0;
    int usedSlots = 0;
    for (const Slot& slot : m_slots) {
        if (slot.begin == slot.end || slot.slot >= m_image.width())
            continue;
        top = std::min(top, m_segments[slot.begin].top);
        bottom = std::max(bottom, m_segments[slot.end - 1].bottom);
        usedSlots = std::max(usedSlots, slot.slot + 1);
    }
    if (usedSlots == 0 || bottom <= top)
        return;
    const auto stride = std::size_t(m_image.bytesPerLine()) / sizeof(quint32);
    auto* const base = reinterpret_cast<quint32*>(m_image.bits());
    // Each band touches only a few dozen buffer rows, so the column-wise writes stay in cache.
    for (int bandTop = top; bandTop < bottom; bandTop += kBandRows) {
        const int bandBottom = std::min(bandTop + kBandRows, bottom);
        for (Slot& slot : m_slots) {
            if (slot.slot >= m_image.width())
                continue;
            while (slot.begin < slot.end) {
                const HeatSegment& segment = m_segments[slot.begin];
                if (segment.top >= bandBottom)
                    break;
                const int from = std::max(segment.top, bandTop);
                const int to = std::min(segment.bottom, bandBottom);
                quint32* pixel = base + std::size_t(from) * stride + std::size_t(slot.slot);
                for (int y = from; y < to; ++y, pixel += stride)
                    *pixel = segment.pixel;
                if (segment.bottom > bandBottom)
                    break;
                ++slot.begin;
            }
        }
    }
    m_dirty = QRect(0, top, usedSlots, bottom - top);
}

void HeatRaster::release()
{
    m_image = QImage();
    m_dirty = {};
    m_slots = {};
    m_segments = {};
}

} // namespace talvo::heatmap
