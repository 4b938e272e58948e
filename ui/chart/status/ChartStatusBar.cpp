#include "ui/chart/status/ChartStatusBar.h"

#include "ui/chart/status/StatusDot.h"
#include "ui/widgets/DesignTokens.h"

#include <QHBoxLayout>
#include <QLabel>

namespace talvo::status {

namespace {

void showOptional(QLabel* label, const std::optional<QString>& text)
{
    label->setText(text.value_or(QString()));
    label->setVisible(text.has_value());
}

} // namespace

ChartStatusBar::ChartStatusBar(QWidget* parent)
    : QWidget(parent)
    , m_dot(new StatusDot(this))
{
    setObjectName(QStringLiteral("chartStatusBar"));
    // Takes the room the slot is given, so the time items stand at its right end.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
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
    setStatus(deriveChartStatus({}));
}

QLabel* ChartStatusBar::addItem(const char* name)
{
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->hide();
    layout()->addWidget(label);
    return label;
}

void ChartStatusBar::setStatus(const ChartStatus& status)
{
    m_dot->setKind(status.connectionDot);
    m_connection->setText(status.connectionText);
    showOptional(m_lastProcessed, status.lastProcessed);
    showOptional(m_age, status.age);
    showOptional(m_loadingEarlier, status.loadingEarlier);
    showOptional(m_archive, status.archive);
    m_local->setText(status.local);
    m_local->setToolTip(status.localTitle);
    m_local->setVisible(!status.local.isEmpty());
    showOptional(m_exchange, status.exchange);
    m_exchange->setToolTip(status.exchangeTitle);
}

} // namespace talvo::status
