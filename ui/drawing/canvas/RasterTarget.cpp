#include "ui/drawing/canvas/RasterTarget.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>

namespace talvo::canvas {

namespace {

std::atomic<bool> s_enabled{true};

// The largest coverage mask drawn here, in cells (4 MiB of scratch, kept by the thread); a longer
// piece, such as one straight line across a whole pane, goes through the painter.
constexpr qint64 kMaxMaskCells = qint64(1) << 20;
// Consecutive pieces share a mask up to this many, and while their bounds stay this small.
constexpr std::size_t kPiecesPerMask = 16;
constexpr double kMaxChunkCells = 64.0 * 64.0;
// A fully covered run this long or longer is blended as one run.
constexpr int kMinRunPixels = 16;

// x · a / 255 on each of the four 8-bit channels, rounded as the raster engine rounds.
inline quint32 byteMul(quint32 x, quint32 a)
{
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
    x &= 0xff00ff00;
    return x | t;
}

inline quint32 sourceOver(quint32 dest, quint32 source)
{
    return source + byteMul(dest, 255 - qAlpha(source));
}

// `source` over each pixel of a run, with the same arithmetic as `sourceOver`, four pixels at a
// time where the processor has SSE2 (every x86-64 processor does).
void sourceOverRun(quint32* row, int count, quint32 source)
{
    const quint32 inverse = 255 - qAlpha(source);
    if (inverse == 0) {
        std::fill_n(row, count, source);
        return;
    }
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i factor = _mm_set1_epi16(short(inverse));
    const __m128i half = _mm_set1_epi16(0x80);
    const __m128i add = _mm_set1_epi32(int(source));
    // Each channel times the factor stays below 2^16, so 16-bit lanes hold it without carries.
    const auto scale = [&](__m128i channels) {
        channels = _mm_mullo_epi16(channels, factor);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(channels, _mm_srli_epi16(channels, 8)), half), 8);
    };
    for (; x + 4 <= count; x += 4) {
        const __m128i dest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const __m128i scaled =
            _mm_packus_epi16(scale(_mm_unpacklo_epi8(dest, zero)), scale(_mm_unpackhi_epi8(dest, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_add_epi8(scaled, add));
    }
#endif
    for (; x < count; ++x)
        row[x] = source + byteMul(row[x], inverse);
}

struct PointF {
    float x;
    float y;
};

// floor and ceil without a library call (the baseline instruction set has no rounding op).
inline int floorToInt(float v)
{
    const int i = int(v);
    return i - (v < float(i) ? 1 : 0);
}

inline int ceilToInt(float v)
{
    const int i = int(v);
    return i + (v > float(i) ? 1 : 0);
}

quint32 premultipliedOf(const QColor& colour)
{
    return qPremultiply(colour.rgba64()).toArgb32();
}

// Signed-area accumulation of closed outlines: each edge adds, per pixel cell of the rows it
// crosses, the share of the cell left of it times its height there; a running sum along a row
// then gives the exact covered area of each pixel. Cells are cleared as they are read, so the
// scratch stays zero between uses.
class CoverageMask final {
public:
    void reset(int width, int height)
    {
        m_width = width;
        m_height = height;
        m_stride = width + 2;
        const std::size_t cells = std::size_t(m_stride) * std::size_t(height);
        if (m_cells.size() < cells) {
            // Grown in place up to the largest mask: a reallocation would copy the scratch and
            // fault in fresh pages for all of it, in the frame that needs a taller band.
            m_cells.reserve(std::max(cells, std::size_t(kMaxMaskCells)));
            m_cells.resize(cells, 0.0f);
        }
        if (m_rowFrom.size() < std::size_t(height)) {
            m_rowFrom.resize(std::size_t(height));
            m_rowTo.resize(std::size_t(height));
        }
        if (m_alpha.size() < std::size_t(width))
            m_alpha.resize(std::size_t(width));
        std::fill_n(m_rowFrom.data(), height, std::numeric_limits<int>::max());
        std::fill_n(m_rowTo.data(), height, -1);
    }

    // An edge that may leave the mask's sides is cut where it crosses them; a part outside runs
    // along the side it left by, which keeps the winding of everything inside exact.
    void addEdge(PointF from, PointF to, bool mayLeaveSides)
    {
        if (!mayLeaveSides) {
            addInsideEdge(from, to);
            return;
        }
        const float width = float(m_width);
        const float dx = to.x - from.x;
        float cuts[4] = {0, 1, 1, 1};
        int count = 1;
        for (const float side : {0.0f, width}) {
            const float t = dx != 0 ? (side - from.x) / dx : -1;
            if (t > 0 && t < 1)
                cuts[count++] = t;
        }
        if (count == 3 && cuts[1] > cuts[2])
            std::swap(cuts[1], cuts[2]);
        cuts[count++] = 1;
        const auto at = [&](float t) {
            return PointF{std::clamp(from.x + dx * t, 0.0f, width), from.y + (to.y - from.y) * t};
        };
        for (int i = 1; i < count; ++i)
            addInsideEdge(at(cuts[i - 1]), at(cuts[i]));
    }

    // Calls `row(y, from, alpha, count)` for each row with cover, alpha in 0…255.
    template <typename RowFn> void drain(RowFn&& row)
    {
        uchar* alpha = m_alpha.data();
        for (int y = 0; y < m_height; ++y) {
            const int from = m_rowFrom[std::size_t(y)];
            const int to = m_rowTo[std::size_t(y)];
            if (to < from)
                continue;
            float* cells = m_cells.data() + std::size_t(y) * std::size_t(m_stride);
            const int last = std::min(to, m_width - 1);
            float sum = 0;
            uchar cover = 0;
            for (int x = from; x <= last; ++x) {
                // Between edges a row's cells hold nothing and its cover carries on unchanged.
                if (cells[x] != 0.0f) {
                    sum += cells[x];
                    cells[x] = 0;
                    cover = uchar(std::min(1.0f, std::abs(sum)) * 255.0f + 0.5f);
                }
                alpha[x - from] = cover;
            }
            for (int x = std::max(from, last + 1); x <= to; ++x)
                cells[x] = 0;
            if (last >= from)
                row(y, from, alpha, last - from + 1);
        }
    }

private:
    void addInsideEdge(PointF from, PointF to)
    {
        float x0 = from.x, y0 = from.y, x1 = to.x, y1 = to.y;
        if (y0 == y1)
            return;
        float direction = 1;
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
            direction = -1;
        }
        const float dxdy = (x1 - x0) / (y1 - y0);
        const float width = float(m_width);
        const int rowFrom = std::max(0, floorToInt(y0));
        const int rowTo = std::min(m_height, ceilToInt(y1));
        float top = std::max(float(rowFrom), y0);
        float x = x0 + dxdy * (top - y0);
        for (int y = rowFrom; y < rowTo; ++y) {
            const float bottom = std::min(float(y + 1), y1);
            const float dy = bottom - top;
            const float next = x + dxdy * dy;
            if (dy > 0)
                addRowPiece(y, std::clamp(x, 0.0f, width), std::clamp(next, 0.0f, width), dy * direction);
            x = next;
            top = bottom;
        }
    }

    void addRowPiece(int y, float xa, float xb, float d)
    {
        float* cells = m_cells.data() + std::size_t(y) * std::size_t(m_stride);
        const float lo = std::min(xa, xb);
        const float hi = std::max(xa, xb);
        const int loCell = int(lo); // both are within the mask, not negative
        const int hiCell = ceilToInt(hi);
        int& rowFrom = m_rowFrom[std::size_t(y)];
        int& rowTo = m_rowTo[std::size_t(y)];
        rowFrom = std::min(rowFrom, loCell);
        rowTo = std::max(rowTo, std::max(hiCell, loCell + 1));
        if (hiCell <= loCell + 1) {
            // Within one cell: the part right of the edge's mean position spills into the next.
            const float right = 0.5f * (xa + xb) - float(loCell);
            cells[loCell] += d - d * right;
            cells[loCell + 1] += d * right;
            return;
        }
        const float slope = 1.0f / (hi - lo);
        const float loPart = lo - float(loCell);
        const float firstArea = 0.5f * slope * (1 - loPart) * (1 - loPart);
        const float hiPart = hi - float(hiCell) + 1;
        const float lastArea = 0.5f * slope * hiPart * hiPart;
        cells[loCell] += d * firstArea;
        if (hiCell == loCell + 2) {
            cells[loCell + 1] += d * (1 - firstArea - lastArea);
        } else {
            const float secondArea = slope * (1.5f - loPart);
            cells[loCell + 1] += d * (secondArea - firstArea);
            for (int x = loCell + 2; x < hiCell - 1; ++x)
                cells[x] += d * slope;
            const float beforeLast = secondArea + float(hiCell - loCell - 3) * slope;
            cells[hiCell - 1] += d * (1 - beforeLast - lastArea);
        }
        cells[hiCell] += d * lastArea;
    }

    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    std::vector<float> m_cells;
    std::vector<int> m_rowFrom;
    std::vector<int> m_rowTo;
    std::vector<uchar> m_alpha;
};

CoverageMask& scratchMask()
{
    thread_local CoverageMask mask;
    return mask;
}

} // namespace

