#pragma once
// The small line icons of the common controls, drawn from vector paths in any colour.

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace talvo::widgets {

enum class IconKind { Warning, Lock, Copy, Check, Close, Info };

// The icon as a pixmap of `sizePx` logical pixels at `devicePixelRatio`.
QPixmap iconPixmap(IconKind kind, const QColor& colour, int sizePx, qreal devicePixelRatio = 1.0);
QIcon icon(IconKind kind, const QColor& colour, int sizePx = 16);
// An icon from the body of a 24 × 24 SVG drawing whose strokes and fills use "currentColor"; drawn
// once per colour, size and pixel ratio and shared after that.
QPixmap svgPixmap(const QString& body24, const QColor& colour, int sizePx, qreal devicePixelRatio = 1.0);

} // namespace talvo::widgets
