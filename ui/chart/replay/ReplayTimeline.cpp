/*
 * ReplayMarksStrip paints the marks and the edge tick, and answers tooltips from the same
 * fractions it paints. ReplayTimeline maps the slider's integer values to times as earliest plus
 * value whole periods, so setRange must come before values mean anything. A drag goes through
 * shared state: a press sets m_grabbed, each value change while grabbed emits a forced seek and
 * remembers the value, and pointerReleased turns the last value into the settling seek.
 * Programmatic range updates are kept from emitting seeks.
 */
#include "ui/chart/replay/ReplayTimeline.h"

#include "ui/i18n/Localisation.h"
#include "ui/i18n/ZoneTime.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/StyleSheet.h"
#include "ui/widgets/ThemeManager.h"

#include <QHelpEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolTip>
#include <QVBoxLayout>

namespace talvo::replay {

namespace {

// The bars fill the top 4 px. The tick runs 8 px down, and the label starts near its bottom.
constexpr int kBarHeightPx = 4;
constexpr int kTickHeightPx = 8;
constexpr int kLabelGapPx = 4;

} // namespace

ReplayMarksStrip::ReplayMarksStrip(QWidget* parent)
    : QWidget(parent)
{
    // The font is set here because sizeHint and the label layout both read fontMetrics.
    setFont(widgets::uiFont(widgets::metrics::kSmallFontPx));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ReplayMarksStrip::setMarks(const std::optional<ReplayMarks>& marks, const QString& zone)
{
    m_marks = marks;
    m_zone = zone;
    update();
}

QSize ReplayMarksStrip::sizeHint() const
{
    // Height is the tick plus one text line; the expanding policy overrides the nominal 200 px
    // width.
    return {200, kTickHeightPx + fontMetrics().height()};
}

QString ReplayMarksStrip::spanTitle(const MarkSpan& span, const QString& key) const
{
    const QTimeZone zone = i18n::zoneNamed(m_zone);
    // `time` is the expiry for loaded spans and falls back to `from` for spans without one.
    return i18n::text(key, {{QStringLiteral("from"), i18n::formatDateTime(span.from, zone)},
                            {QStringLiteral("to"), i18n::formatDateTime(span.to, zone)},
                            {QStringLiteral("time"), i18n::formatDateTime(span.expiresAt.value_or(span.from), zone)}});
}

QString ReplayMarksStrip::edgeLabel() const
{
    if (!m_marks)
        return {};
    return i18n::text(QStringLiteral("replayMarks.instantFrom"),
                      {{QStringLiteral("time"), i18n::formatDateTime(m_marks->edge, i18n::zoneNamed(m_zone))}});
}

QString ReplayMarksStrip::titleAt(int x) const
{
    if (!m_marks || width() <= 0)
        return {};
    // The pointer is converted to the same 0 … 1 space as the spans' left and right.
    const double at = double(x) / width();
    const auto holds = [at](const MarkSpan& span) { return span.left <= at && at <= span.right; };
    // Where marks overlap, a loaded span wins over an archive gap, which wins over the db span.
    for (const MarkSpan& span : m_marks->loaded) {
        if (holds(span))
            return spanTitle(span, QStringLiteral("replayMarks.loadedTitle"));
    }
    for (const MarkSpan& span : m_marks->archive) {
        if (holds(span))
            return spanTitle(span, QStringLiteral("replayMarks.archiveTitle"));
    }
    if (holds(m_marks->db)) {
        return i18n::text(QStringLiteral("replayMarks.dbTitle"),
                          {{QStringLiteral("time"), i18n::formatDateTime(m_marks->db.from, i18n::zoneNamed(m_zone))}});
    }
    return {};
}

bool ReplayMarksStrip::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString title = titleAt(help->pos().x());
        if (title.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), title, this);
        // The event is consumed in both branches, so the base class shows no tooltip of its own,
        // and a pointer over no mark hides any open tip.
        return true;
    }
    return QWidget::event(event);
}

