/*
 * Dialog is a child that covers its host as a backdrop, with a centred frame panel holding the
 * title row, a scrolling body and the actions row. The host and the body are both watched by the
 * event filter, so a host resize or a body layout request resizes and re-centres the panel while
 * the dialog is visible. open() remembers the current focus, sizes the panel, shows it and focuses
 * the first input. closeDialog() hides it, gives focus back and emits closed() once.
 * focusNextPrevChild replaces Qt's Tab handling, so Tab and Backtab cycle only through the panel's
 * widgets.
 */
#include "ui/widgets/Dialog.h"

#include "ui/i18n/Localisation.h"
#include "ui/widgets/DesignTokens.h"
#include "ui/widgets/Icons.h"
#include "ui/widgets/ThemeManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace talvo::widgets {

namespace {
// Panel widths for normal and wide dialogs; both are capped by the host width less
// kWindowMarginPx.
constexpr int kWidthPx = 480;
constexpr int kWideWidthPx = 720;
constexpr int kWindowMarginPx = 32; // the panel is at most the host's height less this
constexpr int kPaddingPx = metrics::kSpace16Px;

// The kinds of widget open() may give first focus to; labels and other focusable widgets are
// passed over.
bool isFocusTarget(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QAbstractButton*>(widget);
}
} // namespace

Dialog::Dialog(QWidget* host)
    : QWidget(host)
    , m_host(host)
    , m_panel(new QFrame(this))
    , m_titleLabel(new QLabel(m_panel))
    , m_close(new QToolButton(m_panel))
    , m_scroll(new QScrollArea(m_panel))
    , m_actions(new QHBoxLayout)
{
    // The object names are hooks for the style sheet; a plain QWidget subclass paints a
    // style-sheet background only with WA_StyledBackground.
    setObjectName(QStringLiteral("dialogBackdrop"));
    setAttribute(Qt::WA_StyledBackground);
    m_panel->setObjectName(QStringLiteral("dialogPanel"));
    // Lets the panel itself hold focus when it contains no tabbable widget; focusNextPrevChild and
    // focusFirst fall back to it.
    m_panel->setFocusPolicy(Qt::StrongFocus);
    m_titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    m_titleLabel->setWordWrap(true);
    m_close->setProperty("variant", QStringLiteral("ghost"));
    m_close->setFixedSize(metrics::kHeightDensePx, metrics::kHeightDensePx);
    m_close->setCursor(Qt::PointingHandCursor);
    connect(m_close, &QToolButton::clicked, this, &Dialog::closeDialog);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A placeholder body, so body() and layoutPanel() always have a widget before setBody() is
    // called.
    m_scroll->setWidget(new QWidget);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(metrics::kSpace8Px);
    titleRow->addWidget(m_titleLabel, 1);
    titleRow->addWidget(m_close, 0, Qt::AlignTop);
    m_actions->setSpacing(metrics::kSpace8Px);
    // The stretch comes first, so the buttons added later sit at the right end.
    m_actions->addStretch(1);
    auto* layout = new QVBoxLayout(m_panel);
    // The right and top margins are 12 px instead of 16, so the close button and the body reach
    // closer to the edge.
    layout->setContentsMargins(kPaddingPx, kPaddingPx - 4, kPaddingPx - 4, kPaddingPx);
    layout->setSpacing(metrics::kSpace12Px);
    layout->addLayout(titleRow);
    layout->addWidget(m_scroll, 1);
    auto* actionsHolder = new QHBoxLayout;
    // Puts 4 px back on the right for the actions, so the buttons stand the full 16 px from the
    // panel edge.
    actionsHolder->setContentsMargins(0, 0, 4, 0);
    actionsHolder->addLayout(m_actions);
    layout->addLayout(actionsHolder);

    // The effect is owned by the panel; refreshLook() sets its offset, blur and colour from the
    // tokens.
    auto* shadow = new QGraphicsDropShadowEffect(m_panel);
    m_panel->setGraphicsEffect(shadow);
    refreshLook();

    // Host resizes reach eventFilter, which re-lays the panel while the dialog is open.
    host->installEventFilter(this);
    hide();
    // When the locale changes, the title is read again from its source, and the close button's
    // name and tooltip follow the new language.
    onLocaleChange(this, [this] {
        m_titleLabel->setText(m_title ? m_title() : QString());
        m_panel->setAccessibleName(m_titleLabel->text());
        m_close->setAccessibleName(i18n::text(QStringLiteral("common.close")));
        m_close->setToolTip(m_close->accessibleName());
    });
}

Dialog::~Dialog() = default;

void Dialog::setTitle(TextSource title)
{
    m_title = std::move(title);
    m_titleLabel->setText(m_title ? m_title() : QString());
    m_panel->setAccessibleName(m_titleLabel->text());
}

void Dialog::setWide(bool wide)
{
    m_wide = wide;
    if (isVisible())
        layoutPanel();
}

void Dialog::setBody(QWidget* body)
{
    // takeWidget() hands back the previous body, or the placeholder, which is deleted here.
    delete m_scroll->takeWidget();
    m_scroll->setWidget(body);
    // The body's LayoutRequest events are caught in eventFilter.
    body->installEventFilter(this); // the panel grows and shrinks with its body
    if (isVisible())
        layoutPanel();
}

QWidget* Dialog::body() const
{
    return m_scroll->widget();
}

