#pragma once
// Message templates: text with {name} placeholders (name: letters, digits, underscores), cut into
// pieces, filled with values, or cut around values that a display layer inserts itself.

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantHash>

namespace talvo::i18n {

// One piece of a template or of a rich text: either literal text or a named placeholder.
struct TemplatePiece {
    QString text;        // literal text (empty for a placeholder piece)
    QString placeholder; // the placeholder's name (empty for a text piece)

    bool isPlaceholder() const { return !placeholder.isEmpty(); }
    bool operator==(const TemplatePiece&) const = default;
};

// The template as alternating text and placeholder pieces; adjacent text is merged and a brace
// that does not open a well-formed placeholder stays literal text.
QList<TemplatePiece> parseTemplate(const QString& messageTemplate);

// The names of all placeholders in the template.
QSet<QString> placeholderNames(const QString& messageTemplate);

// A value as it is shown in a text: whole doubles print without a fraction or exponent.
QString valueText(const QVariant& value);

// Every {name} with a value replaced by that value's text; placeholders without a value stay as
// written. Values are inserted once (a value that itself contains braces is not filled again).
QString fillTemplate(const QString& messageTemplate, const QVariantHash& values);

// The template cut at each placeholder named in `elementNames` (left as placeholder pieces for a
// display layer to fill); other placeholders are filled from `values` or stay as written.
QList<TemplatePiece> cutTemplate(const QString& messageTemplate, const QSet<QString>& elementNames,
                                 const QVariantHash& values);

} // namespace talvo::i18n