void ReplayMarksStrip::paintEvent(QPaintEvent*)
{
    if (!m_marks)
        return;
    const widgets::DesignTokens& tokens = widgets::activeTokens();
    QPainter painter(this);
    const double w = width();
    const auto bar = [&](const MarkSpan& span, QColor colour) {
        // Spans are at least 1 px wide, so very short spans stay visible.
        const QRectF box(span.left * w, 0, std::max(1.0, (span.right - span.left) * w), kBarHeightPx);
        painter.fillRect(box, colour);
    };
    QColor archive = tokens.muted;
    archive.setAlphaF(0.45);
    // Drawing order puts loaded spans over archive gaps and the db span over both.
    for (const MarkSpan& span : m_marks->archive)
        bar(span, archive);
    for (const MarkSpan& span : m_marks->loaded)
        bar(span, tokens.replay);
    bar(m_marks->db, tokens.accent);
    // The tick is kept half a pixel inside, so the 1 px line is not cut at either end. For
    // example, at w = 300 and fraction 1 it sits at 299.5.
    const double tickX = std::clamp(m_marks->edgeFraction * w, 0.5, w - 0.5);
    painter.setPen(QPen(tokens.text, 1));
    painter.drawLine(QPointF(tickX, 0), QPointF(tickX, kTickHeightPx));
    painter.setPen(tokens.text2);
    const QString label = fontMetrics().elidedText(edgeLabel(), Qt::ElideRight, width());
    const int labelWidth = fontMetrics().horizontalAdvance(label);
    const int top = kTickHeightPx - 2;
    // The label runs away from the nearer end, so it stays inside the strip.
    const int x = m_marks->edgeFraction < 0.5 ? int(tickX) + kLabelGapPx : int(tickX) - kLabelGapPx - labelWidth;
    painter.drawText(
        QRect(std::clamp(x, 0, std::max(0, width() - labelWidth)), top, labelWidth, fontMetrics().height()),
        Qt::AlignLeft | Qt::AlignVCenter, label);
}

ReplayTimeline::ReplayTimeline(QWidget* parent)
    : QWidget(parent)
    , m_slider(new QSlider(Qt::Horizontal, this))
    , m_strip(new ReplayMarksStrip(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_slider);
    layout->addWidget(m_strip);
    m_slider->setObjectName(QStringLiteral("replayTimeline"));
    // Page steps move ten periods.
    m_slider->setPageStep(10);
    widgets::bindText(
        m_slider, [] { return i18n::text(QStringLiteral("replay.timeline")); },
        [this](const QString& name) { m_slider->setAccessibleName(name); });
    connect(m_slider, &QSlider::sliderPressed, this, [this] {
        m_grabbed = true;
        // Clearing the held value means a press with no movement settles to nothing on release.
        m_heldValue.reset();
    });
    // The slider's own release goes through the same path as releases elsewhere in the window.
    connect(m_slider, &QSlider::sliderReleased, this, &ReplayTimeline::pointerReleased);
    connect(m_slider, &QSlider::valueChanged, this, &ReplayTimeline::valueChanged);
}

qint64 ReplayTimeline::timeOf(int value) const
{
    // Example: with earliest at 09:00 and a 5-minute period, value 3 is 09:15.
    return m_limits.earliest + qint64(value) * m_periodMs;
}

void ReplayTimeline::setRange(const ReplayLimits& limits, qint64 periodMs, std::optional<qint64> minute)
{
    m_limits = limits;
    // The period is held at 1 or more, so the divisions below cannot divide by zero.
    m_periodMs = std::max<qint64>(1, periodMs);
    // With signals blocked, neither the new range nor the new value emits valueChanged, so updates
    // from the replay do not seek back.
    const QSignalBlocker blocker(m_slider);
    const qint64 steps = std::max<qint64>(0, (limits.lastPosition - limits.earliest) / m_periodMs);
    m_slider->setRange(0, int(std::min<qint64>(steps, std::numeric_limits<int>::max())));
    if (m_grabbed)
        return; // the pointer holds the handle
    const qint64 at = limits.clamp(minute.value_or(limits.liveMinute));
    // Whole periods are floored and capped at the maximum. Example: earliest 09:00, 5-minute
    // period and live minute 10:07 give 13 steps. Live (10:07) maps to step 13, which is
    // lastPosition 10:05.
    m_slider->setValue(int(std::min<qint64>((at - limits.earliest) / m_periodMs, m_slider->maximum())));
}

void ReplayTimeline::setMarks(const std::optional<ReplayMarks>& marks, const QString& zone)
{
    m_strip->setMarks(marks, zone);
}

void ReplayTimeline::valueChanged(int value)
{
    const qint64 at = timeOf(value);
    const bool atEnd = at >= m_limits.lastPosition;
    if (m_grabbed) {
        m_heldValue = value;
        m_heldAtEnd = atEnd;
        // While dragging, every value seeks forced, so passing near the end keeps replaying
        // instead of jumping live.
        emit seekRequested(at, true);
        return;
    }
    // Keyboard and page moves go live at the last step; elsewhere the unforced seek lets
    // seekTarget still choose live near now.
    if (atEnd)
        emit seekToNowRequested();
    else
        emit seekRequested(at, false);
}

void ReplayTimeline::pointerReleased()
{
    // Releases that arrive without a drag are ignored.
    if (!m_grabbed)
        return;
    m_grabbed = false;
    // Taking the value out means a second release emits nothing.
    const std::optional<int> value = std::exchange(m_heldValue, std::nullopt);
    if (!value)
        return;
    if (m_heldAtEnd)
        emit seekToNowRequested();
    else
        emit seekRequested(timeOf(*value), false);
}

} // namespace talvo::replay
