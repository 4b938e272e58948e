/*
 * Icons are kept as SVG fragments drawn on a 24-unit grid. svgPixmap wraps a fragment in an svg
 * element with the shared stroke style and puts the colour in. It then renders the result at
 * device-pixel size and caches it. icon() builds a QIcon from 1x and 2x pixmaps of one kind, so
 * either pixel ratio is served without scaling.
 */
#include "ui/widgets/Icons.h"

#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace talvo::widgets {

namespace {

QString bodyOf(IconKind kind)
{
    switch (kind) {
    case IconKind::Warning:
        return QStringLiteral(R"(<path d="M12 3.5 2.5 20h19z" stroke-linejoin="round"/><path d="M12 10v4.5"/>)"
                              R"(<circle cx="12" cy="17.2" r="0.6" fill="currentColor"/>)");
    case IconKind::Lock:
        return QStringLiteral(
            R"(<rect x="5" y="10.5" width="14" height="10" rx="2"/><path d="M8 10.5V7.5a4 4 0 0 1 8 0v3"/>)");
    case IconKind::Copy:
        return QStringLiteral(R"(<rect x="8.5" y="8.5" width="12" height="12" rx="2"/>)"
                              R"(<path d="M15.5 8.5V5.5a2 2 0 0 0-2-2h-8a2 2 0 0 0-2 2v8a2 2 0 0 0 2 2h3"/>)");
    case IconKind::Check: return QStringLiteral(R"(<path d="M4.5 12.5 9.5 17.5 19.5 6.5"/>)");
    case IconKind::Close: return QStringLiteral(R"(<path d="M6 6 18 18M18 6 6 18"/>)");
    case IconKind::Info:
        return QStringLiteral(R"(<circle cx="12" cy="12" r="9"/><path d="M12 11v6"/>)"
                              R"(<circle cx="12" cy="7.8" r="0.6" fill="currentColor"/>)");
    }
    // Reached only for a kind not listed above; the empty body renders as a blank pixmap.
    return {};
}

} // namespace

QPixmap svgPixmap(const QString& body24, const QColor& colour, int sizePx, qreal devicePixelRatio)
{
    // Rows paint their icons on every repaint and every refresh: each drawing is parsed and rendered
    // once per colour, size and pixel ratio, then shared from Qt's pixmap cache.
    const QString key =
        QStringLiteral("talvo-svg:%1:%2:%3:").arg(colour.name(QColor::HexArgb)).arg(sizePx).arg(devicePixelRatio) +
        body24;
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    const QString svg = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" )"
                                       R"(stroke="currentColor" stroke-width="1.8" stroke-linecap="round">%1</svg>)")
                            .arg(body24)
                            .replace(QStringLiteral("currentColor"), colour.name(QColor::HexRgb));
    QSvgRenderer renderer(svg.toUtf8());
    // 14 px at ratio 2.0 renders 28 device pixels; the size is at least 1.
    const int devicePx = qMax(1, qRound(sizePx * devicePixelRatio));
    QPixmap pixmap(devicePx, devicePx);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(colour.alphaF());
    renderer.render(&painter);
    painter.end();
    // With the ratio set, the pixmap draws at its logical size, 14 px in that example.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // The cache may drop entries; a later call then renders the icon again.
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QPixmap iconPixmap(IconKind kind, const QColor& colour, int sizePx, qreal devicePixelRatio)
{
    return svgPixmap(bodyOf(kind), colour, sizePx, devicePixelRatio);
}

QIcon icon(IconKind kind, const QColor& colour, int sizePx)
{
    QIcon result;
    // Both densities go in one QIcon, which picks the pixmap that fits the screen.
    result.addPixmap(iconPixmap(kind, colour, sizePx, 1.0));
    result.addPixmap(iconPixmap(kind, colour, sizePx, 2.0));
    return result;
}

} // namespace talvo::widgets
