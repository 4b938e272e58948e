/*
 * Shows a fixed-size, centred, plain-text badge whose style sheet is built from the template with
 * the active design tokens, and whose text comes from translation keys. The "mode" property
 * selects the replay rule of the sheet. setReplaying changes that property, repolishes so the rule
 * applies, and retranslates. Locale changes retranslate, and palette changes rebuild the sheet
 * from the new tokens.
 */
#include "ui/chart/top/ModeBadge.h"

#include "ui/i18n/Localisation.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/StyleSheet.h"
#include "ui/widgets/ThemeManager.h"

#include <QEvent>

namespace talvo::top {

namespace {

// LIVE in the rising colour, REPLAY in the replay colour; @name stands for a design token.
const char* const kBadgeSheet = R"qss(
QLabel#modeBadge { color: @up; background: @upSubtle; border-radius: @radiusBadge; padding: @badgePadding;
                   font-size: @smallFont; font-weight: 600; }
QLabel#modeBadge[mode="replay"] { color: @replay; background: @replaySubtle; }
)qss";

} // namespace

ModeBadge::ModeBadge(QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("modeBadge"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setProperty("mode", QStringLiteral("live"));
    restyle();
    widgets::onLocaleChange(this, [this] { retranslate(); });
}

void ModeBadge::setReplaying(bool replaying)
{
    if (replaying == m_replaying)
        return;
    m_replaying = replaying;
    setProperty("mode", m_replaying ? QStringLiteral("replay") : QStringLiteral("live"));
    // Without a repolish the style engine keeps the rule it matched under the old property value.
    widgets::repolish(this);
    retranslate();
}

void ModeBadge::retranslate()
{
    setText(i18n::text(m_replaying ? QStringLiteral("chart.replayBadge") : QStringLiteral("chart.liveBadge")));
}

void ModeBadge::restyle()
{
    widgets::setOwnStyleSheet(this,
                              widgets::themedStyleSheet(QString::fromLatin1(kBadgeSheet), widgets::activeTokens()));
}

void ModeBadge::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QLabel::changeEvent(event);
}

} // namespace talvo::top
