#pragma once
// The panes' layer images as bands of one pixel buffer: a time-frame switch changes the panes'
// heights but hardly their sum, so the buffer seldom grows, and it is recycled from the chart
// that closed.

#include "ui/drawing/canvas/RecycledPixels.h"

#include <QImage>

#include <vector>

namespace talvo::canvas {

class PaneLayers final {
public:
    // One layer per size, all in a 32-bit `format`. Pixels are undefined until painted.
    void layOut(const std::vector<QSize>& sizes, QImage::Format format);

    std::size_t size() const { return m_layers.size(); }
    QImage& operator[](std::size_t pane) { return m_layers[pane]; }
    const QImage& operator[](std::size_t pane) const { return m_layers[pane]; }

private:
    // Declared first so that the images over it go first.
    RecycledPixels m_pixels;
    std::vector<QImage> m_layers; // never copied out to be painted into
};

} // namespace talvo::canvas