void RasterTarget::setEnabled(bool enabled)
{
    s_enabled = enabled;
}

bool RasterTarget::enabled()
{
    return s_enabled;
}

std::optional<RasterTarget> RasterTarget::of(QPainter& painter)
{
    if (!s_enabled || !painter.isActive())
        return std::nullopt;
    QPaintDevice* device = painter.device();
    const QPaintEngine* engine = painter.paintEngine();
    if (!device || device->devType() != QInternal::Image || !engine || engine->type() != QPaintEngine::Raster)
        return std::nullopt;
    auto* image = static_cast<QImage*>(device);
    if (image->format() != QImage::Format_ARGB32_Premultiplied && image->format() != QImage::Format_RGB32)
        return std::nullopt;
    if (!painter.deviceTransform().isIdentity() || painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        painter.opacity() < 1.0)
        return std::nullopt;
    const QRect bounds = image->rect();
    std::vector<QRect> clip;
    if (painter.hasClipping()) {
        for (const QRect& rect : painter.clipRegion()) {
            const QRect inside = rect & bounds;
            if (!inside.isEmpty())
                clip.push_back(inside);
        }
    } else {
        clip.push_back(bounds);
    }
    return RasterTarget(*image, std::move(clip));
}

RasterTarget::RasterTarget(QImage& image, std::vector<QRect> clip)
    : m_bits(image.bits())
    , m_stride(image.bytesPerLine())
    , m_bounds(image.rect())
    , m_clip(std::move(clip))
    , m_clipBounds(std::accumulate(m_clip.begin(), m_clip.end(), QRect(), std::bit_or<>()))
{
}

