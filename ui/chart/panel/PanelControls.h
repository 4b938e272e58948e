#pragma once
// The small building blocks of the panel's sections: a section title, a labelled switch, a labelled
// slider with its value and tick labels, and muted hint texts.

#include "ui/widgets/LiveText.h"

#include <QLabel>
#include <QWidget>

#include <functional>

class QSlider;

namespace talvo::widgets {
class Switch;
}

namespace talvo::panel {

// A section's heading (bold, small capitals look through the style sheet).
QLabel* makeSectionTitle(widgets::TextSource text, QWidget* parent);
// A muted, wrapping text; empty sources hide it.
QLabel* makeHint(widgets::TextSource text, QWidget* parent);

// A label on the left and a switch on the right; a click on the label toggles the switch, and the
// title shows on pointing at either.
class SwitchRow final : public QWidget {
    Q_OBJECT
public:
    SwitchRow(widgets::TextSource label, widgets::TextSource title, QWidget* parent);

    widgets::Switch* toggle() const { return m_switch; }
    void setChecked(bool on);
    // Sets the accessible label of the switch when it differs from the visible one.
    void setSwitchLabel(widgets::TextSource label);

signals:
    // The user flipped the switch.
    void toggled(bool on);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* m_label;
    widgets::Switch* m_switch;
};

// A label with the current value on its right, a slider below and, optionally, its tick labels.
class SliderRow final : public QWidget {
    Q_OBJECT
public:
    // `valueText` writes the value beside the label; `tickLabels` lists the marks under the slider.
    SliderRow(widgets::TextSource label, widgets::TextSource accessibleName, int minimum, int maximum, int step,
              std::function<QString(int)> valueText, QWidget* parent, const QStringList& tickLabels = {});

    QSlider* slider() const { return m_slider; }
    void setValue(int value);
    void setTitle(widgets::TextSource title);

signals:
    // The user moved the slider to `value` (a multiple of the step).
    void moved(int value);

protected:
    void changeEvent(QEvent* event) override;

private:
    void showValue(int value);

    QLabel* m_label;
    QLabel* m_value;
    QSlider* m_slider;
    std::function<QString(int)> m_valueText;
    int m_step;
};

} // namespace talvo::panel
