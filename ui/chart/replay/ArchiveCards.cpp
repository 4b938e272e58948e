/*
 * Builds the archive cards that sit over the chart and the progress view they share. ArchiveCard
 * is the base: a fixed-width styled frame with a warning icon and a title. It watches its parent
 * for resizes to re-place itself and restyles on palette changes. ArchiveEdgeCard and
 * ReplayArchiveCard each take an ArchiveView and ArchiveFacts in update, ask ArchiveRules whether
 * to show, then fill their texts, progress and buttons and re-place. Their buttons only emit the
 * cards' signals.
 */
#include "ui/chart/replay/ArchiveCards.h"

#include "ui/i18n/Localisation.h"
#include "ui/i18n/Numbers.h"
#include "ui/i18n/ZoneTime.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/Icons.h"
#include "ui/widgets/StyleSheet.h"
#include "ui/widgets/ThemeManager.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvo::replay {

namespace {

using widgets::metrics::kSpace12Px;
using widgets::metrics::kSpace16Px;
using widgets::metrics::kSpace8Px;

// Both card kinds use this width, and place() asks heightForWidth at it.
constexpr int kCardWidthPx = 360;
constexpr int kWarningIconPx = 16;

// Colours come from @ tokens; restyle rebuilds this sheet with the active theme's tokens.
const char* const kCardSheet = R"qss(
QFrame#archiveCard { background: @surface; border: @hairline solid @borderStrong; border-radius: @radiusPanel; }
QLabel#archiveCardTitle { color: @text; font-weight: 600; }
QLabel#archiveCardText, QLabel#archiveRange { color: @text2; }
QLabel#archiveRefusal { color: @down; }
QLabel#archiveStatus { color: @text2; font-size: @smallFont; }
)qss";

// Plain-text format stops Qt from reading markup in server or catalog text. Word wrap lets the
// fixed-width card grow taller instead of wider.
QLabel* wrappedLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// Empty text hides the label so that it leaves no gap in the layout.
void setShownText(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

} // namespace

ArchiveProgressView::ArchiveProgressView(QWidget* parent)
    : QWidget(parent)
    , m_range(wrappedLabel("archiveRange", this))
    , m_status(wrappedLabel("archiveStatus", this))
    , m_meter(new QProgressBar(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpace8Px);
    layout->addWidget(m_range);
    layout->addWidget(m_status);
    layout->addWidget(m_meter);
    // The bar is thin and has no text. setProgress switches it between a 0–100 range and an
    // indeterminate 0–0 range.
    m_meter->setTextVisible(false);
    m_meter->setMaximumHeight(widgets::metrics::kSpace8Px);
}

// The range label hides when from or to is missing; the status label always shows.
void ArchiveProgressView::setProgress(const market::ArchiveProgress& progress, const QString& zone)
{
    setShownText(m_range, archiveRangeText(progress, zone));
    m_status->setText(archiveStatusText(progress));
    m_meter->setAccessibleName(i18n::text(QStringLiteral("archive.loadingTitle")));
    // For example, a percent of 40 gives range 0–100 with value 40. With no percent, Qt draws the
    // 0–0 bar as busy.
    if (const std::optional<int> percent = archivePercent(progress)) {
        m_meter->setRange(0, 100);
        m_meter->setValue(*percent);
    } else {
        m_meter->setRange(0, 0); // indeterminate
    }
}

QString ArchiveProgressView::statusText() const
{
    return m_status->text();
}

// The card installs an event filter on parent, so parent must be non-null. The card starts hidden
// until update shows it.
ArchiveCard::ArchiveCard(Place place, QWidget* parent)
    : QFrame(parent)
    , m_warning(new QLabel(this))
    , m_title(wrappedLabel("archiveCardTitle", this))
    , m_place(place)
{
    setObjectName(QStringLiteral("archiveCard"));
    setFixedWidth(kCardWidthPx);
    setAttribute(Qt::WA_StyledBackground);
    m_warning->hide();
    restyle();
    // Watching the parent's resize events is what keeps the card positioned as the chart resizes.
    parent->installEventFilter(this);
    hide();
}

QString ArchiveCard::title() const
{
    return m_title->text();
}

