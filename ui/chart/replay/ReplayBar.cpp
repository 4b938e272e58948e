/*
 * Builds the replay bar, its time popover and the replay banner as widgets that display a
 * ReplayBarState (or, for the banner, a minute) and turn input into signals; none of them changes
 * replay state itself. ReplayBar::setState stores the state, enables the controls, feeds the
 * timeline and, while it is open, the popover; refreshTexts and restyle then rebuild texts and
 * icons from the stored state, so they must run after m_state is assigned. The step buttons split
 * pointer and keyboard use: a left press caught by the event filter emits holdRequested and
 * records the button, so the click that follows is swallowed, and only a keyboard click emits
 * stepRequested. Locale changes redo the texts; palette changes redo the stylesheet and the drawn
 * icons.
 */
#include "ui/chart/replay/ReplayBar.h"

#include "ui/chart/replay/ReplayTimeline.h"
#include "ui/i18n/DateTimeInput.h"
#include "ui/i18n/Localisation.h"
#include "ui/i18n/ZoneTime.h"
#include "ui/widgets/Buttons.h"
#include "ui/widgets/Icons.h"
#include "ui/widgets/LockedBox.h"
#include "ui/widgets/SegmentedControl.h"
#include "ui/widgets/StyleSheet.h"
#include "ui/widgets/ThemeManager.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace talvo::replay {

namespace {

using widgets::metrics::kSpace12Px;
using widgets::metrics::kSpace4Px;
using widgets::metrics::kSpace8Px;

// Pixel size of every drawn icon; svgPixmap also receives the widget's device pixel ratio, so the
// icon stays this size on high-density screens.
constexpr int kIconPx = 16;
// Below this width the speed is a drop-down instead of four buttons.
constexpr int kNarrowBarPx = 820;

// 24 × 24 drawings in currentColor.
const char* const kStepBackIcon =
    R"(<path d="M6 5v14" stroke="currentColor" stroke-width="2" fill="none"/><path d="M19 5l-10 7 10 7z" fill="currentColor"/>)";
const char* const kStepForwardIcon =
    R"(<path d="M18 5v14" stroke="currentColor" stroke-width="2" fill="none"/><path d="M5 5l10 7-10 7z" fill="currentColor"/>)";
const char* const kPlayIcon = R"(<path d="M7 5l12 7-12 7z" fill="currentColor"/>)";
const char* const kPauseIcon = R"(<path d="M7 5h3v14H7zM14 5h3v14h-3z" fill="currentColor"/>)";
const char* const kClockIcon =
    R"(<circle cx="12" cy="12" r="8" fill="none" stroke="currentColor" stroke-width="2"/><path d="M12 8v4l3 2" fill="none" stroke="currentColor" stroke-width="2"/>)";
const char* const kReplayIcon =
    R"(<path d="M4 12a8 8 0 1 0 2.4-5.7" fill="none" stroke="currentColor" stroke-width="2"/><path d="M4 4v5h5" fill="none" stroke="currentColor" stroke-width="2"/>)";
const char* const kDotIcon = R"(<circle cx="12" cy="12" r="5" fill="currentColor"/>)";

// The @ names are replaced with the active theme's tokens by themedStyleSheet. The selectors match
// object names set in the constructors, plus the dynamic "replaying" and "playing" properties that
// setState sets and then repolishes.
const char* const kBarSheet = R"qss(
QFrame#replayBar { background: @surface; border-top: @hairline solid @border; }
QToolButton#replayPlay[replaying="true"] { border: @hairline solid @replay; }
QToolButton#replayPlay[playing="true"] { background: @replaySubtle; }
QFrame#replayBanner { background: @replaySubtle; border-bottom: @hairline solid @border; }
QLabel#replayBannerTitle { color: @replay; font-weight: 700; }
QLabel#replayBannerText { color: @text2; }
QFrame#replayPopover { background: @raised; border: @hairline solid @borderStrong; border-radius: @radiusPanel; }
QLabel#replayPopoverHeading { font-weight: 600; }
QLabel#replayEarliest { color: @text2; font-size: @smallFont; }
)qss";

// The colour is baked into the pixmap, so a theme change needs a fresh call; restyle does this on
// a palette change.
QIcon drawnIcon(const char* body, const QColor& colour, const QWidget* widget)
{
    return QIcon(widgets::svgPixmap(QString::fromLatin1(body), colour, kIconPx, widget->devicePixelRatioF()));
}

