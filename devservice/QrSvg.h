#pragma once
// A QR code as SVG (libqrencode draws the symbol; this writes it as one path on white).

#include <QString>

namespace talvo::devservice {

// Black modules on a white square with a quiet zone of four modules; empty when the text cannot
// be encoded.
QString qrSvg(const QString& text);

} // namespace talvo::devservice
