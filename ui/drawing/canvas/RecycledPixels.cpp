#include "ui/drawing/canvas/RecycledPixels.h"

#include <algorithm>

namespace talvo::canvas {

namespace {

// A canvas's layers and its heatmap's buffer: enough for the chart that closes and the one that
// opens.
constexpr std::size_t kMaxSpares = 3;

std::vector<std::vector<quint32>>& spares()
{
    thread_local std::vector<std::vector<quint32>> kept;
    return kept;
}

} // namespace

void RecycledPixels::reserve(std::size_t count)
{
    count = std::min(count, kMaxPixels);
    if (m_pixels.capacity() < count) {
        std::vector<std::vector<quint32>>& kept = spares();
        // The smallest spare that fits, so a large one stays for a large need.
        auto best = kept.end();
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            if (it->capacity() >= count && (best == kept.end() || it->capacity() < best->capacity()))
                best = it;
        }
        if (best != kept.end()) {
            std::swap(m_pixels, *best);
            if (best->capacity() == 0)
                kept.erase(best);
        } else {
            // Room to spare: a chart's panes add up to a few rows more or less from layout to layout.
            m_pixels.reserve(count + count / 8);
        }
    }
    if (m_pixels.size() < count)
        m_pixels.resize(count);
}

QImage RecycledPixels::imageOver(QSize size, QImage::Format format, std::size_t offset)
{
    return QImage(reinterpret_cast<uchar*>(m_pixels.data() + offset), size.width(), size.height(),
                  qsizetype(size.width()) * qsizetype(sizeof(quint32)), format);
}

void RecycledPixels::release()
{
    if (m_pixels.capacity() == 0)
        return;
    std::vector<std::vector<quint32>>& kept = spares();
    kept.push_back(std::move(m_pixels));
    m_pixels = {};
    if (kept.size() > kMaxSpares) {
        // The smallest goes.
        kept.erase(std::min_element(kept.begin(), kept.end(),
                                    [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); }));
    }
}

} // namespace talvo::canvas
