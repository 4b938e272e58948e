#pragma once
// Draws the focus ring around the widget that received keyboard focus by Tab, Backtab or a
// shortcut, so keyboard focus is always visible; focus by mouse shows no ring.

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace talvo::widgets {

class FocusRing final : public QObject {
    Q_OBJECT
public:
    // Watches the whole application while it lives.
    explicit FocusRing(QObject* parent = nullptr);
    ~FocusRing() override;

    void setColor(const QColor& colour);
    // The widget the ring stands around now, if any.
    QWidget* target() const { return m_target; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showAround(QWidget* target);
    void hide();
    void follow();

    QColor m_colour;
    QPointer<QWidget> m_target;
    QPointer<QWidget> m_ring;
};

} // namespace talvo::widgets
