/*
 * Lays out one layer image per pane as consecutive bands over a single recycled pixel buffer.
 */
#include "ui/drawing/canvas/PaneLayers.h"

namespace talvo::canvas {

void PaneLayers::layOut(const std::vector<QSize>& sizes, QImage::Format format)
{
    const auto pixelsOf = [](QSize size) { return std::size_t(size.width()) * std::size_t(size.height()); };
    std::vector<QSize> layers;
    std::size_t pixels = 0;
    for (const QSize& size : sizes) {
        layers.push_back(size.expandedTo(QSize(1, 1)));
        pixels += pixelsOf(layers.back());
    }
    // The old images point into the buffer, so they are dropped before reserve can move it.
    m_layers.clear(); // before the storage may move
    if (pixels > RecycledPixels::kMaxPixels) {
        // Over the limit, each pane gets a null image.
        m_layers.resize(sizes.size()); // null images: nothing is painted
        return;
    }
    m_pixels.reserve(pixels);
    std::size_t offset = 0;
    for (const QSize& size : layers) {
        m_layers.push_back(m_pixels.imageOver(size, format, offset));
        offset += pixelsOf(size);
    }
}

} // namespace talvo::canvas
