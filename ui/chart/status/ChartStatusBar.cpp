/*
 * Shows a ChartStatus as a dot, the connection text, then optional items, with the zone items
 * pushed right. setStatus writes each label's text and whether it wants to show into m_wanted.
 * fitItems then sets visibility, hiding wanted items in a fixed drop order until the bar fits its
 * width. fitItems runs on every status change and resize, and the labels stay hidden until it
 * shows them.
 */
#include "ui/chart/status/ChartStatusBar.h"

#include "ui/chart/status/StatusDot.h"
#include "ui/widgets/DesignTokens.h"

#include <QHBoxLayout>
#include <QLabel>

namespace talvo::status {

ChartStatusBar::ChartStatusBar(QWidget* parent)
    : QWidget(parent)
    , m_dot(new StatusDot(this))
{
    setObjectName(QStringLiteral("chartStatusBar"));
    // Takes the room the slot is given, so the time items stand at its right end.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The bar decides itself which items fit; the layout must not hold it at their full width.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->setSpacing(widgets::metrics::kSpace12Px);
    auto* connection = new QHBoxLayout;
    connection->setSpacing(widgets::metrics::kSpace6Px);
    connection->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_connection = new QLabel(this);
    m_connection->setObjectName(QStringLiteral("chartStatusConnection"));
    connection->addWidget(m_connection);
    layout->addLayout(connection);
    m_lastProcessed = addItem("chartStatusLastProcessed");
    m_age = addItem("chartStatusAge");
    m_loadingEarlier = addItem("chartStatusLoadingEarlier");
    m_archive = addItem("chartStatusArchive");
    layout->addStretch(1);
    m_local = addItem("chartStatusLocal");
    m_exchange = addItem("chartStatusExchange");
    // Starting from the status of default inputs gives the labels text and fills m_wanted for
    // every item before the first real update.
    setStatus(deriveChartStatus({}));
}

QLabel* ChartStatusBar::addItem(const char* name)
{
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    // Items stay hidden until fitItems decides they fit.
    label->hide();
    layout()->addWidget(label);
    return label;
}

void ChartStatusBar::setStatus(const ChartStatus& status)
{
    m_dot->setKind(status.connectionDot);
    m_connection->setText(status.connectionText);
    showItem(m_lastProcessed, status.lastProcessed);
    showItem(m_age, status.age);
    showItem(m_loadingEarlier, status.loadingEarlier);
    showItem(m_archive, status.archive);
    // An empty local text counts as absent.
    showItem(m_local, status.local.isEmpty() ? std::nullopt : std::optional<QString>(status.local));
    m_local->setToolTip(status.localTitle);
    showItem(m_exchange, status.exchange);
    m_exchange->setToolTip(status.exchangeTitle);
    fitItems();
}

void ChartStatusBar::showItem(QLabel* label, const std::optional<QString>& text)
{
    label->setText(text.value_or(QString()));
    // Only the wish is recorded here; fitItems decides visibility.
    m_wanted[label] = text.has_value();
}

QSize ChartStatusBar::minimumSizeHint() const
{
    // The minimum covers only the dot and the connection text, because every other item can be
    // dropped.
    const int width = m_dot->width() + widgets::metrics::kSpace6Px + m_connection->sizeHint().width();
    return {width, QWidget::minimumSizeHint().height()};
}

void ChartStatusBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitItems();
}

void ChartStatusBar::fitItems()
{
    // Dropped first to last: the zone items (their times show on the axis), then the last
    // processed minute (the age says as much), then the loading notes, the age last.
    const QLabel* dropOrder[] = {m_exchange, m_local, m_lastProcessed, m_loadingEarlier, m_archive, m_age};
    const int spacing = layout()->spacing();
    // The needed width is the minimum plus spacing and size hint for each wanted item.
    int needed = minimumSizeHint().width();
    std::map<const QLabel*, bool> shown;
    for (const auto& [label, wanted] : m_wanted) {
        shown[label] = wanted;
        if (wanted)
            needed += spacing + label->sizeHint().width();
    }
    // Example: a 400 px bar needing 486 px drops the exchange item (80 px plus 12 spacing) first,
    // reaching 394, and stops there.
    for (const QLabel* label : dropOrder) {
        if (needed <= width())
            break;
        if (shown[label]) {
            shown[label] = false;
            needed -= spacing + label->sizeHint().width();
        }
    }
    // Each label from m_wanted gets a visibility here, including those wanted but dropped.
    for (const auto& [label, wanted] : m_wanted)
        label->setVisible(shown[label]);
}

} // namespace talvo::status
