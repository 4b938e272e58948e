/*
 * Keeps one reusable device-pixel buffer per pane size and fills it with solid rectangles. Call
 * prepare first, which also empties the slot and segment lists. Then add slots with beginSlot,
 * each followed by its segments via addSegment, then call paint. paint records the bounding box it
 * wrote as m_dirty, and the next prepare of the same size zeroes only that box. release drops the
 * image and its storage.
 */
#include "ui/drawing/heatmap/HeatRaster.h"

#include <algorithm>
#include <cstring>

namespace talvo::heatmap {

bool HeatRaster::prepare(int paneWidthPx, int paneHeightPx)
{
    // The lists are emptied even on failure, so a later paint finds nothing queued.
    m_slots.clear();
    m_segments.clear();
    const QSize size(paneWidthPx, paneHeightPx);
    // The product is taken in size_t so large panes cannot overflow int before the cap check.
    if (paneWidthPx <= 0 || paneHeightPx <= 0 ||
        std::size_t(paneWidthPx) * std::size_t(paneHeightPx) > canvas::RecycledPixels::kMaxPixels)
        return false;
    if (m_image.size() != size) {
        m_image = QImage(); // before the storage may move
        m_pixels.reserve(std::size_t(paneWidthPx) * std::size_t(paneHeightPx));
        m_image = m_pixels.imageOver(size, QImage::Format_ARGB32_Premultiplied);
        m_dirty = {};
        // A fresh buffer is cleared whole, and the old dirty box is reset because its coordinates
        // no longer apply.
        m_image.fill(Qt::transparent);
        return true;
    }
    // A transparent premultiplied pixel is all zero bytes, so memset clears each row of the old
    // dirty box.
    if (!m_dirty.isEmpty()) {
        const auto bytes = std::size_t(m_dirty.width()) * sizeof(quint32);
        for (int y = m_dirty.top(); y <= m_dirty.bottom(); ++y)
            std::memset(m_image.scanLine(y) + std::size_t(m_dirty.left()) * sizeof(quint32), 0, bytes);
    }
    m_dirty = {};
    return true;
}

void HeatRaster::beginSlot(int left, int right)
{
    // A previous slot that got no segments is dropped, so empty slots do not pile up.
    if (!m_slots.empty() && m_slots.back().begin == m_slots.back().end)
        m_slots.pop_back();
    const int width = m_image.width();
    // begin and end both start at the current segment count; addSegment moves end. Out-of-pane
    // bounds clamp, e.g. left −5 becomes 0.
    m_slots.push_back({std::clamp(left, 0, width), std::clamp(right, 0, width), m_segments.size(), m_segments.size()});
}

void HeatRaster::paint()
{
    if (m_image.isNull())
        return;
    // The bounds start inverted, so only slots with segments and width narrow them; if none do,
    // the early return leaves m_dirty empty as prepare set it.
    int top = m_image.height();
    int bottom = 0;
    int left = m_image.width();
    int right = 0;
    for (const Slot& slot : m_slots) {
        if (slot.begin == slot.end || slot.right <= slot.left)
            continue;
        // Each slot's segments run top-down, so its first top and last bottom give its vertical
        // extent.
        top = std::min(top, m_segments[slot.begin].top);
        bottom = std::max(bottom, m_segments[slot.end - 1].bottom);
        left = std::min(left, slot.left);
        right = std::max(right, slot.right);
    }
    if (right <= left || bottom <= top)
        return;
    const auto stride = std::size_t(m_image.bytesPerLine()) / sizeof(quint32);
    auto* const base = reinterpret_cast<quint32*>(m_image.bits());
    // Each band touches only a few dozen buffer rows, so the narrow column writes stay in cache.
    for (int bandTop = top; bandTop < bottom; bandTop += kBandRows) {
        const int bandBottom = std::min(bandTop + kBandRows, bottom);
        for (Slot& slot : m_slots) {
            const auto width = std::size_t(std::max(0, slot.right - slot.left));
            // slot.begin advances past finished segments, so each band resumes where the previous
            // one stopped; this consumes the slots, and a second paint without prepare draws
            // nothing.
            while (slot.begin < slot.end) {
                const HeatSegment& segment = m_segments[slot.begin];
                if (segment.top >= bandBottom)
                    break;
                const int from = std::max(segment.top, bandTop);
                const int to = std::min(segment.bottom, bandBottom);
                quint32* row = base + std::size_t(from) * stride + std::size_t(slot.left);
                for (int y = from; y < to; ++y, row += stride)
                    std::fill_n(row, width, segment.pixel);
                // A segment reaching below this band stays current, and the next band paints its
                // remainder.
                if (segment.bottom > bandBottom)
                    break;
                ++slot.begin;
            }
        }
    }
    // The union of all painted slots, which the next prepare of the same size clears.
    m_dirty = QRect(left, top, right - left, bottom - top);
}

void HeatRaster::release()
{
    m_image = QImage();
    m_pixels.release();
    m_dirty = {};
    m_slots = {};
    m_segments = {};
}

} // namespace talvo::heatmap
