#pragma once
// A row of buttons of which the pressed one is the value; a disabled option is never shown
// pressed. Optional small size.

#include "ui/widgets/LiveText.h"

#include <QFrame>
#include <QList>

class QHBoxLayout;
class QPushButton;

namespace talvo::widgets {

struct SegmentOption final {
    QString value;
    TextSource label;
    TextSource accessibleName; // empty: the label
    bool enabled = true;
};

class SegmentedControl final : public QFrame {
    Q_OBJECT
public:
    explicit SegmentedControl(QWidget* parent = nullptr);

    void setOptions(QList<SegmentOption> options);
    void setValue(const QString& value);
    const QString& value() const { return m_value; }
    void setOptionEnabled(const QString& value, bool enabled);
    void setSmall(bool small);
    // The accessible name of the whole group.
    void setGroupName(TextSource name);

    QPushButton* button(const QString& value) const;
    // The value of the option shown pressed, or empty when none is.
    QString pressedValue() const;

signals:
    // The user pressed an option (it is the value now).
    void activated(const QString& value);
    void valueChanged(const QString& value);

private:
    void refresh();
    void retranslate();

    QList<SegmentOption> m_options;
    QList<QPushButton*> m_buttons;
    QString m_value;
    TextSource m_groupName;
    QHBoxLayout* m_layout;
};

} // namespace talvo::widgets
