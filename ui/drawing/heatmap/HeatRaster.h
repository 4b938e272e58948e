#pragma once
// The heatmap's reusable pixel buffer in the pane's device pixels: each slot fills its span of
// pixel columns from vertical segments, in bands of 64 device rows, and the dirty rectangle of
// the last frame is kept so only that is cleared. Stretching the slots here, rather than when the
// buffer is copied onto the pane, keeps that copy an unscaled blend.

#include "ui/drawing/canvas/RecycledPixels.h"

#include <QImage>
#include <QRect>

#include <vector>

namespace talvo::heatmap {

// Pixel rows top … bottom − 1 of a slot in one premultiplied ARGB32 colour.
struct HeatSegment final {
    int top = 0;
    int bottom = 0;
    quint32 pixel = 0;
};

class HeatRaster final {
public:
    static constexpr int kBandRows = 64;

    // Readies the buffer for a pane of the given device size: reallocated when the size changed,
    // else only the last frame's dirty rectangle is cleared. False when no buffer can be had.
    bool prepare(int paneWidthPx, int paneHeightPx);
    // Segments are added slot by slot from left to right, each slot's from the top down. A slot
    // covers the pixel columns left … right − 1 (clipped to the pane).
    void beginSlot(int left, int right);
    void addSegment(int top, int bottom, quint32 pixel)
    {
        m_segments.push_back({top, bottom, pixel});
        m_slots.back().end = m_segments.size();
    }
    // Fills the buffer from the segments and records the dirty rectangle.
    void paint();

    // The pixels painted by the last paint() (empty when none).
    QRect dirty() const { return m_dirty; }
    const QImage& image() const { return m_image; }
    void release();

private:
    struct Slot {
        int left = 0;
        int right = 0;
        std::size_t begin = 0;
        std::size_t end = 0;
    };

    canvas::RecycledPixels m_pixels; // declared first so that the image over it goes first
    QImage m_image;
    QRect m_dirty;
    std::vector<Slot> m_slots;
    std::vector<HeatSegment> m_segments;
};

} // namespace talvo::heatmap
