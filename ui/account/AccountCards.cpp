/*
 * Builds the pieces of the account tabs: card frames with a vertical layout and an optional bold
 * title, word-wrapped text labels whose text follows a live source, and the account page's style
 * sheet. The sheet is a template in which each @name is filled from a theme's design tokens by
 * themedStyleSheet. Its rules select widgets by the object names and dynamic properties that these
 * builders and the tabs set, such as cardTitle or mono.
 */
#include "ui/account/AccountCards.h"

#include "ui/widgets/StyleEngine.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace talvo::account {

namespace {

// Rules by selector; @name stands for a design token.
const char* const kAccountSheet = R"qss(
QLabel#accountHeading { font-size: @headingFont; font-weight: 600; }
QPushButton#accountTab { color: @text2; background: transparent; border: none;
                         border-bottom: @markerWidth solid transparent; border-radius: 0; padding: @tabPadding;
                         min-height: @heightDense; }
QPushButton#accountTab:hover { color: @text; }
QPushButton#accountTab[current="true"] { color: @text; border-bottom-color: @accent; font-weight: 600; }
QPushButton#accountTab:focus { border: @hairline solid @accentText; border-bottom: @markerWidth solid @accent; }
QFrame#tabRule { background: @border; max-height: @hairline; min-height: @hairline; border: none; }
QLabel#cardTitle { font-weight: 600; }
QLabel#columnHead { color: @text2; font-size: @denseFont; font-weight: 600; }
QLabel[mono="true"], QLineEdit[mono="true"] { font-family: "@fontMono"; }
QLabel#badge { color: @text2; background: @hover; border-radius: @radiusBadge; padding: @badgePadding; font-size: @smallFont; }
QLabel#badge[badgeTone="good"] { color: @up; background: @upSubtle; }
QLabel#badge[badgeTone="bad"] { color: @down; background: @downSubtle; }
QFrame#rowRule { background: @border; max-height: @hairline; min-height: @hairline; border: none; }
QLabel#saveState[state="warn"] { color: @warn; }
QLabel#saveState[state="error"] { color: @down; }
QLabel#saveState[state="ok"] { color: @text2; }
)qss";

} // namespace

// The frame carries panel=card for styling; the title, when there is a key, is the layout's first
// widget, and callers append their content through the returned layout.
Card makeCard(const QString& titleKey, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setProperty("panel", QStringLiteral("card"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(widgets::metrics::kSpace16Px, widgets::metrics::kSpace16Px, widgets::metrics::kSpace16Px,
                               widgets::metrics::kSpace16Px);
    layout->setSpacing(widgets::metrics::kSpace8Px);
    if (!titleKey.isEmpty())
        layout->addWidget(makeTitle(titleKey, frame));
    return Card{frame, layout};
}

QLabel* makeText(widgets::TextSource text, QWidget* parent, const QString& tone)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setProperty("tone", tone);
    // bindText receives the label with a setter that writes each value the source yields.
    widgets::bindText(label, std::move(text), [label](const QString& value) { label->setText(value); });
    return label;
}

QLabel* makeTitle(const QString& key, QWidget* parent)
{
    auto* title = new QLabel(parent);
    // The object name is what the QLabel#cardTitle rule matches to make the title bold.
    title->setObjectName(QStringLiteral("cardTitle"));
    widgets::bindText(title, widgets::catalogText(key), [title](const QString& value) { title->setText(value); });
    return title;
}

QString accountStyleSheet(const widgets::DesignTokens& tokens)
{
    // The page calls this again on every theme change, so the rules carry the current tokens.
    return widgets::themedStyleSheet(QString::fromLatin1(kAccountSheet), tokens);
}

} // namespace talvo::account
