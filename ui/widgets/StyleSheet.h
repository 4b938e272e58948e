#pragma once
// The application's palette and its one style sheet, both generated from the design tokens, so
// that no page ever names a colour itself.

#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/StyleEngine.h"

#include <QFont>
#include <QPalette>
#include <QString>

class QWidget;

namespace talvo::widgets {

QPalette applicationPalette(const DesignTokens& tokens);
QString applicationStyleSheet(const DesignTokens& tokens);

// The interface font ("Geist Variable", "Geist", then the system sans-serif) at `pixelSize`.
QFont uiFont(int pixelSize = metrics::kBodyFontPx);
// The monospace font ("Geist Mono Variable", "Geist Mono", then the system monospace).
QFont monoFont(int pixelSize = metrics::kBodyFontPx);

// Re-applies the style sheet to `widget` after a property its rules select on has changed.
void repolish(QWidget* widget);

} // namespace talvo::widgets
