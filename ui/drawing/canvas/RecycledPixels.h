#pragma once
// Pixel storage that outlives its user: storage given up (a canvas closing on a time-frame
// switch, a heatmap reset) goes to a few spares kept by the thread, and the next user takes one
// that fits. Storage allocated afresh meant megabytes of new pages to fault in while the new
// chart's first frame was painted.

#include <QImage>

#include <limits>
#include <vector>

namespace talvo::canvas {

class RecycledPixels final {
public:
    // As much as one QImage may hold.
    static constexpr std::size_t kMaxPixels = std::size_t(std::numeric_limits<int>::max()) / sizeof(quint32);

    RecycledPixels() = default;
    ~RecycledPixels() { release(); }
    RecycledPixels(const RecycledPixels&) = delete;
    RecycledPixels& operator=(const RecycledPixels&) = delete;

    // Storage for at least `count` 32-bit pixels (at most kMaxPixels), of undefined content; it
    // moves when it grows, so images over the old storage must be gone by then.
    void reserve(std::size_t count);
    // An image of `size` in a 32-bit `format` over reserve()d storage, of undefined content.
    QImage imageOver(QSize size, QImage::Format format, std::size_t offset = 0);
    // Gives the storage to the spares (no image over it may remain).
    void release();

private:
    std::vector<quint32> m_pixels;
};

} // namespace talvo::canvas
