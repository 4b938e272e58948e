/*
 * Lays out the chart page's top bar and switches the time frame between the segmented control and
 * a drop-down. Both controls are filled from market::kTimeFrames with the same texts. Either one
 * reports a pick through timeFramePicked after turning its text back into a time frame, and
 * setTimeFrame() sets both so they agree whichever is shown. The compact decision compares the
 * bar's width with widthForSegments() on every resize and every layout request.
 */
#include "ui/chart/top/ChartTopBar.h"

#include "ui/chart/top/ChartTabs.h"
#include "ui/chart/top/InstrumentPicker.h"
#include "ui/chart/top/LastPriceLabel.h"
#include "ui/chart/top/ModeBadge.h"
#include "ui/widgets/LiveText.h"
#include "ui/widgets/SegmentedControl.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QToolButton>

namespace talvo::top {

namespace {

constexpr int kSpacingPx = 12;

} // namespace

ChartTopBar::ChartTopBar(QWidget* parent)
    : QWidget(parent)
    , m_picker(new InstrumentPicker(this))
    , m_timeFrames(new widgets::SegmentedControl(this))
    , m_compactTimeFrames(new QComboBox(this))
    , m_lastPrice(new LastPriceLabel(this))
    , m_tabs(new ChartTabs(this))
    , m_badge(new ModeBadge(this))
    , m_panelButton(new QToolButton(this))
{
    setObjectName(QStringLiteral("chartTopBar"));
    auto* bar = new QHBoxLayout(this);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(kSpacingPx);
    bar->addWidget(m_picker);

    QList<widgets::SegmentOption> frames;
    for (market::TimeFrame tf : market::kTimeFrames) {
        // The option's value is the time frame's text, which the activated handler converts back
        // with timeFrameFromText.
        frames.append({market::timeFrameText(tf), widgets::fixedText(market::timeFrameText(tf)), {}, true});
        // The combo items carry the same texts, so itemText() can be converted back the same way.
        m_compactTimeFrames->addItem(market::timeFrameText(tf));
    }
    m_timeFrames->setOptions(frames);
    m_timeFrames->setSmall(true);
    m_timeFrames->setGroupName(widgets::catalogText(QStringLiteral("chart.timeFrame")));
    m_compactTimeFrames->setObjectName(QStringLiteral("compactTimeFrames"));
    m_compactTimeFrames->hide();
    widgets::bindText(m_compactTimeFrames, widgets::catalogText(QStringLiteral("chart.timeFrame")),
                      [this](const QString& name) { m_compactTimeFrames->setAccessibleName(name); });
    bar->addWidget(m_timeFrames);
    bar->addWidget(m_compactTimeFrames);
    bar->addWidget(m_lastPrice);
    bar->addWidget(m_tabs);
    // The stretch pushes the badge and the panel button to the right edge.
    bar->addStretch();
    bar->addWidget(m_badge);

    // Pressed while the indicator panel is shown; the panel's own button hides it too.
    m_panelButton->setObjectName(QStringLiteral("panelButton"));
    m_panelButton->setProperty("variant", QStringLiteral("ghost"));
    m_panelButton->setCheckable(true);
    m_panelButton->setCursor(Qt::PointingHandCursor);
    widgets::bindText(m_panelButton, widgets::catalogText(QStringLiteral("chart.panelButton")),
                      [this](const QString& text) {
                          m_panelButton->setText(text);
                          m_panelButton->setAccessibleName(text);
                      });
    bar->addWidget(m_panelButton);

    // The clicked flag is the new checked state, forwarded as panelToggled's shown.
    connect(m_panelButton, &QToolButton::clicked, this, &ChartTopBar::panelToggled);
    connect(m_timeFrames, &widgets::SegmentedControl::activated, this, [this](const QString& value) {
        // A text that does not convert to a time frame is ignored.
        if (const auto tf = market::timeFrameFromText(value))
            emit timeFramePicked(*tf);
    });
    connect(m_compactTimeFrames, &QComboBox::activated, this, [this](int index) {
        if (const auto tf = market::timeFrameFromText(m_compactTimeFrames->itemText(index)))
            emit timeFramePicked(*tf);
    });
}

void ChartTopBar::setTimeFrame(market::TimeFrame tf)
{
    m_timeFrames->setValue(market::timeFrameText(tf));
    // QComboBox emits activated only for user choices, so setting the text here does not send
    // timeFramePicked from the combo.
    m_compactTimeFrames->setCurrentText(market::timeFrameText(tf));
}

void ChartTopBar::setPanelShown(bool shown)
{
    m_panelButton->setChecked(shown);
}

int ChartTopBar::widthForSegments() const
{
    // What the bar needs with the segmented control in place of whatever shows now.
    const int shown = m_compact ? m_compactTimeFrames->sizeHint().width() : m_timeFrames->sizeHint().width();
    // A box layout leaves hidden widgets out of its size hint, so only the visible control's width
    // is swapped out. For example, a hint of 900 with an 80 px combo shown and 260 px segments
    // gives 900 - 80 + 260 = 1080.
    return sizeHint().width() - shown + m_timeFrames->sizeHint().width();
}

void ChartTopBar::setCompact(bool compact)
{
    // Toggling visibility causes a new layout request, which calls setCompact() again; this early
    // return ends that loop.
    if (compact == m_compact)
        return;
    m_compact = compact;
    m_timeFrames->setVisible(!compact);
    m_compactTimeFrames->setVisible(compact);
}

void ChartTopBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    setCompact(event->size().width() < widthForSegments());
}

bool ChartTopBar::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // The parts change width too (a price appears, another language): decide again.
    if (event->type() == QEvent::LayoutRequest)
        setCompact(width() < widthForSegments());
    return handled;
}

} // namespace talvo::top
