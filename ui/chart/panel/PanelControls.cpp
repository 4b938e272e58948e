/*
 * Builds the panel's reusable rows: a section title, a hint, a switch row and a slider row. Their
 * texts come through widgets::bindText with a setter lambda, so each row only says how a text
 * lands on its widgets. SwitchRow turns the switch's clicks, and left releases anywhere on the
 * row, into toggled. SliderRow snaps user moves to its step before emitting moved, while setValue
 * shows a value without emitting anything.
 */
#include "ui/chart/panel/PanelControls.h"

#include "ui/widgets/Switch.h"
#include "ui/widgets/WrappedLabel.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QSlider>
#include <QVBoxLayout>

namespace talvo::panel {

QLabel* makeSectionTitle(widgets::TextSource text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("panelSectionTitle"));
    widgets::bindText(label, std::move(text), [label](const QString& value) { label->setText(value); });
    return label;
}

QLabel* makeHint(widgets::TextSource text, QWidget* parent)
{
    auto* label = new widgets::WrappedLabel(parent);
    label->setObjectName(QStringLiteral("panelHint"));
    // Without a source the hint keeps its default visibility and has no text; with one, the setter
    // hides it whenever the text is empty.
    if (!text)
        return label;
    widgets::bindText(label, std::move(text), [label](const QString& value) {
        label->setText(value);
        label->setVisible(!value.isEmpty());
    });
    return label;
}

SwitchRow::SwitchRow(widgets::TextSource label, widgets::TextSource title, QWidget* parent)
    : QWidget(parent)
    , m_label(new widgets::WrappedLabel(this))
    , m_switch(new widgets::Switch(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(8);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_switch, 0, Qt::AlignVCenter);
    m_switch->setLabel(label);
    m_switch->setTitle(title);
    widgets::bindText(this, label, [this](const QString& text) { m_label->setText(text); });
    if (title)
        widgets::bindText(this, title, [this](const QString& text) { m_label->setToolTip(text); });
    // The switch's clicked is passed on as toggled, and a click on the row produces the same
    // signal through mouseReleaseEvent.
    connect(m_switch, &widgets::Switch::clicked, this, [this](bool on) { emit toggled(on); });
}

void SwitchRow::setChecked(bool on)
{
    m_switch->setChecked(on);
}

void SwitchRow::setSwitchLabel(widgets::TextSource label)
{
    m_switch->setLabel(std::move(label));
}

void SwitchRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must fall inside the row, so pressing and then dragging out cancels the click;
    // with the switch disabled, the event goes on to QWidget.
    if (event->button() == Qt::LeftButton && m_switch->isEnabled() && rect().contains(event->position().toPoint())) {
        m_switch->click();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

SliderRow::SliderRow(widgets::TextSource label, widgets::TextSource accessibleName, int minimum, int maximum, int step,
                     std::function<QString(int)> valueText, QWidget* parent, const QStringList& tickLabels)
    : QWidget(parent)
    , m_label(new widgets::WrappedLabel(this))
    , m_value(new QLabel(this))
    , m_slider(new QSlider(Qt::Horizontal, this))
    , m_valueText(std::move(valueText))
    , m_step(step)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(2);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    m_value->setObjectName(QStringLiteral("panelValue"));
    head->addWidget(m_label, 1);
    head->addWidget(m_value, 0, Qt::AlignRight | Qt::AlignTop);
    layout->addLayout(head);
    m_slider->setRange(minimum, maximum);
    m_slider->setSingleStep(step);
    m_slider->setPageStep(step);
    m_slider->setTickInterval(step);
    m_slider->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(m_slider);
    if (!tickLabels.isEmpty()) {
        auto* ticks = new QHBoxLayout;
        ticks->setContentsMargins(4, 0, 4, 0);
        // A stretch follows every label except the last, so the first sits at the left end, the
        // last at the right, and the rest spread evenly between them.
        for (qsizetype i = 0; i < tickLabels.size(); ++i) {
            auto* tick = new QLabel(tickLabels[i], this);
            tick->setObjectName(QStringLiteral("panelTick"));
            ticks->addWidget(tick, 0, Qt::AlignTop);
            if (i + 1 < tickLabels.size())
                ticks->addStretch(1);
        }
        layout->addLayout(ticks);
    }
    widgets::bindText(this, std::move(label), [this](const QString& text) { m_label->setText(text); });
    widgets::bindText(this, std::move(accessibleName),
                      [this](const QString& text) { m_slider->setAccessibleName(text); });
    // After a locale change the value text is rebuilt from the slider's current value.
    widgets::onLocaleChange(this, [this] { showValue(m_slider->value()); });
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        // Integer division rounds toward zero: with step 5, a move to 13 becomes 10, and
        // setValue(10) re-enters this slot, which then shows and emits 10 once.
        const int snapped = (value / m_step) * m_step;
        if (snapped != value) {
            m_slider->setValue(snapped);
            return;
        }
        showValue(value);
        emit moved(value); // programmatic changes come through setValue() with signals blocked
    });
}

void SliderRow::setValue(int value)
{
    // Blocking signals keeps moved from firing and skips the snapping slot, so values set here are
    // not snapped to the step.
    const QSignalBlocker quiet(m_slider);
    m_slider->setValue(value);
    // The value is read back because QSlider clamps to its range: with a range of 0 to 100,
    // setValue(150) shows 100.
    showValue(m_slider->value());
}

void SliderRow::setTitle(widgets::TextSource title)
{
    widgets::bindText(this, std::move(title), [this](const QString& text) {
        m_label->setToolTip(text);
        m_slider->setToolTip(text);
    });
}

void SliderRow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Faded while disabled (setGraphicsEffect deletes the previous effect).
        if (isEnabled()) {
            setGraphicsEffect(nullptr);
        } else {
            auto* fade = new QGraphicsOpacityEffect(this);
            fade->setOpacity(0.45);
            setGraphicsEffect(fade);
        }
    }
    QWidget::changeEvent(event);
}

void SliderRow::showValue(int value)
{
    // Without a valueText the plain integer is shown.
    m_value->setText(m_valueText ? m_valueText(value) : QString::number(value));
}

} // namespace talvo::panel
