/*
 * Ties the button and the popup together: the button's clicks toggle the popup, and the popup's
 * pick and close requests come back here. While open, the popup hangs from the top-level window
 * below the button, and the picker filters events of the window and of the whole application to
 * reposition on window resizes and close on presses elsewhere. close removes both filters and
 * returns focus to the button when it was inside the popup. The picker keeps its own copy of the
 * instruments so setCurrent can turn a canonical into the full record the button shows.
 */
#include "ui/chart/top/InstrumentPicker.h"

#include "ui/chart/top/InstrumentButton.h"
#include "ui/chart/top/InstrumentPopup.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>

namespace talvo::top {

namespace {

constexpr int kDropPx = 4;

} // namespace

InstrumentPicker::InstrumentPicker(QWidget* parent)
    : QWidget(parent)
    , m_button(new InstrumentButton(this))
    , m_popup(new InstrumentPopup(this))
{
    setObjectName(QStringLiteral("instrumentPicker"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_popup->hide();
    connect(m_button, &QAbstractButton::clicked, this, &InstrumentPicker::toggle);
    connect(m_popup, &InstrumentPopup::closeRequested, this, &InstrumentPicker::close);
    // Close and clear happen before the signal goes out, so listeners find the picker closed and
    // the next open starts from an empty query.
    connect(m_popup, &InstrumentPopup::picked, this, [this](QString canonical) {
        close();
        m_popup->clearQuery();
        emit picked(canonical);
    });
}

InstrumentPicker::~InstrumentPicker()
{
    // Removes the application-wide filter that open installs, whether or not the list is still
    // open.
    qApp->removeEventFilter(this);
    delete m_popup; // it may hang from the window rather than from the picker
}

void InstrumentPicker::setInstruments(std::vector<market::Instrument> instruments)
{
    // A copy stays here for setCurrent before the list moves into the popup.
    m_instruments = instruments;
    m_popup->setInstruments(std::move(instruments));
    // Re-resolves the shown canonical against the new list, so a changed record is refreshed and
    // one no longer listed shows the placeholder.
    setCurrent(m_button->instrument() ? std::optional(m_button->instrument()->canonical) : std::nullopt);
}

void InstrumentPicker::setCurrent(const std::optional<QString>& canonical)
{
    std::optional<market::Instrument> shown;
    if (canonical) {
        const auto found =
            std::find_if(m_instruments.cbegin(), m_instruments.cend(),
                         [&canonical](const market::Instrument& i) { return i.canonical == *canonical; });
        if (found != m_instruments.cend())
            shown = *found;
    }
    m_button->setInstrument(shown);
}

InstrumentPopup* InstrumentPicker::popup() const
{
    return m_popup;
}

bool InstrumentPicker::isOpen() const
{
    return m_popup && m_popup->isVisible();
}

void InstrumentPicker::open()
{
    if (isOpen() || !m_popup)
        return;
    QWidget* host = window();
    // Hanging the popup from the window lets it overlap everything below the top bar; place then
    // maps the button into the window's coordinates.
    if (m_popup->parentWidget() != host)
        m_popup->setParent(host);
    // Refiltering before place means adjustSize there sizes the popup for the current rows.
    m_popup->refilter();
    place();
    m_popup->show();
    m_popup->raise();
    m_popup->searchField()->setFocus(Qt::PopupFocusReason);
    m_button->setOpen(true);
    host->installEventFilter(this);
    // The window filter catches its resizes; the application filter sees presses on every widget.
    qApp->installEventFilter(this);
    emit openChanged(true);
}

void InstrumentPicker::close()
{
    if (!isOpen())
        return;
    qApp->removeEventFilter(this);
    window()->removeEventFilter(this);
    // Checked before hiding, while the focus widget can still be inside the popup.
    const bool focusInside = m_popup->isAncestorOf(QApplication::focusWidget());
    m_popup->hide();
    m_button->setOpen(false);
    if (focusInside)
        m_button->setFocus(Qt::PopupFocusReason);
    emit openChanged(false);
}

void InstrumentPicker::toggle()
{
    if (isOpen())
        close();
    else
        open();
}

void InstrumentPicker::hideEvent(QHideEvent* event)
{
    close(); // the list never stays over a page that has gone
    QWidget::hideEvent(event);
}

void InstrumentPicker::place()
{
    QWidget* host = m_popup->parentWidget();
    m_popup->adjustSize();
    QPoint at = m_button->mapTo(host, QPoint(0, m_button->height() + kDropPx));
    // Kept inside the window when the button sits near its right edge.
    at.setX(qBound(0, at.x(), qMax(0, host->width() - m_popup->width())));
    m_popup->move(at);
}

bool InstrumentPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (!isOpen())
        return QWidget::eventFilter(watched, event);
    if (watched == window() && event->type() == QEvent::Resize) {
        place();
    } else if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        // A press anywhere but on the list or on the button (which toggles by itself) closes.
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        // Both tests map the press's global point into each widget, since the watched object can
        // be any widget in the application.
        const bool onPopup = m_popup->rect().contains(m_popup->mapFromGlobal(global));
        const bool onButton = m_button->rect().contains(m_button->mapFromGlobal(global));
        if (!onPopup && !onButton)
            close();
    }
    // The press is never consumed, so it still reaches its target after the list closes.
    return QWidget::eventFilter(watched, event);
}

} // namespace talvo::top
