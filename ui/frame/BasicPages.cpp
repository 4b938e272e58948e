/*
 * Builds the frame's two plain pages. The not-found page shows a centred card with a button to the
 * chart route. The titled empty page shows a catalog title, and addLink can stack buttons under
 * that title.
 */
#include "ui/frame/BasicPages.h"

#include "ui/frame/FrameServices.h"
#include "ui/frame/RoutePaths.h"
#include "ui/frame/Router.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/StateBox.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvo::frame {

NotFoundPage::NotFoundPage(FrameServices& services, QWidget* parent)
    : Page(parent)
{
    setObjectName(QStringLiteral("notFoundPage"));
    auto* layout = new QVBoxLayout(this);
    auto* card = new widgets::StateBox(this);
    // The card is 360 px wide and is centred between two stretches.
    card->setFixedWidth(360);
    card->setTitle(widgets::catalogText(QStringLiteral("notFound.title")));
    card->setText(widgets::catalogText(QStringLiteral("notFound.text")));
    card->setAction(
        widgets::catalogText(QStringLiteral("notFound.toChart")),
        [&services] { services.router.navigate(routes::kChart); }, widgets::ButtonVariant::Primary);
    layout->addStretch();
    layout->addWidget(card, 0, Qt::AlignHCenter);
    layout->addStretch();
}

PendingPage::PendingPage(const QString& titleKey, QWidget* parent)
    : Page(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("pageTitle"));
    // The title keeps following the catalog text for its key.
    widgets::bindText(title, widgets::catalogText(titleKey), [title](const QString& text) { title->setText(text); });
    layout->addWidget(title);
    layout->addStretch();
}

void PendingPage::addLink(widgets::TextSource label, std::function<void()> onClick)
{
    // The constructor installs a QVBoxLayout, which is why this cast holds.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    QPushButton* link = widgets::makeButton(std::move(label), widgets::ButtonVariant::Ghost, this);
    link->setObjectName(QStringLiteral("pendingLink"));
    connect(link, &QPushButton::clicked, this, std::move(onClick));
    // Each link is inserted before the trailing stretch, so links appear under the title in the
    // order they are added and stay at the top.
    layout->insertWidget(layout->count() - 1, link, 0, Qt::AlignLeft);
}

} // namespace talvo::frame