void Dialog::addAction(QPushButton* button)
{
    // Reparenting puts the button in the panel; it is added after the earlier buttons, right of
    // the stretch.
    button->setParent(m_panel);
    m_actions->addWidget(button);
}

void Dialog::addActionNote(QWidget* note)
{
    note->setParent(m_panel);
    // Notes go in at index 0 with stretch 1, so each new note lands left of the ones added before.
    m_actions->insertWidget(0, note, 1);
}

void Dialog::open()
{
    // Taken before show(); QPointer turns it null if that widget is deleted while the dialog is
    // open.
    m_previousFocus = QApplication::focusWidget();
    // Sized before show(), so the first paint already has the final geometry.
    layoutPanel();
    show();
    raise();
    focusFirst();
}

void Dialog::closeDialog()
{
    // A second close does nothing, so closed() fires once per open.
    if (isHidden())
        return;
    hide();
    if (m_previousFocus)
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    emit closed();
}

QString Dialog::titleText() const
{
    return m_titleLabel->text();
}

bool Dialog::eventFilter(QObject* watched, QEvent* event)
{
    const bool hostResized = watched == m_host && event->type() == QEvent::Resize;
    const bool bodyChanged = watched == m_scroll->widget() && event->type() == QEvent::LayoutRequest;
    if ((hostResized || bodyChanged) && isVisible())
        layoutPanel();
    return QWidget::eventFilter(watched, event);
}

void Dialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        closeDialog();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Dialog::mousePressEvent(QMouseEvent* event)
{
    if (!m_panel->geometry().contains(event->position().toPoint()))
        closeDialog();
    // Presses on the panel's own area that no child handles are also accepted here.
    event->accept(); // nothing under the backdrop takes presses while it is open
}

bool Dialog::focusNextPrevChild(bool next)
{
    const QList<QWidget*> order = focusables();
    if (order.isEmpty()) {
        m_panel->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    const qsizetype at = order.indexOf(QApplication::focusWidget());
    const qsizetype count = order.size();
    // With 3 widgets: at index 2, Tab goes to (2 + 1) % 3 = 0; at index 0, Backtab goes to (0 + 2)
    // % 3 = 2. If focus is outside the list, Tab starts at the first widget and Backtab at the
    // last.
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    order[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void Dialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshLook();
    QWidget::changeEvent(event);
}

QList<QWidget*> Dialog::focusables() const
{
    QList<QWidget*> order;
    // Walks Qt's focus chain from the panel and stops when the chain leaves the panel's subtree or
    // comes back to the panel.
    for (QWidget* widget = m_panel->nextInFocusChain(); widget && widget != m_panel && m_panel->isAncestorOf(widget);
         widget = widget->nextInFocusChain()) {
        // Keeps only widgets that take Tab focus, are enabled and are visible within the panel.
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisibleTo(m_panel))
            order << widget;
    }
    return order;
}

void Dialog::focusFirst()
{
    for (QWidget* widget : focusables()) {
        // The close button is skipped, so the first field or action button gets focus instead; if
        // there is none, the panel itself takes focus.
        if (widget != m_close && isFocusTarget(widget)) {
            widget->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    m_panel->setFocus(Qt::OtherFocusReason);
}

void Dialog::layoutPanel()
{
    setGeometry(m_host->rect());
    // For a 600 px host, width = min(480, 568) = 480, or min(720, 568) = 568 when wide; the result
    // never goes below 0.
    const int width = std::min(m_wide ? kWideWidthPx : kWidthPx, std::max(0, m_host->width() - kWindowMarginPx));
    m_panel->setFixedWidth(width);
    // The panel's height without the body, plus the body's own height at this width.
    const QMargins margins = m_panel->layout()->contentsMargins();
    // The width the body gets inside the panel's left and right margins.
    const int bodyWidth = width - margins.left() - margins.right();
    QWidget* content = m_scroll->widget();
    // Widgets that wrap report their height for this exact width; others give their size hint.
    const int bodyHeight =
        content->hasHeightForWidth() ? content->heightForWidth(bodyWidth) : content->sizeHint().height();
    // Chrome is the panel's hinted height less the scroll area's: margins, title row, spacings and
    // the actions row.
    const int chrome = m_panel->sizeHint().height() - m_scroll->sizeHint().height();
    // The height is capped at the host's height less 32, and the body scrolls past that. Chrome
    // 120 with body 500 in a 500 px host gives min(620, 468) = 468.
    const int height = std::min(chrome + std::max(0, bodyHeight), std::max(0, m_host->height() - kWindowMarginPx));
    m_panel->setFixedHeight(height);
    // Centred in the backdrop, which now matches the host's rectangle.
    m_panel->move((this->width() - width) / 2, (this->height() - height) / 2);
}

void Dialog::refreshLook()
{
    const DesignTokens& tokens = activeTokens();
    // The close icon is redrawn in the current theme's secondary text colour, because icons are
    // rendered pixmaps.
    m_close->setIcon(icon(IconKind::Close, tokens.text2, 14));
    if (auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(m_panel->graphicsEffect())) {
        shadow->setOffset(0, tokens.shadow.offsetYPx);
        shadow->setBlurRadius(tokens.shadow.blurPx);
        shadow->setColor(tokens.shadow.colour);
    }
}

} // namespace talvo::widgets
