#pragma once
// The heatmap's reusable pixel buffer: one pixel column per slot, filled from vertical segments
// in bands of 64 device rows, with the dirty rectangle of the last frame so only that is cleared.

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
    // Segments are added slot by slot in slot order, each slot's from the top down.
    void beginSlot(int slot);
    void addSegment(int top, int bottom, quint32 pixel);
    // Fills the buffer from the segments and records the dirty rectangle.
    void paint();

    // Slots 0 … width − 1 and the pixel rows painted by the last paint() (empty when none).
    QRect dirty() const { return m_dirty; }
    const QImage& image() const { return m_image; }
    int slotCapacity() const { return m_image.width(); }
    int heightPx() const { return m_image.height(); }
    void release();

private:
    struct Slot {
        int slot = 0;
        std::size_t begin = 0;
        std::size_t end = 0;
    };

    QImage m_image;
    QRect m_dirty;
    std::vector<Slot> m_slots;
    std::vector<HeatSegment> m_segments;
};

} // namespace talvo::heatmap
