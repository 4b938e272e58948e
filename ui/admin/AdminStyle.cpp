/*
 * The console's style sheet and the small widget builders that match it. The sheet is plain QSS
 * with @token names, which themedStyleSheet fills from a theme's DesignTokens. The builders set
 * the object names and dynamic properties ("cardTitle", "columnHead", "badge" with "badgeTone",
 * "mono") that the sheet's selectors key on. A section can therefore style a label just by
 * building it here. Text for titles, notes, badges and heads is attached through bindText rather
 * than set once.
 */
#include "ui/admin/AdminStyle.h"

#include "ui/widgets/StyleEngine.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace talvo::admin {

namespace {

// Rules by selector; @name stands for a design token.
const char* const kAdminSheet = R"qss(
QLabel#adminHeading { font-size: @headingFont; font-weight: 600; }
QPushButton#adminTab { color: @text2; background: transparent; border: none;
                       border-bottom: @markerWidth solid transparent; border-radius: 0; padding: @tabPadding;
                       min-height: @heightDense; }
QPushButton#adminTab:hover { color: @text; }
QPushButton#adminTab[current="true"] { color: @text; border-bottom-color: @accent; font-weight: 600; }
QPushButton#adminTab:focus { border: @hairline solid @accentText; border-bottom: @markerWidth solid @accent; }
QFrame#tabRule { background: @border; max-height: @hairline; min-height: @hairline; border: none; }
QLabel#cardTitle { font-weight: 600; }
QLabel#columnHead { color: @text2; font-size: @denseFont; font-weight: 600; }
QLabel[mono="true"], QLineEdit[mono="true"], QPlainTextEdit[mono="true"] { font-family: "@fontMono"; }
QLabel#bigFigure { font-size: @digitFont; font-weight: 600; }
QLabel#badge { color: @text2; background: @hover; border-radius: @radiusBadge; padding: @badgePadding; font-size: @smallFont; }
QLabel#badge[badgeTone="good"] { color: @up; background: @upSubtle; }
QLabel#badge[badgeTone="warn"] { color: @warn; background: @hover; }
QLabel#badge[badgeTone="bad"] { color: @down; background: @downSubtle; }
QFrame#rowRule { background: @border; max-height: @hairline; min-height: @hairline; border: none; }
QWidget#spaceEstimate { background: @hover; border-radius: @radiusControl; }
QWidget#spaceEstimate[tone="warn"] { border: @hairline solid @warn; }
QLabel#spaceTitle { font-weight: 600; }
QWidget#spaceEstimate[tone="warn"] QLabel#spaceTitle { color: @warn; }
QLabel#formError { color: @down; }
QLabel#colourStatus[state="warn"] { color: @warn; }
QLabel#colourStatus[state="unsaved"] { color: @accentText; }
)qss";

} // namespace

// The sheet is ASCII, so Latin-1 decoding keeps it unchanged before the tokens are substituted.
QString adminStyleSheet(const widgets::DesignTokens& tokens)
{
    return widgets::themedStyleSheet(QString::fromLatin1(kAdminSheet), tokens);
}

// A card is a frame with a vertical layout whose first row is the head. The title is left out when
// titleKey is empty, but the head row and its stretch are still added, so buttons a section adds
// later still sit on the right.
AdminCard makeCard(const QString& titleKey, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setProperty("panel", QStringLiteral("card"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(widgets::metrics::kSpace16Px, widgets::metrics::kSpace16Px, widgets::metrics::kSpace16Px,
                               widgets::metrics::kSpace16Px);
    layout->setSpacing(widgets::metrics::kSpace8Px);
    auto* head = new QHBoxLayout;
    head->setSpacing(widgets::metrics::kSpace8Px);
    if (!titleKey.isEmpty()) {
        auto* title = new QLabel(frame);
        // This object name lets the sheet's QLabel#cardTitle rule make the title bold.
        title->setObjectName(QStringLiteral("cardTitle"));
        widgets::bindText(title, widgets::catalogText(titleKey),
                          [title](const QString& text) { title->setText(text); });
        head->addWidget(title);
    }
    // The stretch comes after the title, so anything a caller adds to `head` later is pushed to
    // the right edge.
    head->addStretch(1);
    layout->addLayout(head);
    // Only the frame has a parent; the two layouts belong to it, so the caller adds card.frame to
    // its own layout and fills card.layout.
    return AdminCard{frame, layout, head};
}

QLabel* makeNote(widgets::TextSource text, QWidget* parent, const QString& tone)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    // The tone is stored as a dynamic property, which style rules can match, before the text is
    // bound.
    label->setProperty("tone", tone);
    widgets::bindText(label, std::move(text), [label](const QString& value) { label->setText(value); });
    return label;
}

QLabel* makeBadge(widgets::TextSource text, const QString& tone, QWidget* parent)
{
    auto* badge = new QLabel(parent);
    badge->setObjectName(QStringLiteral("badge"));
    // Plain text, so a badge whose text contains markup shows it literally instead of rendering
    // it.
    badge->setTextFormat(Qt::PlainText);
    // With an empty tone no badgeTone property is set, so only the neutral QLabel#badge rule
    // applies.
    if (!tone.isEmpty())
        badge->setProperty("badgeTone", tone);
    widgets::bindText(badge, std::move(text), [badge](const QString& value) { badge->setText(value); });
    return badge;
}

QLabel* makeColumnHead(const QString& key, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // This object name lets the sheet's columnHead rule apply the dense, bold, secondary styling.
    label->setObjectName(QStringLiteral("columnHead"));
    widgets::bindText(label, widgets::catalogText(key), [label](const QString& text) { label->setText(text); });
    return label;
}

} // namespace talvo::admin