// Uses isHidden rather than isVisible, so the answer holds while the card itself is hidden.
bool ArchiveCard::warned() const
{
    return !m_warning->isHidden();
}

void ArchiveCard::setTitle(const QString& text, bool warning)
{
    m_title->setText(text);
    // The pixmap is drawn only for a warning title, in the active theme's warn colour and at the
    // widget's device pixel ratio.
    if (warning) {
        m_warning->setPixmap(widgets::iconPixmap(widgets::IconKind::Warning, widgets::activeTokens().warn,
                                                 kWarningIconPx, devicePixelRatioF()));
    }
    m_warning->setVisible(warning);
}

// Does nothing while hidden or without a parent, which is why update calls it after show().
void ArchiveCard::place()
{
    if (!parentWidget() || isHidden())
        return;
    // heightForWidth returns -1 when the layout has no height-for-width; in that case the size
    // hint's height is used.
    resize(kCardWidthPx, heightForWidth(kCardWidthPx) > 0 ? heightForWidth(kCardWidthPx) : sizeHint().height());
    const QSize room = parentWidget()->size();
    // For example, a 1000×600 chart and a 360×200 card put a Centre card at (320, 200). On a chart
    // smaller than the card the offsets clamp to 0.
    if (m_place == Place::Centre)
        move(std::max(0, (room.width() - width()) / 2), std::max(0, (room.height() - height()) / 2));
    else // at the left, where the oldest bars are, clear of the legend at the top
        move(kSpace16Px, std::max(0, (room.height() - height()) / 2));
    // raise keeps the card above chart siblings created after it.
    raise();
}

bool ArchiveCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The base result is returned, so the parent still handles its own resize.
    return QFrame::eventFilter(watched, event);
}

void ArchiveCard::changeEvent(QEvent* event)
{
    // Re-applying the sheet on a palette change lets the token colours follow a theme switch.
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QFrame::changeEvent(event);
}

void ArchiveCard::restyle()
{
    widgets::setOwnStyleSheet(this,
                              widgets::themedStyleSheet(QString::fromLatin1(kCardSheet), widgets::activeTokens()));
}

namespace {

// Builds the shared head of both cards: the warning icon pinned to the top beside a title that
// takes the stretch.
QVBoxLayout* cardLayout(QFrame* card, QLabel* warning, QLabel* title)
{
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(kSpace16Px, kSpace12Px, kSpace16Px, kSpace12Px);
    layout->setSpacing(kSpace8Px);
    auto* head = new QHBoxLayout();
    head->setSpacing(kSpace8Px);
    head->addWidget(warning, 0, Qt::AlignTop);
    head->addWidget(title, 1);
    layout->addLayout(head);
    return layout;
}

} // namespace

ArchiveEdgeCard::ArchiveEdgeCard(QWidget* parent)
    : ArchiveCard(Place::Left, parent)
    , m_text(wrappedLabel("archiveCardText", this))
    , m_refusal(wrappedLabel("archiveRefusal", this))
    , m_progress(new ArchiveProgressView(this))
    , m_button(new QPushButton(this))
{
    QVBoxLayout* layout = cardLayout(this, m_warning, m_title);
    layout->addWidget(m_text);
    layout->addWidget(m_refusal);
    layout->addWidget(m_progress);
    layout->addWidget(m_button, 0, Qt::AlignLeft);
    widgets::setVariant(m_button, widgets::ButtonVariant::Primary);
    connect(m_button, &QPushButton::clicked, this, &ArchiveEdgeCard::loadOlderRequested);
}

