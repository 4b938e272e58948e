/*
 * Built once from an error: linkErrorTexts chooses the heading and the text, the warning icon is
 * repainted when the theme changes, and the buttons call the callbacks passed in. The view keeps a
 * copy of the error so the text can be worked out again for a new locale.
 */
#include "ui/auth/LinkErrorView.h"

#include "ui/auth/AuthRules.h"
#include "ui/auth/SignInFrame.h"
#include "ui/i18n/Localisation.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/Icons.h"
#include "ui/widgets/ThemeManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvo::auth {

LinkErrorView::LinkErrorView(const net::RequestError& error, std::function<void()> sendNewLink,
                             widgets::ThemeManager& theme, QWidget* parent, std::function<void()> retry)
    : QWidget(parent)
    , m_heading(nullptr)
    , m_text(makeParagraph(this))
{
    setObjectName(QStringLiteral("linkError"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    const LinkErrorTexts texts = linkErrorTexts(error);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* icon = new QLabel(this);
    // Painted in the active theme's `down` colour at the screen's pixel ratio. The icon is the
    // connection's context, so the repaint hook goes away with the icon.
    const auto paintIcon = [this, icon] {
        icon->setPixmap(
            widgets::iconPixmap(widgets::IconKind::Warning, widgets::activeTokens().down, 20, devicePixelRatioF()));
    };
    paintIcon();
    connect(&theme, &widgets::ThemeManager::themeChanged, icon, paintIcon);
    m_heading = makeHeading(texts.headingKey, this);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(m_heading, 1);
    layout->addLayout(row);
    // The text is worked out again from the captured error rather than stored, so its wording
    // follows the locale.
    widgets::onLocaleChange(m_text, [this, error] { m_text->setText(linkErrorTexts(error).text); });
    layout->addWidget(m_text);
    QPushButton* button = widgets::makeButton(widgets::catalogText(QStringLiteral("auth.sendNewLink")),
                                              widgets::ButtonVariant::Primary, this);
    button->setObjectName(QStringLiteral("sendNewLink"));
    connect(button, &QPushButton::clicked, this, [sendNewLink = std::move(sendNewLink)] { sendNewLink(); });
    // Added before the send button, so "Try again" sits above it. It is shown only when a retry
    // callback is given.
    if (retry) {
        QPushButton* again = widgets::makeButton(widgets::catalogText(QStringLiteral("common.tryAgain")),
                                                 widgets::ButtonVariant::Default, this);
        again->setObjectName(QStringLiteral("retryLink"));
        connect(again, &QPushButton::clicked, this, [retry = std::move(retry)] { retry(); });
        layout->addWidget(again);
    }
    layout->addWidget(button);
}

QString LinkErrorView::headingText() const
{
    return m_heading->text();
}

QString LinkErrorView::bodyText() const
{
    return m_text->text();
}

} // namespace talvo::auth
