/*
 * A label whose text is rebuilt from the countdown's seconds on each countdown change and each
 * locale change. rateLimitLineText nests a "when" phrase inside the rate.pause catalog text.
 */
#include "ui/widgets/RateLimitLine.h"

#include "ui/i18n/Localisation.h"
#include "ui/net/RateLimitCountdown.h"
#include "ui/widgets/LiveText.h"

namespace talvo::widgets {

RateLimitLine::RateLimitLine(net::RateLimitCountdown& countdown, QWidget* parent)
    : QLabel(parent)
    , m_countdown(countdown)
{
    setProperty("tone", QStringLiteral("warn"));
    setProperty("textRole", QStringLiteral("dense"));
    setAlignment(Qt::AlignCenter);
    connect(&m_countdown, &net::RateLimitCountdown::changed, this, [this] { refresh(); });
    // This also sets the first text at once, before any countdown change.
    onLocaleChange(this, [this] { refresh(); });
}

QString rateLimitLineText(int seconds)
{
    // For example, 4 gives the resumingIn phrase with s = 4. Zero or a negative count gives the
    // resuming phrase, with no number.
    const QString when = seconds > 0 ? i18n::text(QStringLiteral("rate.resumingIn"), {{QStringLiteral("s"), seconds}})
                                     : i18n::text(QStringLiteral("rate.resuming"));
    return i18n::text(QStringLiteral("rate.pause"), {{QStringLiteral("when"), when}});
}

void RateLimitLine::refresh()
{
    setText(rateLimitLineText(m_countdown.seconds()));
}

} // namespace talvo::widgets
