/*
 * Two layout helpers. One centres a widget at its own width inside a new holder. The other turns a
 * page into a frameless scroll area whose single column grows with the view, up to a maximum
 * width, between equal side spaces.
 */
#include "ui/widgets/Centred.h"

#include "ui/widgets/DesignTokens.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace talvo::widgets {

QWidget* centred(QWidget* content, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    // The stretches above and below centre the content vertically; AlignHCenter keeps it at its
    // own width in the middle.
    layout->addStretch();
    layout->addWidget(content, 0, Qt::AlignHCenter);
    layout->addStretch();
    return holder;
}

QWidget* scrollingColumn(QWidget* page, int maxWidthPx)
{
    // The new layout is installed on `page`, so the page must not already have one.
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);

    // The area has no parent until setWidget() makes the scroll area its owner.
    auto* area = new QWidget;
    auto* centring = new QHBoxLayout(area);
    centring->setContentsMargins(metrics::kSpace24Px, metrics::kSpace24Px, metrics::kSpace24Px, metrics::kSpace24Px);
    auto* column = new QWidget(area);
    column->setMaximumWidth(maxWidthPx);
    centring->addStretch(0);
    // The column has stretch 1 and the side stretches 0, so the column takes the width up to its
    // maximum and the two stretches share what remains, keeping it centred.
    centring->addWidget(column, 1);
    centring->addStretch(0);
    scroll->setWidget(area);
    return column;
}

} // namespace talvo::widgets
