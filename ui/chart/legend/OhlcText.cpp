#include "ui/chart/legend/OhlcText.h"

#include <QEvent>
#include <QPainter>

namespace talvo::legend {

namespace {

// Between a letter and its value, and between the parts (one and two spaces of the font).
constexpr int kLetterGapSpaces = 1;
constexpr int kPartGapSpaces = 2;

} // namespace

OhlcText::OhlcText(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("legendOhlc"));
}

bool OhlcText::setParts(std::vector<Part> parts, const QColor& letters, const QColor& values)
{
    if (parts == m_parts && letters == m_letters && values == m_values)
        return false;
    const bool textsChanged = parts != m_parts;
    m_parts = std::move(parts);
    m_letters = letters;
    m_values = values;
    if (textsChanged) {
        m_sizeHint.reset();
        setAccessibleName(text());
        updateGeometry();
    }
    update();
    return textsChanged;
}

QString OhlcText::text() const
{
    QStringList parts;
    for (const Part& part : m_parts)
        parts.append(part.letter + QLatin1Char(' ') + part.value);
    return parts.join(QStringLiteral("  "));
}

QSize OhlcText::sizeHint() const
{
    if (m_sizeHint)
        return *m_sizeHint;
    const QFontMetrics metrics(font());
    const int space = metrics.horizontalAdvance(QLatin1Char(' '));
    int width = 0;
    for (const Part& part : m_parts) {
        if (width > 0)
            width += kPartGapSpaces * space;
        width +=
            metrics.horizontalAdvance(part.letter) + kLetterGapSpaces * space + metrics.horizontalAdvance(part.value);
    }
    m_sizeHint = QSize(width, m_parts.empty() ? 0 : metrics.height());
    return *m_sizeHint;
}

void OhlcText::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        m_sizeHint.reset();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void OhlcText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int space = metrics.horizontalAdvance(QLatin1Char(' '));
    const int baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
    int x = 0;
    for (const Part& part : m_parts) {
        if (x > 0)
            x += kPartGapSpaces * space;
        painter.setPen(m_letters);
        painter.drawText(QPoint(x, baseline), part.letter);
        x += metrics.horizontalAdvance(part.letter) + kLetterGapSpaces * space;
        painter.setPen(m_values);
        painter.drawText(QPoint(x, baseline), part.value);
        x += metrics.horizontalAdvance(part.value);
    }
}

} // namespace talvo::legend
