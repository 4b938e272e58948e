#pragma once
// The small buttons of the legend: the eye that shows or hides a group, and the flat text
// buttons of the pane toggles and the room button.

#include <QAbstractButton>
#include <QColor>

namespace talvo::legend {

class EyeButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit EyeButton(QWidget* parent = nullptr);
    // Open while the group shows indicators; slashed when it shows none.
    void setShown(bool shown, const QColor& colour);
    bool shown() const { return m_shown; }
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_shown = true;
    QColor m_colour;
};

class FlatTextButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit FlatTextButton(const QString& text, QWidget* parent = nullptr);
    void setColours(const QColor& text, const QColor& hover, const QColor& border, bool boxed);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_text;
    QColor m_hover;
    QColor m_border;
    bool m_boxed = false;
};

} // namespace talvo::legend
