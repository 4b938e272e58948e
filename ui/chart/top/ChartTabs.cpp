/*
 * Builds one push button per ChartTab and keeps them in m_buttons in kChartTabs order, so a tab's
 * enum value is its index. Clicks and the Left, Right, Home and End keys all go through choose(),
 * which updates m_current, refreshes the buttons and emits selected only on a real change.
 * setCurrent() changes the tab without emitting. The look comes from a token-based style sheet,
 * rebuilt on each palette change, with the current tab marked by a dynamic property.
 */
#include "ui/chart/top/ChartTabs.h"

#include "ui/widgets/LiveText.h"
#include "ui/widgets/StyleSheet.h"
#include "ui/widgets/ThemeManager.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace talvo::top {

namespace {

// The count comes from the array, so key wrapping follows the array's length.
constexpr int kTabCount = static_cast<int>(std::size(kChartTabs));

// This relies on the enum values matching their positions in kChartTabs: Chart 0, Forecast 1,
// Evaluation 2.
int indexOf(ChartTab tab)
{
    return static_cast<int>(tab);
}

// Rules by selector; @name stands for a design token.
const char* const kTabsSheet = R"qss(
QPushButton#chartTab { color: @text2; background: transparent; border: none;
                       border-bottom: @markerWidth solid transparent; border-radius: 0; padding: @tabPadding;
                       min-height: @heightDense; }
QPushButton#chartTab:hover { color: @text; }
QPushButton#chartTab[current="true"] { color: @text; border-bottom-color: @accent; font-weight: 600; }
QPushButton#chartTab:focus { border: @hairline solid @accentText; border-bottom: @markerWidth solid @accent; }
)qss";

} // namespace

QString chartTabName(ChartTab tab)
{
    switch (tab) {
    case ChartTab::Chart: return QStringLiteral("chart");
    case ChartTab::Forecast: return QStringLiteral("forecast");
    case ChartTab::Evaluation: return QStringLiteral("evaluation");
    }
    // This fallback covers values outside the enum.
    return QStringLiteral("chart");
}

ChartTabs::ChartTabs(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("chartTabs"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (ChartTab tab : kChartTabs) {
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("chartTab"));
        button->setProperty("tab", chartTabName(tab));
        button->setCursor(Qt::PointingHandCursor);
        button->installEventFilter(this);
        // The catalogue key is "chart.tab." plus the name, for example "chart.tab.forecast". The
        // callback sets the text and the accessible name together.
        widgets::bindText(button, widgets::catalogText(QStringLiteral("chart.tab.") + chartTabName(tab)),
                          [button](const QString& text) {
                              button->setText(text);
                              button->setAccessibleName(text);
                          });
        // A click passes focus as true, so the clicked tab also takes the focus.
        connect(button, &QPushButton::clicked, this, [this, tab] { choose(tab, true); });
        layout->addWidget(button);
        m_buttons.append(button);
    }
    widgets::bindText(this, widgets::catalogText(QStringLiteral("chart.tabs")),
                      [this](const QString& name) { setAccessibleName(name); });
    restyle();
    refresh();
}

QPushButton* ChartTabs::button(ChartTab tab) const
{
    // QList::value() returns nullptr for an out-of-range index instead of asserting.
    return m_buttons.value(indexOf(tab));
}

void ChartTabs::setCurrent(ChartTab tab)
{
    if (tab == m_current)
        return;
    m_current = tab;
    refresh();
}

void ChartTabs::choose(ChartTab tab, bool focus)
{
    // The change is judged before m_current is overwritten. The refresh and the focus still run
    // when the tab is unchanged.
    const bool changed = tab != m_current;
    m_current = tab;
    refresh();
    if (focus)
        button(tab)->setFocus(Qt::TabFocusReason);
    if (changed)
        emit selected(tab);
}

void ChartTabs::refresh()
{
    for (ChartTab tab : kChartTabs) {
        QPushButton* b = button(tab);
        const bool current = tab == m_current;
        // Only the current tab is reached by Tab; the arrows reach the others.
        b->setFocusPolicy(current ? Qt::StrongFocus : Qt::ClickFocus);
        // The property feeds the [current="true"] rule. Style sheets do not react to a property
        // change on their own, so each button is polished again.
        b->setProperty("current", current);
        widgets::repolish(b);
    }
}

bool ChartTabs::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on this widget's own buttons are handled.
    if (event->type() == QEvent::KeyPress && m_buttons.contains(watched)) {
        const int at = indexOf(m_current);
        int next = -1;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        // Adding kTabCount keeps the value non-negative; from index 0, Left gives (0 + 3 - 1) % 3
        // = 2, the last tab.
        case Qt::Key_Left: next = (at + kTabCount - 1) % kTabCount; break;
        // From the last index 2, Right gives 3 % 3 = 0.
        case Qt::Key_Right: next = (at + 1) % kTabCount; break;
        case Qt::Key_Home: next = 0; break;
        case Qt::Key_End: next = kTabCount - 1; break;
        default: break;
        }
        if (next >= 0) {
            choose(kChartTabs[next], true);
            // Returning true consumes the key, while other keys such as Space fall through to the
            // button.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChartTabs::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QWidget::changeEvent(event);
}

void ChartTabs::restyle()
{
    // Each @name in the sheet is replaced from the active theme's tokens.
    const QString sheet = widgets::themedStyleSheet(QString::fromLatin1(kTabsSheet), widgets::activeTokens());
    widgets::setOwnStyleSheet(this, sheet);
}

} // namespace talvo::top
