/*
 * FocusRing filters every event in the application and keeps at most one RingWidget. The ring is
 * made a sibling of the widget that got focus by keyboard, 3 px larger on each side. It follows
 * the target's moves and resizes and hides on focus-out or when the target is hidden. Focus by
 * mouse or other reasons hides it. The ring ignores mouse events, so clicks reach the control
 * beneath.
 */
#include "ui/widgets/FocusRing.h"

#include "ui/widgets/DesignTokens.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QWidget>

namespace talvo::widgets {

namespace {

constexpr int kRingWidthPx = 3;

// Paints only a rounded outline; with no system background, the widget under it shows through the
// middle.
class RingWidget final : public QWidget {
public:
    explicit RingWidget(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    void setColor(const QColor& colour)
    {
        m_colour = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(m_colour, kRingWidthPx);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on the path, so insetting by half its width keeps the whole stroke
        // inside the widget.
        const qreal inset = kRingWidthPx / 2.0;
        // The corner radius is 4 + 3 - 1 = 6, so the outline rounds like a control corner widened
        // by the ring.
        painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                                metrics::kRadiusControlPx + kRingWidthPx - 1,
                                metrics::kRadiusControlPx + kRingWidthPx - 1);
    }

private:
    QColor m_colour;
};

bool isKeyboardReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

} // namespace

FocusRing::FocusRing(QObject* parent)
    : QObject(parent)
{
    // Without an application instance nothing is watched and no ring ever appears.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

FocusRing::~FocusRing()
{
    // The ring is a child of the focused widget's parent, not of this object, so it is deleted
    // here; QPointer makes this a no-op if that parent already deleted it.
    delete m_ring.data();
}

void FocusRing::setColor(const QColor& colour)
{
    m_colour = colour;
    // The cast holds because m_ring is only ever assigned a RingWidget.
    if (auto* ring = static_cast<RingWidget*>(m_ring.data()))
        ring->setColor(colour);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            // Focus gained by mouse or by a window switch hides any ring shown before.
            if (isKeyboardReason(static_cast<QFocusEvent*>(event)->reason()))
                showAround(widget);
            else
                hide();
        }
        break;
    case QEvent::FocusOut:
        if (watched == m_target)
            hide();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (watched == m_target)
            follow();
        break;
    case QEvent::Hide:
        if (watched == m_target)
            hide();
        break;
    default: break;
    }
    // Returns false so every event still reaches its widget.
    return false;
}

void FocusRing::showAround(QWidget* target)
{
    QWidget* host = target->parentWidget();
    // Top-level windows have no parent to draw the ring in.
    if (!host || target->isWindow())
        return hide();
    // The ring must share the target's parent, so it is rebuilt when focus moves under another
    // parent.
    if (!m_ring || m_ring->parentWidget() != host) {
        delete m_ring.data();
        m_ring = new RingWidget(host);
    }
    static_cast<RingWidget*>(m_ring.data())->setColor(m_colour);
    m_target = target;
    follow();
    m_ring->show();
}

void FocusRing::hide()
{
    m_target = nullptr;
    if (m_ring)
        m_ring->hide();
}

void FocusRing::follow()
{
    if (!m_ring || !m_target)
        return;
    // Both widgets share one parent, so the target's geometry serves as the ring's coordinates,
    // grown by 3 px on each side.
    m_ring->setGeometry(m_target->geometry().adjusted(-kRingWidthPx, -kRingWidthPx, kRingWidthPx, kRingWidthPx));
    // Raised above its siblings, the target included, so the outline is not covered.
    m_ring->raise();
}

} // namespace talvo::widgets
