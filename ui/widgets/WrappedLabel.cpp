/*
 * Caches label heights for the last two widths asked, reset when text, font, style or contents
 * rect changes.
 */
#include "ui/widgets/WrappedLabel.h"

#include <QEvent>

namespace talvo::widgets {

WrappedLabel::WrappedLabel(QWidget* parent)
    : QLabel(parent)
{
    setWordWrap(true);
}

int WrappedLabel::heightForWidth(int width) const
{
    // Checked on every call because the text and font setters are not overridden.
    if (text() != m_measuredText || font() != m_measuredFont) {
        m_measuredText = text();
        m_measuredFont = font();
        m_known = {};
    }
    for (const Known& known : m_known) {
        if (known.width == width)
            return known.height;
    }
    const int height = QLabel::heightForWidth(width);
    // Slots are overwritten in turn: widths 300, 200, then 250 puts 250 in 300's slot.
    m_known[m_next] = {width, height};
    m_next = (m_next + 1) % m_known.size();
    return height;
}

void WrappedLabel::changeEvent(QEvent* event)
{
    // Margins, indents and styles change the height without changing the text or the font.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::ContentsRectChange)
        m_known = {};
    QLabel::changeEvent(event);
}

} // namespace talvo::widgets
