#pragma once
// Direct drawing into the 32-bit image a painter paints on, for the shapes the canvas draws by the
// thousand: solid rectangles (candle bodies, wicks, volume columns), the antialiased pieces of
// wide lines and the translucent bands between two lines. The raster engine's set-up for each such call costs far more
// than its few pixels; here a rectangle is a row fill and a line piece an exact-area coverage mask blended in place,
// with the same premultiplied source-over arithmetic as the engine.
//
// A target exists only where the result is the engine's own: an ARGB32 premultiplied or RGB32
// image, no transform, source-over at full opacity. Callers fall back to the painter otherwise.

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QPolygonF>
#include <QRect>

#include <optional>
#include <vector>

class QPainter;

namespace talvo::canvas {

class RasterTarget final {
public:
    // The target of a painter, when it can be drawn on directly.
    static std::optional<RasterTarget> of(QPainter& painter);

    // Turns direct drawing off process-wide (every painter falls back), to compare with the engine.
    static void setEnabled(bool enabled);
    static bool enabled();

    // A solid rectangle in device pixels, clipped to the painter's clip.
    void fillRect(const QRect& rect, const QColor& colour) const;

    // Pieces of a line `widthPx` wide with flat caps, each antialiased and blended on its own as
    // the engine strokes separate lines. Returns the pieces too large for the scratch mask, for
    // the caller to draw through the painter.
    std::vector<QLineF> strokePieces(const std::vector<QLineF>& pieces, double widthPx, const QColor& colour) const;

    // A closed polygon in device pixels, antialiased, every enclosed part covered once (where the
    // outline crosses itself both sides fill), clipped to the painter's clip. A polygon larger
    // than the scratch mask is filled a band of rows at a time.
    void fillPolygon(const QPolygonF& polygon, const QColor& colour) const;

private:
    RasterTarget(QImage& image, std::vector<QRect> clip);
    // With `LongRuns` (the inside of a filled area) long fully covered runs are blended as one
    // each; the few covered pixels across a line are cheaper one by one.
    template <bool LongRuns>
    void blendSpan(int y, int from, const uchar* alpha, int count, quint32 premultiplied) const;
    // Whether any part of `rect` is inside the clip (a partial paint's clip is a few rectangles).
    bool touchesClip(const QRect& rect) const;

    uchar* m_bits;
    qsizetype m_stride;
    QRect m_bounds;
    std::vector<QRect> m_clip; // device rectangles, inside the image
    QRect m_clipBounds;        // their union's bounds
};

} // namespace talvo::canvas
