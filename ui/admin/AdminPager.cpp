#include "ui/admin/AdminPager.h"

#include "ui/i18n/Localisation.h"
#include "ui/i18n/Numbers.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/StyleSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace talvo::admin {

QString pageRangeText(int from, int to, qint64 total)
{
    return i18n::text(QStringLiteral("adminPage.range"), {{"from", i18n::localNumber(from, 0)},
                                                          {"to", i18n::localNumber(to, 0)},
                                                          {"total", i18n::localNumber(static_cast<double>(total), 0)}});
}

Pager::Pager(QWidget* parent)
    : QWidget(parent)
    , m_range(new QLabel(this))
    , m_previous(widgets::makeButton(widgets::catalogText(QStringLiteral("adminPage.prev")),
                                     widgets::ButtonVariant::Default, this))
    , m_next(widgets::makeButton(widgets::catalogText(QStringLiteral("adminPage.next")),
                                 widgets::ButtonVariant::Default, this))
{
    setObjectName(QStringLiteral("pager"));
    m_range->setObjectName(QStringLiteral("pagerRange"));
    m_range->setProperty("mono", true);
    m_range->setProperty("tone", QStringLiteral("secondary"));
    m_previous->setObjectName(QStringLiteral("pagerPrevious"));
    m_next->setObjectName(QStringLiteral("pagerNext"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, widgets::metrics::kSpace8Px, 0, 0);
    layout->setSpacing(widgets::metrics::kSpace8Px);
    layout->addWidget(m_range, 1);
    layout->addWidget(m_previous);
    layout->addWidget(m_next);
    connect(m_previous, &QPushButton::clicked, this, &Pager::previousRequested);
    connect(m_next, &QPushButton::clicked, this, &Pager::nextRequested);
    setState(false, false, false);
}

void Pager::setRange(const QString& text)
{
    m_range->setText(text);
}

void Pager::setState(bool hasPrevious, bool hasNext, bool loading)
{
    m_previous->setEnabled(hasPrevious && !loading);
    m_next->setEnabled(hasNext && !loading);
}

QString Pager::rangeText() const
{
    return m_range->text();
}

} // namespace talvo::admin
