#pragma once
// An on/off toggle with an accessible label and a title (tooltip), drawn as a track and a knob.

#include "ui/widgets/LiveText.h"

#include <QAbstractButton>

namespace talvo::widgets {

class Switch final : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(QWidget* parent = nullptr);

    void setLabel(TextSource label);
    void setTitle(TextSource title);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();

    TextSource m_label;
    TextSource m_title;
};

} // namespace talvo::widgets
