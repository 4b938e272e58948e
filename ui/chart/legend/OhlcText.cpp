/*
 * Paints the open, high, low and close letter and value pairs directly. setParts stores the texts
 * and colours; placement() measures the x offsets once per text and font and caches them, and both
 * sizeHint and paintEvent read that cache. New texts or a font change drop the cache and ask for
 * new geometry, while a change of colour alone only repaints.
 */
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
    // Only a text change returns true; a colour change alone repaints but returns false, since the
    // widths stay the same.
    const bool textsChanged = parts != m_parts;
    m_parts = std::move(parts);
    m_letters = letters;
    m_values = values;
    if (textsChanged) {
        m_placement.reset();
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

const OhlcText::Placement& OhlcText::placement() const
{
    if (m_placement)
        return *m_placement;
    const QFontMetrics metrics(font());
    const int space = metrics.horizontalAdvance(QLatin1Char(' '));
    Placement placed;
    int x = 0;
    for (const Part& part : m_parts) {
        // Gaps go only between parts, never before the first.
        if (x > 0)
            x += kPartGapSpaces * space;
        // With a 4 px space and an 8 px letter at x 0, the value starts at 12; a 30 px value then
        // ends at 42, and the next letter starts at 42 + 8 = 50.
        const int valueX = x + metrics.horizontalAdvance(part.letter) + kLetterGapSpaces * space;
        placed.lefts.push_back({x, valueX});
        x = valueX + metrics.horizontalAdvance(part.value);
    }
    // With no parts the size is zero, so the widget takes no room.
    placed.size = QSize(x, m_parts.empty() ? 0 : metrics.height());
    m_placement = std::move(placed);
    return *m_placement;
}

QSize OhlcText::sizeHint() const
{
    return placement().size;
}

void OhlcText::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        m_placement.reset();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void OhlcText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    // Centres the text vertically: the baseline sits at half the height plus half of ascent minus
    // descent.
    const int baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
    const Placement& placed = placement();
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        painter.setPen(m_letters);
        painter.drawText(QPoint(placed.lefts[i].first, baseline), m_parts[i].letter);
        painter.setPen(m_values);
        painter.drawText(QPoint(placed.lefts[i].second, baseline), m_parts[i].value);
    }
}

} // namespace talvo::legend
