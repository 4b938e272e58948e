/*
 * Encodes text as UTF-8 bytes into a QR symbol at error-correction level M with libqrencode and
 * writes every dark module as one unit square in a single SVG path. The squares are offset by four
 * modules of white margin on every side.
 */
#include "devservice/QrSvg.h"

#include <qrencode.h>

#include <memory>

namespace talvo::devservice {

QString qrSvg(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // Version 0 lets the library pick the smallest symbol that fits, and the unique_ptr frees the
    // symbol with QRcode_free on every return.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    // A null symbol means the text could not be encoded, and an empty string is returned.
    if (!code)
        return {};
    constexpr int kQuietModules = 4;
    const int width = code->width;
    // With the margin on both sides, a 21-module symbol gets a 29-unit viewBox.
    const int size = width + 2 * kQuietModules;
    QString path;
    for (int y = 0; y < width; ++y) {
        for (int x = 0; x < width; ++x) {
            // Bit 0 of each module byte is its colour (1: dark).
            if (code->data[y * width + x] & 1)
                path += QStringLiteral("M%1 %2h1v1h-1z").arg(x + kQuietModules).arg(y + kQuietModules);
        }
    }
    // The white square fills the whole viewBox behind the path, and crispEdges keeps the unit
    // squares from blurring together.
    return QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 %1 %1" shape-rendering="crispEdges">)"
                          R"(<rect width="%1" height="%1" fill="#fff"/><path fill="#000" d="%2"/></svg>)")
        .arg(size)
        .arg(path);
}

} // namespace talvo::devservice