// For example, 2 gives "2×". Both the segmented control and the combo use this text, so the two
// speed controls always show the same labels.
QString speedText(int speed)
{
    return QString::number(speed) + QStringLiteral("×");
}

// Tokens are resolved at call time, so the sheet is stale after a theme change until this runs
// again; restyle and ReplayBanner::changeEvent re-run it.
void applySheet(QWidget* widget)
{
    widgets::setOwnStyleSheet(widget,
                              widgets::themedStyleSheet(QString::fromLatin1(kBarSheet), widgets::activeTokens()));
}

} // namespace

// Qt::Popup makes this a top-level popup window. The field, the earliest-time label and the go
// button are children of m_allowed, so one setVisible call swaps that whole part against the lock
// box.
ReplayTimePopover::ReplayTimePopover(QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , m_heading(new QLabel(this))
    , m_allowed(new QWidget(this))
    , m_field(new QLineEdit(m_allowed))
    , m_earliest(new QLabel(m_allowed))
    , m_go(new QPushButton(m_allowed))
    , m_locked(new widgets::LockedBox(this))
{
    setObjectName(QStringLiteral("replayPopover"));
    m_heading->setObjectName(QStringLiteral("replayPopoverHeading"));
    m_earliest->setObjectName(QStringLiteral("replayEarliest"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSpace12Px, kSpace12Px, kSpace12Px, kSpace12Px);
    layout->setSpacing(kSpace8Px);
    layout->addWidget(m_heading);
    layout->addWidget(m_allowed);
    layout->addWidget(m_locked);
    auto* allowedLayout = new QVBoxLayout(m_allowed);
    allowedLayout->setContentsMargins(0, 0, 0, 0);
    allowedLayout->setSpacing(kSpace8Px);
    allowedLayout->addWidget(m_field);
    allowedLayout->addWidget(m_earliest);
    allowedLayout->addWidget(m_go, 0, Qt::AlignLeft);
    widgets::setVariant(m_go, widgets::ButtonVariant::Primary);
    m_locked->setTitle(widgets::catalogText(QStringLiteral("replay.notInPlan")));
    m_locked->setText(widgets::catalogText(QStringLiteral("replay.lockedText")));
    // The popover closes before the signal goes out; ReplayBar forwards it unchanged as its own
    // comparePlansRequested.
    connect(m_locked, &widgets::LockedBox::comparePlansRequested, this, [this] {
        close();
        emit comparePlansRequested();
    });
    // Enter in the field and the go button both end in go(), which does all the validation.
    connect(m_field, &QLineEdit::returnPressed, this, &ReplayTimePopover::go);
    connect(m_go, &QPushButton::clicked, this, &ReplayTimePopover::go);
    // Style rules on a dynamic property are not re-evaluated by themselves, so repolish follows
    // every change of "invalid".
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_field->setProperty("invalid", i18n::isDateTimeInputInvalid(i18n::DateTimeInputKind::DateTime, text));
        widgets::repolish(m_field);
    });
    applySheet(this);
}

// While live (no minute), the heading and the field show the live minute. The offset is taken at
// that instant, so a date across a daylight-saving change shows its own offset. adjustSize refits
// the frame after the allowed part and the lock box swap, and openPopover uses the resulting size
// hint to place the frame.
void ReplayTimePopover::setState(const ReplayBarState& state)
{
    m_state = state;
    const QTimeZone zone = i18n::zoneNamed(state.zone);
    const qint64 shown = state.minute.value_or(state.limits.liveMinute);
    m_allowed->setVisible(state.allowed);
    m_locked->setVisible(!state.allowed);
    m_locked->setPlan(state.planName);
    m_heading->setText(state.allowed ? i18n::text(QStringLiteral("replay.fromOffset"),
                                                  {{QStringLiteral("offset"), i18n::offsetLabelAt(shown, zone)}})
                                     : i18n::text(QStringLiteral("replay.from")));
    m_field->setPlaceholderText(i18n::text(QStringLiteral("input.dateTime")));
    m_field->setText(i18n::formatDateTime(shown, zone));
    m_field->setAccessibleName(i18n::text(QStringLiteral("replay.from")));
    m_earliest->setText(i18n::text(QStringLiteral("replay.earliest"),
                                   {{QStringLiteral("time"), i18n::formatDateTime(state.limits.earliest, zone)}}));
    m_go->setText(i18n::text(QStringLiteral("replay.go")));
    adjustSize();
}

