/*
 * Registers both embedded fonts and makes the first family of the UI font the application font at
 * 13 pixels, leaving the default font in place when that font does not load.
 */
#include "src/FontRegistry.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace talvo::host {

void registerEmbeddedFonts()
{
    const int ui = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Geist-Variable.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/GeistMono-Variable.ttf"));
    if (ui < 0)
        return; // the system sans-serif stands in
    const QStringList families = QFontDatabase::applicationFontFamilies(ui);
    if (families.isEmpty())
        return;
    QFont font(families.first());
    font.setPixelSize(13);
    QApplication::setFont(font);
}

} // namespace talvo::host
