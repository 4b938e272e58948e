#include "ui/chart/top/ModeBadge.h"

#include "ui/i18n/Localisation.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/StyleSheet.h"
#include "ui/widgets/ThemeManager.h"

#include <QEvent>

namespace talvo::top {

ModeBadge::ModeBadge(QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("modeBadge"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    widgets::onLocaleChange(this, [this] { refresh(); });
}

void ModeBadge::setReplaying(bool replaying)
{
    if (replaying == m_replaying)
        return;
    m_replaying = replaying;
    refresh();
}

void ModeBadge::refresh()
{
    setText(i18n::text(m_replaying ? QStringLiteral("chart.replayBadge") : QStringLiteral("chart.liveBadge")));
    setProperty("mode", m_replaying ? QStringLiteral("replay") : QStringLiteral("live"));
    const widgets::DesignTokens& t = widgets::activeTokens();
    const QColor& ink = m_replaying ? t.replay : t.up;
    const QColor& tint = m_replaying ? t.replaySubtle : t.upSubtle;
    const auto css = [](const QColor& c) {
        return QStringLiteral("rgba(%1, %2, %3, %4)")
            .arg(c.red())
            .arg(c.green())
            .arg(c.blue())
            .arg(QString::number(c.alphaF(), 'f', 3));
    };
    widgets::setOwnStyleSheet(this, QStringLiteral("QLabel#modeBadge { color: %1; background: %2; border-radius: %3px;"
                                                   " padding: 1px 6px; font-size: %4px; font-weight: 600; }")
                                        .arg(css(ink), css(tint))
                                        .arg(widgets::metrics::kRadiusBadgePx)
                                        .arg(widgets::metrics::kSmallFontPx));
}

void ModeBadge::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        refresh();
    QLabel::changeEvent(event);
}

} // namespace talvo::top