QString ReplayTimePopover::heading() const
{
    return m_heading->text();
}

// The check uses the state from the last setState. On any rejection the popover stays open with
// the typed text. A parsed instant goes through limits.clamp, so a time before the earliest minute
// or past live is pulled into range before the seek.
void ReplayTimePopover::go()
{
    if (!m_state.allowed)
        return;
    const QString stored = i18n::storedDateTimeInput(i18n::DateTimeInputKind::DateTime, m_field->text());
    if (!stored.contains(QLatin1Char('T')))
        return; // a date or a time alone is not a minute
    const std::optional<qint64> at = i18n::storedDateTimeToInstantMs(stored, i18n::zoneNamed(m_state.zone));
    if (!at)
        return;
    close();
    emit seekRequested(m_state.limits.clamp(*at));
}

// m_back and m_forward come from makeStepButton, which parents, filters and connects them to this
// bar. Both speed controls go into the layout, and fitSpeed keeps only one of them visible.
ReplayBar::ReplayBar(QWidget* parent)
    : QFrame(parent)
    , m_timeButton(new QToolButton(this))
    , m_popover(new ReplayTimePopover(this))
    , m_back(makeStepButton(-1))
    , m_play(new QToolButton(this))
    , m_forward(makeStepButton(1))
    , m_timeline(new ReplayTimeline(this))
    , m_speed(new widgets::SegmentedControl(this))
    , m_speedCombo(new QComboBox(this))
    , m_live(new QPushButton(this))
{
    setObjectName(QStringLiteral("replayBar"));
    m_play->setObjectName(QStringLiteral("replayPlay"));
    m_timeButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kSpace8Px, kSpace4Px, kSpace8Px, kSpace4Px);
    layout->setSpacing(kSpace8Px);
    layout->addWidget(m_timeButton);
    layout->addWidget(m_back);
    layout->addWidget(m_play);
    layout->addWidget(m_forward);
    layout->addWidget(m_timeline, 1);
    layout->addWidget(m_speed);
    layout->addWidget(m_speedCombo);
    layout->addWidget(m_live);

    // Each speed goes into both controls: the segment is keyed by the number as text, and the
    // combo item carries the int as data. setState selects by these same keys.
    QList<widgets::SegmentOption> speeds;
    for (const int speed : kSpeeds) {
        speeds.append({QString::number(speed), widgets::fixedText(speedText(speed)), {}, true});
        m_speedCombo->addItem(speedText(speed), speed);
    }
    m_speed->setOptions(speeds);
    m_speed->setSmall(true);
    m_speed->setGroupName(widgets::catalogText(QStringLiteral("replay.speed")));
    connect(m_speed, &widgets::SegmentedControl::activated, this,
            [this](const QString& value) { emit speedChosen(value.toInt()); });
    connect(m_speedCombo, &QComboBox::activated, this,
            [this](int index) { emit speedChosen(m_speedCombo->itemData(index).toInt()); });

    connect(m_timeButton, &QToolButton::clicked, this, &ReplayBar::openPopover);
    // A time typed in the popover is never a forced seek. The timeline's seekRequested passes its
    // own forced flag straight through.
    connect(m_popover, &ReplayTimePopover::seekRequested, this, [this](qint64 at) { emit seekRequested(at, false); });
    connect(m_popover, &ReplayTimePopover::comparePlansRequested, this, &ReplayBar::comparePlansRequested);
    connect(m_play, &QToolButton::clicked, this, &ReplayBar::playToggled);
    connect(m_live, &QPushButton::clicked, this, &ReplayBar::liveRequested);
    connect(m_timeline, &ReplayTimeline::seekRequested, this, &ReplayBar::seekRequested);
    connect(m_timeline, &ReplayTimeline::seekToNowRequested, this, &ReplayBar::seekToNowRequested);
    // Texts are rebuilt from m_state on every locale change.
    widgets::onLocaleChange(this, [this] { refreshTexts(); });
    // Draws the icons for the default state and picks the speed control that suits the initial
    // width.
    restyle();
    fitSpeed();
}