bool RasterTarget::touchesClip(const QRect& rect) const
{
    return std::any_of(m_clip.begin(), m_clip.end(), [&rect](const QRect& clip) { return clip.intersects(rect); });
}

void RasterTarget::fillRect(const QRect& rect, const QColor& colour) const
{
    const quint32 source = premultipliedOf(colour);
    if (qAlpha(source) == 0)
        return;
    for (const QRect& clip : m_clip) {
        const QRect area = rect & clip;
        if (area.isEmpty())
            continue;
        const auto rowAt = [&](int y) { return reinterpret_cast<quint32*>(m_bits + y * m_stride) + area.left(); };
        const int width = area.width();
        if (qAlpha(source) == 255) {
            for (int y = area.top(); y <= area.bottom(); ++y)
                std::fill_n(rowAt(y), width, source);
        } else if (width >= kMinRunPixels) {
            for (int y = area.top(); y <= area.bottom(); ++y)
                sourceOverRun(rowAt(y), width, source);
        } else {
            // Narrow columns, such as translucent volume bars, pixel by pixel.
            for (int y = area.top(); y <= area.bottom(); ++y) {
                quint32* row = rowAt(y);
                for (int x = 0; x < width; ++x)
                    row[x] = sourceOver(row[x], source);
            }
        }
    }
}

