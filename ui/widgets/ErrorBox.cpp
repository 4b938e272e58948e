/*
 * ErrorBox wraps one StateBox and rebuilds its kind, icon, title, text and action on every change:
 * a new error, a new retry action, a countdown change or an online change. A rate-limit error is
 * checked first, and it wins over the offline and generic cases. Those two other cases show the
 * retry action only when one is set.
 */
#include "ui/widgets/ErrorBox.h"

#include "ui/core/NetworkStatus.h"
#include "ui/i18n/Localisation.h"
#include "ui/net/ErrorText.h"
#include "ui/net/RateLimitCountdown.h"
#include "ui/widgets/StateBox.h"

#include <QVBoxLayout>

namespace talvo::widgets {

ErrorBox::ErrorBox(net::RateLimitCountdown& countdown, const core::NetworkStatus& network, QWidget* parent)
    : QWidget(parent)
    , m_countdown(countdown)
    , m_network(network)
    , m_box(new StateBox(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_box);
    // Each change of the countdown rebuilds the text, which keeps the seconds current.
    connect(&m_countdown, &net::RateLimitCountdown::changed, this, [this] { refresh(); });
    connect(&m_network, &core::NetworkStatus::onlineChanged, this, [this] { refresh(); });
    refresh();
}

void ErrorBox::setError(const net::RequestError& error)
{
    m_error = error;
    refresh();
}

void ErrorBox::setRetryAction(std::function<void()> retry)
{
    m_retry = std::move(retry);
    refresh();
}

bool ErrorBox::isRateLimitStatus() const
{
    return net::isRateLimited(m_error);
}

void ErrorBox::refresh()
{
    if (isRateLimitStatus()) {
        m_box->setKind(StateKind::Warn);
        m_box->setIcon(IconKind::Warning, &DesignTokens::warn);
        m_box->setTitle([] { return i18n::text(QStringLiteral("error.tooMany")); });
        // Read now and captured by value, so the text shows this number until the next change
        // triggers refresh().
        const int seconds = m_countdown.seconds();
        m_box->setText([seconds] {
            // At 0 or fewer seconds the text switches to the resuming message without a number.
            return seconds > 0 ? i18n::text(QStringLiteral("error.resumingIn"), {{QStringLiteral("s"), seconds}})
                               : i18n::text(QStringLiteral("error.resuming"));
        });
        // No retry button during the pause, even when a retry action is set.
        m_box->clearAction();
        return;
    }
    // Offline is decided from both the error and the current online flag.
    const bool offline = net::isOfflineLike(m_error, m_network.isOnline());
    m_box->setKind(StateKind::Error);
    m_box->setIcon(offline ? IconKind::Info : IconKind::Warning, &DesignTokens::down);
    if (offline) {
        m_box->setTitle([] { return i18n::text(QStringLiteral("error.offline")); });
        m_box->setText([] { return i18n::text(QStringLiteral("error.offlineText")); });
    } else {
        m_box->setTitle([] { return i18n::text(QStringLiteral("error.generic")); });
        // The error is copied into the source, so the text stays tied to the error it was built
        // from.
        m_box->setText([error = m_error] { return net::errorText(error); });
    }
    if (m_retry)
        m_box->setAction([] { return i18n::text(QStringLiteral("common.tryAgain")); }, m_retry);
    else
        m_box->clearAction();
}

} // namespace talvo::widgets