// The bar filters the button's events, so eventFilter sees a press before the button does.
QToolButton* ReplayBar::makeStepButton(int direction)
{
    auto* button = new QToolButton(this);
    button->setObjectName(direction < 0 ? QStringLiteral("replayBack") : QStringLiteral("replayForward"));
    button->installEventFilter(this);
    // A click with the pointer was a hold already; only a keyboard click steps here.
    connect(button, &QToolButton::clicked, this, [this, button, direction] {
        // std::exchange also clears the record. A pointer press has already emitted holdRequested,
        // which performs the first step, so the click after the release is dropped to avoid a
        // second step. A keyboard click finds no record and steps one candle.
        if (std::exchange(m_pointerHeld, nullptr) == button)
            return;
        emit stepRequested(direction, 1);
    });
    return button;
}

// Only a left press on an enabled step button starts a hold, so disabled buttons never ask for
// one.
bool ReplayBar::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_back || watched == m_forward) && event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        auto* button = static_cast<QToolButton*>(watched);
        if (press->button() == Qt::LeftButton && button->isEnabled()) {
            m_pointerHeld = button;
            emit holdRequested(button == m_back ? -1 : 1, 1);
        }
    }
    // The press is not consumed, so the button still shows as pressed and still emits clicked on
    // release.
    return QFrame::eventFilter(watched, event);
}

// Forwarded to the timeline so a drag settles even when the pointer is released outside it.
void ReplayBar::pointerReleased()
{
    m_timeline->pointerReleased();
}

// Stepping back is allowed while live, which enters replay. Stepping forward needs a minute,
// because nothing lies beyond live. findData returns -1 for a speed missing from kSpeeds, which
// clears the combo's selection. The popover is only refreshed while visible, because openPopover
// fills it when it opens.
void ReplayBar::setState(const ReplayBarState& state)
{
    m_state = state;
    m_back->setEnabled(state.allowed);
    m_play->setEnabled(state.allowed);
    m_forward->setEnabled(state.allowed && state.minute.has_value());
    m_timeline->setEnabled(state.allowed);
    m_timeline->setRange(state.limits, state.periodMs, state.minute);
    m_timeline->setMarks(state.allowed ? state.marks : std::nullopt, state.zone);
    m_speed->setValue(QString::number(state.speed));
    m_speedCombo->setCurrentIndex(m_speedCombo->findData(state.speed));
    m_play->setProperty("replaying", state.minute.has_value());
    m_play->setProperty("playing", state.playing);
    widgets::repolish(m_play);
    if (m_popover->isVisible())
        m_popover->setState(state);
    refreshTexts();
    restyle();
}

// The popover is filled first so its size hint matches the current contents. It then sits above
// the time button: its top is the button's top, minus the popover's height, minus a 4 px gap.
// Focus and select-all apply only when the field is shown, so typing replaces the whole time.
void ReplayBar::openPopover()
{
    m_popover->setState(m_state);
    const QPoint below = m_timeButton->mapToGlobal(QPoint(0, 0));
    m_popover->move(below.x(), below.y() - m_popover->sizeHint().height() - kSpace4Px);
    m_popover->show();
    if (m_state.allowed) {
        m_popover->field()->setFocus();
        m_popover->field()->selectAll();
    }
}

// The time button shows the replayed minute, or the live minute while live. The live button reads
// as back-to-live only while a minute is set.
void ReplayBar::refreshTexts()
{
    const QTimeZone zone = i18n::zoneNamed(m_state.zone);
    m_timeButton->setText(i18n::formatDateTime(m_state.minute.value_or(m_state.limits.liveMinute), zone));
    const QString timeTitle =
        i18n::text(m_state.allowed ? QStringLiteral("replay.fromTitle") : QStringLiteral("replay.notIncluded"));
    m_timeButton->setToolTip(timeTitle);
    m_timeButton->setAccessibleName(timeTitle);
    m_back->setAccessibleName(i18n::text(QStringLiteral("replay.back1")));
    m_back->setToolTip(i18n::text(QStringLiteral("replay.back1Keys")));
    m_forward->setAccessibleName(i18n::text(QStringLiteral("replay.forward1")));
    m_forward->setToolTip(i18n::text(QStringLiteral("replay.forward1Keys")));
    const QString play = i18n::text(m_state.playing ? QStringLiteral("replay.pause") : QStringLiteral("replay.play"));
    m_play->setAccessibleName(play);
    m_play->setToolTip(play);
    m_speedCombo->setAccessibleName(i18n::text(QStringLiteral("replay.speed")));
    m_live->setText(i18n::text(m_state.minute ? QStringLiteral("chart.backToLive") : QStringLiteral("replay.live")));
}

