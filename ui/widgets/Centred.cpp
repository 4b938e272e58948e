#include "ui/widgets/Centred.h"

#include <QVBoxLayout>
#include <QWidget>

namespace talvo::widgets {

QWidget* centred(QWidget* content, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->addStretch();
    layout->addWidget(content, 0, Qt::AlignHCenter);
    layout->addStretch();
    return holder;
}

} // namespace talvo::widgets
