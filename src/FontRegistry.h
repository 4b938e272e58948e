#pragma once
// Registers the embedded Geist fonts and makes Geist the interface font.

namespace talvo::host {

void registerEmbeddedFonts();

} // namespace talvo::host
