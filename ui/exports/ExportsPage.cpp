/*
 * Wraps one exports card in a frameless, resizable scroll area with the page margins around it.
 */
#include "ui/exports/ExportsPage.h"

#include "ui/exports/ExportsCard.h"
#include "ui/widgets/DesignTokens.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace talvo::exports {

ExportsPage::ExportsPage(frame::FrameServices& services, QWidget* parent)
    : frame::Page(parent)
{
    setObjectName(QStringLiteral("exportsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(widgets::metrics::kSpace24Px, widgets::metrics::kSpace24Px, widgets::metrics::kSpace24Px,
                            widgets::metrics::kSpace24Px);
    auto* column = new QVBoxLayout;
    m_card = new ExportsCard(services, holder);
    m_card->setMaximumWidth(kMaxContentWidthPx);
    column->addWidget(m_card);
    // The trailing stretch keeps the card at the top when it is shorter than the view.
    column->addStretch(1);
    row->addStretch(1);
    // Stretches of 1, 100 and 1 give the column nearly all width; once the card reaches its
    // maximum width, the side stretches take the rest and centre it.
    row->addLayout(column, 100);
    row->addStretch(1);
    scroll->setWidget(holder);
    layout->addWidget(scroll);
}

} // namespace talvo::exports