void ArchiveEdgeCard::update(const ArchiveView& view, const ArchiveFacts& facts)
{
    // When the rules say no, the card hides and keeps its previous texts.
    if (!edgeCardShown(view)) {
        hide();
        return;
    }
    // Only a refusal of an older-data load counts here; a replay refusal belongs to the replay
    // card.
    const bool refused = view.refused && view.refused->purpose == market::ArchivePurpose::Older;
    // While an older load runs with loadShown set, the card shows only its progress.
    if (view.load && view.loadShown) {
        setTitle(i18n::text(QStringLiteral("archive.loadingTitle")), false);
        m_progress->setProgress(*view.load, facts.zone);
        m_progress->show();
        m_text->hide();
        m_refusal->hide();
        m_button->hide();
    } else {
        // Any refusal with no load running gets the too-large title and the warning mark, whatever
        // the error; the refusal label below gives the actual reason.
        const bool tooLarge = refused && !view.load;
        setTitle(i18n::text(tooLarge ? QStringLiteral("archive.tooLargeTitle") : QStringLiteral("archive.edgeTitle")),
                 tooLarge);
        // edgeCardShown returned true only with an edge set, so this dereference is covered.
        const qint64 edge = *view.edge;
        const QString time = i18n::formatDateTime(edge, i18n::zoneNamed(facts.zone));
        setShownText(m_text, i18n::plural(QStringLiteral("archive.edgeText"), facts.maxDays,
                                          {{QStringLiteral("time"), time},
                                           {QStringLiteral("n"), i18n::localNumber(facts.maxDays)}}));
        setShownText(m_refusal, refused ? refusalText(view.refused->error) : QString());
        m_progress->hide();
        // The button offers the day count from olderLoadDays for the same edge, limit and history
        // start.
        const int days = olderLoadDays(edge, facts.maxDays, facts.historyFromMs);
        m_button->setText(refused ? i18n::text(QStringLiteral("common.tryAgain"))
                                  : i18n::plural(QStringLiteral("archive.loadOlder"), days,
                                                 {{QStringLiteral("n"), i18n::localNumber(days)}}));
        // During a load whose progress is not shown, the button stays visible but disabled.
        m_button->setEnabled(!view.load);
        m_button->show();
    }
    show();
    place();
}

QString ArchiveEdgeCard::text() const
{
    // A hidden label reports empty, so callers see only what is on screen.
    return m_text->isHidden() ? QString() : m_text->text();
}

QString ArchiveEdgeCard::refusal() const
{
    return m_refusal->isHidden() ? QString() : m_refusal->text();
}

ReplayArchiveCard::ReplayArchiveCard(QWidget* parent)
    : ArchiveCard(Place::Centre, parent)
    , m_text(wrappedLabel("archiveCardText", this))
    , m_progress(new ArchiveProgressView(this))
    , m_retry(new QPushButton(this))
    , m_live(new QPushButton(this))
{
    QVBoxLayout* layout = cardLayout(this, m_warning, m_title);
    layout->addWidget(m_text);
    layout->addWidget(m_progress);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(kSpace8Px);
    buttons->addWidget(m_retry);
    buttons->addWidget(m_live);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    widgets::setVariant(m_retry, widgets::ButtonVariant::Primary);
    connect(m_retry, &QPushButton::clicked, this, &ReplayArchiveCard::retryRequested);
    connect(m_live, &QPushButton::clicked, this, &ReplayArchiveCard::backToLiveRequested);
}

void ReplayArchiveCard::update(const ArchiveView& view, const ArchiveFacts& facts)
{
    // Past this check, either a shown replay load is present or a replay refusal is, so
    // view.refused is set in the else branch.
    if (!replayCardShown(view)) {
        hide();
        return;
    }
    m_live->setText(i18n::text(QStringLiteral("chart.backToLive")));
    if (view.load) {
        setTitle(i18n::text(QStringLiteral("archive.replayTitle")), false);
        // Without a replay minute, the time placeholder is filled with empty text.
        const QString time =
            facts.replayMinute ? i18n::formatDateTime(*facts.replayMinute, i18n::zoneNamed(facts.zone)) : QString();
        setShownText(m_text, i18n::text(QStringLiteral("archive.replayText"), {{QStringLiteral("time"), time}}));
        m_progress->setProgress(*view.load, facts.zone);
        m_progress->show();
        m_retry->hide();
    } else {
        // For a refusal the card shows a warning title, the reason and Try again; the back-to-live
        // button shows in both states.
        setTitle(i18n::text(QStringLiteral("archive.replayRefusedTitle")), true);
        setShownText(m_text, refusalText(view.refused->error));
        m_progress->hide();
        m_retry->setText(i18n::text(QStringLiteral("common.tryAgain")));
        m_retry->show();
    }
    show();
    place();
}

QString ReplayArchiveCard::text() const
{
    return m_text->text();
}

} // namespace talvo::replay
