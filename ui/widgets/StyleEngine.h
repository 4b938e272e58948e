#pragma once
// The one way a style sheet is made from the design tokens. A sheet is written with @name tokens
// for every colour, font and pixel size ("color: @text2; font-size: @smallFont;") and expanded in
// the values of one theme, so a page names tokens and never a colour or a size itself.

#include "ui/widgets/DesignTokens.h"

#include <QHash>
#include <QString>
#include <QStringList>

class QWidget;

namespace talvo::widgets {

// A colour as a style sheet writes it: "#rrggbb" when opaque, else "rgba(r, g, b, a)" with the
// alpha to three decimals (Qt reads "#rrggbbaa" with the alpha first, so that form is avoided).
QString cssColour(const QColor& colour);
// A length in pixels, "12px".
QString cssPx(int px);

// What each token stands for in one theme, by name without the "@".
using StyleValues = QHash<QString, QString>;
// Every colour token of the theme and every metric of the design (see the .cpp for the names).
StyleValues styleValues(const DesignTokens& tokens);

struct ExpandedSheet final {
    QString sheet;
    // Tokens with no value, in order of appearance; they stay in the sheet as written.
    QStringList unknown;
};

// Replaces every @name by its value. A name is the whole run of letters and digits after the "@",
// so "@text2" is the token text2 and never text followed by "2".
ExpandedSheet expandTokens(QStringView sheet, const StyleValues& values);
// A sheet written with tokens, in the values of `tokens`.
QString themedStyleSheet(QStringView sheet, const DesignTokens& tokens);

// Gives `widget` this style sheet of its own unless it has it already, and says whether it set it.
// A sheet made from the active theme can so be set again from the palette change that setting it
// causes: the second time nothing changes.
bool setOwnStyleSheet(QWidget* widget, const QString& sheet);

} // namespace talvo::widgets
