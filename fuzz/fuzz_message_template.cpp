// Message templates with {name} placeholders: cutting, filling and cutting around display
// elements. Written back piece by piece, a template is what it was.

#include "fuzz/FuzzInput.h"
#include "ui/i18n/MessageTemplate.h"

#include <cstdlib>

using namespace talvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    const QList<i18n::TemplatePiece> pieces = i18n::parseTemplate(text);
    QString rebuilt;
    for (const i18n::TemplatePiece& piece : pieces)
        rebuilt += piece.isPlaceholder() ? u'{' + piece.placeholder + u'}' : piece.text;
    if (rebuilt != text)
        std::abort();

    const QSet<QString> names = i18n::placeholderNames(text);
    QVariantHash values;
    int n = 0;
    for (const QString& name : names)
        values.insert(name, (n++ % 2) ? QVariant(QStringLiteral("{") + name + u'}') : QVariant(1.5 * n));
    i18n::fillTemplate(text, values);
    QSet<QString> elements;
    if (!names.isEmpty())
        elements.insert(*names.cbegin());
    i18n::cutTemplate(text, elements, values);
    return 0;
}