std::vector<QLineF> RasterTarget::strokePieces(const std::vector<QLineF>& pieces, double widthPx,
                                               const QColor& colour) const
{
    std::vector<QLineF> tooLarge;
    const quint32 source = premultipliedOf(colour);
    if (qAlpha(source) == 0 || m_clip.empty())
        return tooLarge;
    const QRect& clipBounds = m_clipBounds;
    const double halfWidth = widthPx / 2;
    struct Quad {
        QPointF corners[4];
        double left, right, top, bottom;
    };
    std::vector<Quad> chunk;
    chunk.reserve(kPiecesPerMask);
    CoverageMask& mask = scratchMask();
    // Consecutive pieces share one mask, blended once: where they overlap at a join the covered
    // areas add up, as when the engine fills a path.
    const auto flush = [&] {
        if (chunk.empty())
            return;
        double left = chunk[0].left, right = chunk[0].right, top = chunk[0].top, bottom = chunk[0].bottom;
        for (const Quad& quad : chunk) {
            left = std::min(left, quad.left);
            right = std::max(right, quad.right);
            top = std::min(top, quad.top);
            bottom = std::max(bottom, quad.bottom);
        }
        const int reachLeft = std::max(clipBounds.left(), floorToInt(float(left)));
        const int reachRight = std::min(clipBounds.right(), ceilToInt(float(right)));
        const int reachTop = std::max(clipBounds.top(), floorToInt(float(top)));
        const int reachBottom = std::min(clipBounds.bottom(), ceilToInt(float(bottom)));
        const int width = reachRight - reachLeft + 1;
        const int height = reachBottom - reachTop + 1;
        // A chunk between the rectangles of a partial paint's clip draws nothing.
        if (width > 0 && height > 0 && touchesClip(QRect(reachLeft, reachTop, width, height))) {
            mask.reset(width, height);
            const bool mayLeaveSides = left < reachLeft || right > reachRight + 1;
            for (const Quad& quad : chunk) {
                for (int i = 0; i < 4; ++i) {
                    const QPointF& a = quad.corners[i];
                    const QPointF& b = quad.corners[(i + 1) % 4];
                    mask.addEdge({float(a.x() - reachLeft), float(a.y() - reachTop)},
                                 {float(b.x() - reachLeft), float(b.y() - reachTop)}, mayLeaveSides);
                }
            }
            mask.drain([&](int y, int from, const uchar* alpha, int count) {
                blendSpan<false>(reachTop + y, reachLeft + from, alpha, count, source);
            });
        }
        chunk.clear();
    };
    for (const QLineF& piece : pieces) {
        const double dx = piece.dx();
        const double dy = piece.dy();
        const double length = std::sqrt(dx * dx + dy * dy);
        if (length <= 0)
            continue; // a flat-capped piece without length covers nothing
        const double nx = -dy * halfWidth / length;
        const double ny = dx * halfWidth / length;
        Quad quad{{{piece.x1() + nx, piece.y1() + ny},
                   {piece.x2() + nx, piece.y2() + ny},
                   {piece.x2() - nx, piece.y2() - ny},
                   {piece.x1() - nx, piece.y1() - ny}},
                  0,
                  0,
                  0,
                  0};
        quad.left = std::min({quad.corners[0].x(), quad.corners[1].x(), quad.corners[2].x(), quad.corners[3].x()});
        quad.right = std::max({quad.corners[0].x(), quad.corners[1].x(), quad.corners[2].x(), quad.corners[3].x()});
        quad.top = std::min({quad.corners[0].y(), quad.corners[1].y(), quad.corners[2].y(), quad.corners[3].y()});
        quad.bottom = std::max({quad.corners[0].y(), quad.corners[1].y(), quad.corners[2].y(), quad.corners[3].y()});
        // Which pieces share a mask depends on the pieces alone, never on the clip, so that a
        // region painted again blends exactly as the whole frame did.
        if ((quad.right - quad.left + 3) * (quad.bottom - quad.top + 2) > double(kMaxMaskCells)) {
            flush();
            tooLarge.push_back(piece);
            continue;
        }
        // A mask grows with its pieces' bounds; a long jump starts a new one.
        if (!chunk.empty()) {
            const double spanX = std::max(chunk.front().right, quad.right) - std::min(chunk.front().left, quad.left);
            const double spanY = std::max(chunk.front().bottom, quad.bottom) - std::min(chunk.front().top, quad.top);
            if (chunk.size() >= kPiecesPerMask || spanX * spanY > kMaxChunkCells)
                flush();
        }
        chunk.push_back(quad);
    }
    flush();
    return tooLarge;
}

