/*
 * Shows short notices stacked in a fixed-width container at the host's bottom-right corner. A
 * one-shot timer from core::Timers removes each notice after its lifetime, or it is dropped
 * earlier when the shown limit is reached. Each entry holds an id, its text, the toast widget and
 * its timer handle. Removal goes by id, so a timer firing for an entry already gone does nothing.
 * place recomputes the container's height and position after every add, removal and host resize,
 * which it learns of through an event filter on the host.
 */
#include "ui/widgets/Toasts.h"

#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/StyleSheet.h"

#include <QAccessible>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace talvo::widgets {

namespace {
// Values match the toastDot kind rules. Ok yields "ok", which has no rule, so the dot keeps the
// default @up colour.
QString kindName(ToastKind kind)
{
    switch (kind) {
    case ToastKind::Warn: return QStringLiteral("warn");
    case ToastKind::Error: return QStringLiteral("error");
    case ToastKind::Ok: break;
    }
    return QStringLiteral("ok");
}

QFrame* makeToast(const QString& text, ToastKind kind, QWidget* parent)
{
    auto* toast = new QFrame(parent);
    toast->setObjectName(QStringLiteral("toast"));
    auto* dot = new QLabel(toast);
    dot->setObjectName(QStringLiteral("toastDot"));
    dot->setProperty("kind", kindName(kind));
    dot->setFixedSize(8, 8);
    auto* label = new QLabel(text, toast);
    label->setWordWrap(true);
    auto* layout = new QHBoxLayout(toast);
    layout->setContentsMargins(metrics::kSpace12Px, metrics::kSpace8Px + 2, metrics::kSpace12Px,
                               metrics::kSpace8Px + 2);
    layout->setSpacing(metrics::kSpace8Px + 2);
    // The dot sits on the middle of the first text line.
    auto* dotColumn = new QVBoxLayout;
    dotColumn->setContentsMargins(0, 6, 0, 0);
    dotColumn->addWidget(dot);
    dotColumn->addStretch(1);
    layout->addLayout(dotColumn);
    layout->addWidget(label, 1);
    // The accessible name is the message, which the ObjectShow event raised in show hands to
    // screen readers.
    toast->setAccessibleName(text);
    return toast;
}
} // namespace

Toasts::Toasts(QWidget* host, core::Timers& timers, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_timers(timers)
    , m_container(new QWidget(host))
    , m_layout(new QVBoxLayout(m_container))
{
    m_container->setObjectName(QStringLiteral("toasts"));
    m_container->setFixedWidth(kWidthPx);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(metrics::kSpace8Px);
    m_container->hide();
    // Lets eventFilter reposition the stack whenever the host is resized.
    host->installEventFilter(this);
}

Toasts::~Toasts()
{
    // Cancels pending timers so none calls remove on a destroyed object.
    for (const Entry& entry : m_entries)
        m_timers.cancel(entry.timer);
}

void Toasts::show(const QString& text, ToastKind kind)
{
    // Drops oldest entries until count() is below kMaxShown, making room for the new one.
    while (count() >= kMaxShown)
        dropOldest();
    Entry entry;
    entry.id = m_nextId++;
    entry.text = text;
    entry.toast = makeToast(text, kind, m_container);
    const quint64 id = entry.id;
    // Captures the id, not an iterator, because erasing entries shifts positions in m_entries.
    entry.timer = m_timers.once(kLifetimeMs, [this, id] { remove(id); });
    m_layout->addWidget(entry.toast);
    entry.toast->show();
    m_entries.push_back(std::move(entry));
    place();
    // Qt has no polite live region; a shown object with its name is what screen readers pick up.
    QAccessibleEvent shown(m_entries.back().toast.data(), QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

QStringList Toasts::texts() const
{
    QStringList texts;
    for (const Entry& entry : m_entries)
        texts << entry.text;
    return texts;
}

bool Toasts::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

void Toasts::remove(quint64 id)
{
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry& entry) { return entry.id == id; });
    // An id already removed, for example by dropOldest, is ignored.
    if (found == m_entries.end())
        return;
    m_timers.cancel(found->timer);
    // Deleting the widget also takes it out of the layout before place remeasures.
    delete found->toast.data();
    m_entries.erase(found);
    place();
}

void Toasts::dropOldest()
{
    if (!m_entries.empty())
        remove(m_entries.front().id);
}

void Toasts::place()
{
    if (!m_container)
        return;
    if (m_entries.empty()) {
        m_container->hide();
        return;
    }
    // Activating first makes the layout reflect toasts just added or removed before it is
    // measured.
    m_layout->activate();
    // Word-wrapped texts: the height follows from the fixed width.
    const int height =
        m_layout->hasHeightForWidth() ? m_layout->totalHeightForWidth(kWidthPx) : m_layout->totalSizeHint().height();
    // The right edge sits kRightPx from the host's right side and the bottom kBottomPx from its
    // bottom, so the stack grows upward.
    m_container->setGeometry(m_host->width() - kRightPx - kWidthPx, m_host->height() - kBottomPx - height, kWidthPx,
                             height);
    m_container->show();
    // Raising keeps the stack above host children created after it.
    m_container->raise();
}

} // namespace talvo::widgets
