/*
 * Shows a row of checkable SegmentButtons in a fixed-size frame, one per option. m_options and
 * m_buttons stay index-aligned because setOptions rebuilds both together. m_value holds the chosen
 * value. refresh derives each button's enabled and checked state from the options and m_value, and
 * retranslate sets the texts and accessible names. A click sets the value first, then emits
 * activated.
 */
#include "ui/widgets/SegmentedControl.h"

#include "ui/widgets/StyleSheet.h"

#include <QHBoxLayout>
#include <QPushButton>

#include <algorithm>

namespace talvo::widgets {

namespace {

// The pressed segment's label is drawn in a heavier weight; every segment is sized for that
// weight so the pressed one never clips and the control keeps its width when the choice moves.
class SegmentButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

    QSize sizeHint() const override
    {
        QSize size = QPushButton::sizeHint();
        QFont heavy = font();
        heavy.setWeight(QFont::DemiBold);
        // Example: a label 30 px wide in the regular weight and 33 px in DemiBold widens the hint
        // by 3 px. The max keeps the width from shrinking when the heavy text is not wider.
        const int extra = QFontMetrics(heavy).horizontalAdvance(text()) - fontMetrics().horizontalAdvance(text());
        size.rwidth() += std::max(0, extra);
        return size;
    }
    // With the minimum equal to the hint, the layout never squeezes a segment below the width of
    // its pressed label.
    QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace

SegmentedControl::SegmentedControl(QWidget* parent)
    : QFrame(parent)
    , m_layout(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("segmented"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_layout->setSpacing(2);
    // Run at once, this sets the group name; there are no buttons yet.
    onLocaleChange(this, [this] { retranslate(); });
}

void SegmentedControl::setOptions(QList<SegmentOption> options)
{
    // The old buttons are deleted at once, which takes them out of the layout before the new ones
    // are added.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_options = std::move(options);
    for (const SegmentOption& option : std::as_const(m_options)) {
        auto* button = new SegmentButton(this);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        // Each button's lambda holds its own copy of the option's value.
        const QString value = option.value;
        connect(button, &QPushButton::clicked, this, [this, value] {
            // The value is set before activated, so handlers of activated already read it from
            // value(). valueChanged, when sent, comes first.
            setValue(value);
            emit activated(value);
        });
        m_layout->addWidget(button);
        m_buttons << button;
    }
    // m_value is kept across a new option list, so refresh presses the matching new button, if
    // there is one.
    retranslate();
    refresh();
}

void SegmentedControl::setValue(const QString& value)
{
    // refresh runs even for the same value, so the buttons are re-synced; the signal only fires on
    // a change.
    const bool differs = value != m_value;
    m_value = value;
    refresh();
    if (differs)
        emit valueChanged(value);
}

void SegmentedControl::setOptionEnabled(const QString& value, bool enabled)
{
    // Every option with this value is updated, not only the first.
    for (SegmentOption& option : m_options) {
        if (option.value == value)
            option.enabled = enabled;
    }
    refresh();
}

void SegmentedControl::setSmall(bool small)
{
    setProperty("size", small ? QStringLiteral("small") : QString());
    repolish(this);
    // The buttons are repolished too, so their style follows the frame's new size property.
    for (QPushButton* button : std::as_const(m_buttons))
        repolish(button);
}

void SegmentedControl::setGroupName(TextSource name)
{
    m_groupName = std::move(name);
    retranslate();
}

QPushButton* SegmentedControl::button(const QString& value) const
{
    // Index alignment gives the button of the first matching option, or nullptr for an unknown
    // value.
    for (qsizetype i = 0; i < m_options.size(); ++i) {
        if (m_options[i].value == value)
            return m_buttons[i];
    }
    return nullptr;
}

QString SegmentedControl::pressedValue() const
{
    for (qsizetype i = 0; i < m_options.size(); ++i) {
        if (m_buttons[i]->isChecked())
            return m_options[i].value;
    }
    return {};
}

void SegmentedControl::refresh()
{
    for (qsizetype i = 0; i < m_options.size(); ++i) {
        const SegmentOption& option = m_options[i];
        m_buttons[i]->setEnabled(option.enabled);
        // A disabled option stays unpressed even when it is the value, so pressedValue() can be
        // empty while value() is not.
        m_buttons[i]->setChecked(option.enabled && option.value == m_value);
    }
}

void SegmentedControl::retranslate()
{
    setAccessibleName(m_groupName ? m_groupName() : QString());
    for (qsizetype i = 0; i < m_options.size(); ++i) {
        const SegmentOption& option = m_options[i];
        // An option without a label shows its raw value, and its accessible name falls back to
        // that text.
        const QString label = option.label ? option.label() : option.value;
        m_buttons[i]->setText(label);
        m_buttons[i]->setAccessibleName(option.accessibleName ? option.accessibleName() : label);
    }
}

} // namespace talvo::widgets