// Re-runs on every setState and palette change. The time button shows a lock when the plan lacks
// replay. The play icon takes the replay colour while replaying. The live button carries a dot in
// the up colour only while live.
void ReplayBar::restyle()
{
    const widgets::DesignTokens& tokens = widgets::activeTokens();
    applySheet(this);
    m_timeButton->setIcon(m_state.allowed ? drawnIcon(kClockIcon, tokens.text2, this)
                                          : widgets::icon(widgets::IconKind::Lock, tokens.text2, kIconPx));
    m_back->setIcon(drawnIcon(kStepBackIcon, tokens.text, this));
    m_forward->setIcon(drawnIcon(kStepForwardIcon, tokens.text, this));
    const QColor playColour = m_state.minute ? tokens.replay : tokens.text;
    m_play->setIcon(drawnIcon(m_state.playing ? kPauseIcon : kPlayIcon, playColour, this));
    m_live->setIcon(m_state.minute ? QIcon() : drawnIcon(kDotIcon, tokens.up, this));
}

// For example, a width of 800 px is below 820, so the combo shows and the four buttons hide.
// Exactly one of the two controls is visible after each call.
void ReplayBar::fitSpeed()
{
    const bool narrow = width() < kNarrowBarPx;
    m_speed->setVisible(!narrow);
    m_speedCombo->setVisible(narrow);
}

void ReplayBar::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    fitSpeed();
}

// A palette change is taken as a theme change, so the sheet and every baked-colour icon are
// redone.
void ReplayBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QFrame::changeEvent(event);
}

// The banner starts hidden until setMinute receives a minute. The middle dot is a fixed separator,
// and the stretch goes to the descriptive text.
ReplayBanner::ReplayBanner(QWidget* parent)
    : QFrame(parent)
    , m_mark(new QLabel(this))
    , m_title(new QLabel(this))
    , m_time(new QLabel(this))
    , m_text(new QLabel(this))
    , m_live(new QPushButton(this))
{
    setObjectName(QStringLiteral("replayBanner"));
    m_title->setObjectName(QStringLiteral("replayBannerTitle"));
    m_text->setObjectName(QStringLiteral("replayBannerText"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kSpace12Px, kSpace4Px, kSpace8Px, kSpace4Px);
    layout->setSpacing(kSpace8Px);
    layout->addWidget(m_mark);
    layout->addWidget(m_title);
    layout->addWidget(new QLabel(QStringLiteral("·"), this));
    layout->addWidget(m_time);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_live);
    connect(m_live, &QPushButton::clicked, this, &ReplayBanner::liveRequested);
    widgets::onLocaleChange(this, [this] { refresh(); });
    applySheet(this);
    hide();
}

// The banner is visible exactly while a minute is set.
void ReplayBanner::setMinute(std::optional<qint64> minute, const QString& zone)
{
    m_minute = minute;
    m_zone = zone;
    setVisible(minute.has_value());
    refresh();
}

QString ReplayBanner::minuteText() const
{
    return m_time->text();
}

// The mark, the fixed texts and the button are redone on every call, so both locale and palette
// changes reach them. The time reads as the formatted minute followed by its offset in
// parentheses, and it is empty while live.
void ReplayBanner::refresh()
{
    m_mark->setPixmap(widgets::svgPixmap(QString::fromLatin1(kReplayIcon), widgets::activeTokens().replay, kIconPx,
                                         devicePixelRatioF()));
    m_title->setText(i18n::text(QStringLiteral("chart.replay")));
    m_text->setText(i18n::text(QStringLiteral("chart.replayText")));
    m_live->setText(i18n::text(QStringLiteral("chart.backToLive")));
    if (!m_minute) {
        m_time->clear();
        return;
    }
    const QTimeZone zone = i18n::zoneNamed(m_zone);
    m_time->setText(i18n::formatDateTime(*m_minute, zone) + QStringLiteral(" (") +
                    i18n::offsetLabelAt(*m_minute, zone) + QLatin1Char(')'));
}

// The stylesheet and the mark pixmap both take token colours, so both are rebuilt on a palette
// change.
void ReplayBanner::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) {
        applySheet(this);
        refresh();
    }
    QFrame::changeEvent(event);
}

} // namespace talvo::replay
