/*
 * Builds a framed notice with an optional icon beside a word-wrapped title, an optional selectable
 * body line and an optional action button, all styled by the application sheet through the object
 * name and dynamic properties. Each setter stores its input in a member, then calls retranslate or
 * refreshIcon, which rebuild the visible labels from those members. The constructor's locale hook
 * re-runs retranslate on each language change. changeEvent re-renders the icon on palette or style
 * changes, so its colour follows the active theme.
 */
#include "ui/widgets/StateBox.h"

#include "ui/widgets/StyleSheet.h"
#include "ui/widgets/ThemeManager.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvo::widgets {

namespace {
// Sets both the icon label's fixed size and the size of the pixmap drawn into it.
constexpr int kIconPx = 16;

// Gives the value that the QFrame#stateBox[kind=...] rules select on. Plain, and any value outside
// the enum, falls through to "plain", which has no rule of its own and keeps the default border.
const char* kindName(StateKind kind)
{
    switch (kind) {
    case StateKind::Error: return "error";
    case StateKind::Warn: return "warn";
    case StateKind::Locked: return "locked";
    case StateKind::Plain: break;
    }
    return "plain";
}
} // namespace

StateBox::StateBox(QWidget* parent)
    : QFrame(parent)
    , m_iconLabel(new QLabel(this))
    , m_titleLabel(new QLabel(this))
    , m_textLabel(new QLabel(this))
    , m_action(new QPushButton(this))
{
    // The QFrame#stateBox rules match on this name; without it the box gets no surface, border or
    // radius.
    setObjectName(QStringLiteral("stateBox"));
    setProperty("kind", QString::fromLatin1(kindName(m_kind)));
    m_titleLabel->setProperty("textRole", QStringLiteral("title"));
    m_titleLabel->setWordWrap(true);
    m_textLabel->setProperty("textRole", QStringLiteral("dense"));
    m_textLabel->setProperty("tone", QStringLiteral("secondary"));
    m_textLabel->setWordWrap(true);
    // Lets the user select and copy the body text, for example an error message.
    m_textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_iconLabel->setFixedSize(kIconPx, kIconPx);
    m_iconLabel->hide();
    m_textLabel->hide();
    m_action->hide();
    // Clicks go through m_onAction instead of straight to the callback, so setAction and
    // clearAction can swap or empty it without reconnecting. An empty function makes a click do
    // nothing.
    connect(m_action, &QPushButton::clicked, this, [this] {
        if (m_onAction)
            m_onAction();
    });

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(metrics::kSpace8Px);
    // Top alignment keeps the icon beside the first line when the title wraps. Stretch 1 gives the
    // title all the remaining width.
    titleRow->addWidget(m_iconLabel, 0, Qt::AlignTop);
    titleRow->addWidget(m_titleLabel, 1);
    auto* actionRow = new QHBoxLayout;
    actionRow->addWidget(m_action);
    // The trailing stretch keeps the button at its natural width, on the left.
    actionRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(metrics::kSpace16Px, metrics::kSpace12Px, metrics::kSpace16Px, metrics::kSpace12Px);
    layout->setSpacing(metrics::kSpace6Px);
    layout->addLayout(titleRow);
    layout->addWidget(m_textLabel);
    layout->addLayout(actionRow);

    onLocaleChange(this, [this] { retranslate(); });
}

void StateBox::setKind(StateKind kind)
{
    m_kind = kind;
    // Selectors on properties are not re-evaluated when a property changes, so repolish is needed
    // for the border colour to follow.
    setProperty("kind", QString::fromLatin1(kindName(kind)));
    repolish(this);
}

void StateBox::setTitle(TextSource title)
{
    m_title = std::move(title);
    retranslate();
}

void StateBox::setText(TextSource text)
{
    m_text = std::move(text);
    retranslate();
}

// `colour` is a member pointer, resolved against activeTokens() on each refresh, so one choice
// gives the right colour in both themes.
void StateBox::setIcon(std::optional<IconKind> icon, QColor DesignTokens::*colour)
{
    m_icon = icon;
    m_iconColour = colour;
    refreshIcon();
}

void StateBox::setAction(TextSource label, std::function<void()> onClick, ButtonVariant variant)
{
    m_actionLabel = std::move(label);
    m_onAction = std::move(onClick);
    setVariant(m_action, variant);
    m_action->show();
    retranslate();
}

void StateBox::clearAction()
{
    // With the label source emptied, retranslate no longer writes the button text.
    m_actionLabel = {};
    m_onAction = {};
    m_action->hide();
}

QString StateBox::titleText() const
{
    return m_titleLabel->text();
}

QString StateBox::bodyText() const
{
    // retranslate hides the line whenever the evaluated text is empty, so this returns exactly
    // what is on screen.
    return m_textLabel->isHidden() ? QString() : m_textLabel->text();
}

QPushButton* StateBox::actionButton() const
{
    return m_onAction ? m_action : nullptr;
}

void StateBox::changeEvent(QEvent* event)
{
    // A theme switch sets a new palette and style sheet, which arrive here; redrawing picks up the
    // new token colour.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshIcon();
    QFrame::changeEvent(event);
}

void StateBox::retranslate()
{
    m_titleLabel->setText(m_title ? m_title() : QString());
    const QString text = m_text ? m_text() : QString();
    m_textLabel->setText(text);
    // Visibility follows the evaluated text, so a source that yields an empty string in some
    // language also hides the line.
    m_textLabel->setVisible(!text.isEmpty());
    if (m_actionLabel)
        m_action->setText(m_actionLabel());
}

void StateBox::refreshIcon()
{
    if (!m_icon) {
        m_iconLabel->hide();
        return;
    }
    // Draws at the device pixel ratio so the 16 px icon stays sharp on high-density screens.
    m_iconLabel->setPixmap(iconPixmap(*m_icon, activeTokens().*m_iconColour, kIconPx, devicePixelRatioF()));
    m_iconLabel->show();
}

} // namespace talvo::widgets