void RasterTarget::fillPolygon(const QPolygonF& polygon, const QColor& colour) const
{
    const quint32 source = premultipliedOf(colour);
    if (polygon.size() < 3 || qAlpha(source) == 0 || m_clip.empty())
        return;
    const QRectF bounds = polygon.boundingRect();
    if (!std::isfinite(bounds.width()) || !std::isfinite(bounds.height()))
        return;
    const QRect& clipBounds = m_clipBounds;
    // Bounded in floating point first: a point far off the image must not overflow an int.
    const auto within = [](double v, int lo, int hi) { return int(std::clamp(v, double(lo), double(hi))); };
    const int reachLeft = within(std::floor(bounds.left()), clipBounds.left(), clipBounds.right() + 1);
    const int reachRight = within(std::ceil(bounds.right()), clipBounds.left() - 1, clipBounds.right());
    const int reachTop = within(std::floor(bounds.top()), clipBounds.top(), clipBounds.bottom() + 1);
    const int reachBottom = within(std::ceil(bounds.bottom()), clipBounds.top() - 1, clipBounds.bottom());
    const int width = reachRight - reachLeft + 1;
    if (width <= 0 || reachBottom < reachTop)
        return;
    const bool mayLeaveSides = bounds.left() < reachLeft || bounds.right() > reachRight + 1;
    // Rows are independent of each other, so a tall polygon is filled in bands of rows that fit
    // the scratch mask; each band reads every edge and skips those that miss it.
    const int bandRows = int(std::max<qint64>(1, kMaxMaskCells / (width + 2)));
    CoverageMask& mask = scratchMask();
    for (int bandTop = reachTop; bandTop <= reachBottom; bandTop += bandRows) {
        const int height = std::min(bandRows, reachBottom - bandTop + 1);
        if (!touchesClip(QRect(reachLeft, bandTop, width, height)))
            continue;
        mask.reset(width, height);
        QPointF from = polygon.back();
        for (const QPointF& to : polygon) {
            // The part of the edge within the band's rows, cut in double precision; rows above
            // or below the band take nothing from it.
            double x0 = from.x() - reachLeft, y0 = from.y() - bandTop;
            double x1 = to.x() - reachLeft, y1 = to.y() - bandTop;
            from = to;
            if (std::max(y0, y1) <= 0 || std::min(y0, y1) >= height || y0 == y1)
                continue;
            const auto cutAt = [&](double y) {
                const double t = (y - y0) / (y1 - y0);
                return std::pair{x0 + (x1 - x0) * t, y};
            };
            const auto [ax, ay] = y0 < 0 ? cutAt(0) : y0 > height ? cutAt(height) : std::pair{x0, y0};
            const auto [bx, by] = y1 < 0 ? cutAt(0) : y1 > height ? cutAt(height) : std::pair{x1, y1};
            mask.addEdge({float(ax), float(ay)}, {float(bx), float(by)}, mayLeaveSides);
        }
        mask.drain([&](int y, int left, const uchar* alpha, int count) {
            blendSpan<true>(bandTop + y, reachLeft + left, alpha, count, source);
        });
    }
}

template <bool LongRuns>
void RasterTarget::blendSpan(int y, int from, const uchar* alpha, int count, quint32 source) const
{
    auto* row = reinterpret_cast<quint32*>(m_bits + y * m_stride);
    for (const QRect& clip : m_clip) {
        if (y < clip.top() || y > clip.bottom())
            continue;
        const int first = std::max(from, clip.left());
        const int last = std::min(from + count - 1, clip.right());
        for (int x = first; x <= last; ++x) {
            const quint32 coverage = alpha[x - from];
            if (coverage == 0)
                continue;
            if constexpr (LongRuns) {
                if (coverage == 255 && x + kMinRunPixels - 1 <= last && alpha[x + kMinRunPixels - 1 - from] == 255) {
                    int end = x + 1;
                    while (end <= last && alpha[end - from] == 255)
                        ++end;
                    if (end - x >= kMinRunPixels) {
                        sourceOverRun(row + x, end - x, source);
                        x = end - 1;
                        continue;
                    }
                }
            }
            row[x] = sourceOver(row[x], coverage == 255 ? source : byteMul(source, coverage));
        }
    }
}

} // namespace talvo::canvas
