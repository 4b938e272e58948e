/*
 * Parses {name} templates into text and placeholder pieces, and builds filling and cutting on that
 * one parser. fillTemplate() produces a string; cutTemplate() keeps the element placeholders as
 * pieces for a display layer. Both go through appendText(), so adjacent literal text, including
 * inserted values, merges into one piece.
 */
#include "ui/i18n/MessageTemplate.h"

#include <cmath>

namespace talvo::i18n {
namespace {

bool isNameChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

void appendText(QList<TemplatePiece>& pieces, const QString& text)
{
    if (text.isEmpty())
        return;
    // Merging keeps the list alternating: after an inserted value, the next text joins the same
    // text piece.
    if (!pieces.isEmpty() && !pieces.last().isPlaceholder())
        pieces.last().text += text;
    else
        pieces.append(TemplatePiece{text, {}});
}

QString asWritten(const QString& name)
{
    return u'{' + name + u'}';
}

} // namespace

QList<TemplatePiece> parseTemplate(const QString& messageTemplate)
{
    QList<TemplatePiece> pieces;
    qsizetype textStart = 0;
    qsizetype i = 0;
    while (i < messageTemplate.size()) {
        if (messageTemplate.at(i) != u'{') {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < messageTemplate.size() && isNameChar(messageTemplate.at(end)))
            ++end;
        // An empty name, a missing closing brace or another character before it leaves this brace
        // as literal text. "{a b}" stays as written; the scan then moves on by one character.
        if (end == i + 1 || end >= messageTemplate.size() || messageTemplate.at(end) != u'}') {
            ++i;
            continue;
        }
        // The literal text since the last placeholder is flushed before the placeholder piece.
        appendText(pieces, messageTemplate.mid(textStart, i - textStart));
        pieces.append(TemplatePiece{{}, messageTemplate.mid(i + 1, end - i - 1)});
        i = end + 1;
        textStart = i;
    }
    appendText(pieces, messageTemplate.mid(textStart));
    return pieces;
}

QSet<QString> placeholderNames(const QString& messageTemplate)
{
    QSet<QString> names;
    for (const TemplatePiece& piece : parseTemplate(messageTemplate)) {
        if (piece.isPlaceholder())
            names.insert(piece.placeholder);
    }
    return names;
}

QString valueText(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double number = value.toDouble();
        // Whole finite doubles under 1e15 print as integers, so 3.0 gives "3"; 2.5 and larger
        // values fall back to toString().
        if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 1e15)
            return QString::number(static_cast<qint64>(number));
    }
    return value.toString();
}

QString fillTemplate(const QString& messageTemplate, const QVariantHash& values)
{
    // With no values nothing can be filled, so the template is returned without parsing.
    if (values.isEmpty())
        return messageTemplate;
    QString filled;
    filled.reserve(messageTemplate.size());
    for (const TemplatePiece& piece : parseTemplate(messageTemplate)) {
        if (!piece.isPlaceholder())
            filled += piece.text;
        else if (const auto value = values.constFind(piece.placeholder); value != values.cend())
            filled += valueText(*value);
        else
            filled += asWritten(piece.placeholder);
    }
    return filled;
}

QList<TemplatePiece> cutTemplate(const QString& messageTemplate, const QSet<QString>& elementNames,
                                 const QVariantHash& values)
{
    QList<TemplatePiece> pieces;
    for (const TemplatePiece& piece : parseTemplate(messageTemplate)) {
        if (!piece.isPlaceholder())
            appendText(pieces, piece.text);
        else if (elementNames.contains(piece.placeholder))
            pieces.append(piece);
        else if (const auto value = values.constFind(piece.placeholder); value != values.cend())
            appendText(pieces, valueText(*value));
        else
            appendText(pieces, asWritten(piece.placeholder));
    }
    return pieces;
}

} // namespace talvo::i18n
