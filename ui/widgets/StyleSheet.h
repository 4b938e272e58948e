#pragma once
// The application's palette and its one style sheet, both generated from the design tokens, so
// that no page ever names a colour itself.

#include "ui/widgets/DesignTokens.h"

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

// Gives `widget` this style sheet of its own unless it has it already. A sheet made from the
// active theme can so be set again from the palette change that setting it causes: the second
// time nothing changes.
void setOwnStyleSheet(QWidget* widget, const QString& sheet);

} // namespace talvo::widgets
