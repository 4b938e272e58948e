#pragma once
// The legends over the chart's panes: one block per pane box, placed from the chart's layout
// report, filled from the store at the hover time or the newest point. Blocks are kept by pane and
// follow every input in place. It reports the code under the pointer (with the hover grace), the
// pane requests of its toggles and room button, and the groups its eye buttons show or hide.

#include "ui/chart/legend/LegendState.h"
#include "ui/chart/legend/PaneLegend.h"
#include "ui/core/Timers.h"
#include "ui/drawing/HoverGrace.h"
#include "ui/widgets/DesignTokens.h"

#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;

namespace talvo::legend {

class ChartLegend final : public QObject {
    Q_OBJECT
public:
    // The blocks are children of `chartHost` (the widget the chart controller fills), above the chart.
    ChartLegend(QWidget* chartHost, core::Timers& timers);
    ~ChartLegend() override;

    void setTheme(const widgets::DesignTokens& tokens);
    void setIndicators(const QList<indicators::ChartIndicator>& catalog, const QList<indicators::PaneSpec>& panes);
    void setVisibleCodes(const QSet<QString>& visible);
    void setWithdrawn(bool withdrawn);
    void setTimeFrame(qint64 tfSec);
    void setHead(const LegendHead& head);
    void setTimeZone(const QString& ianaName);
    // The store stays the caller's; it is read again on every call and on each hover.
    void setStore(const market::ChartStore* store);
    void setForming(const std::optional<market::FormingBar>& forming);
    // Both at once, with one refresh: after each report of the data.
    void setData(const market::ChartStore* store, const std::optional<market::FormingBar>& forming);
    // The chart's callbacks.
    void setHover(const std::optional<drawing::HoverPoint>& hover);
    void setLayout(const std::vector<drawing::PaneBox>& boxes, int relieved);
    // The page's pane requests (the `oscCollapsed` setting, the pinned list and the force flag).
    void setPaneAsk(const drawing::PaneAsk& ask);
    // The focused forward line (the chart's line key resolved against the code's ForwardWant): its
    // row follows the groups of its code's pane.
    void setForwardFocus(const std::optional<ForwardFocus>& focus);
    // The resolved focus, highlighted in the items.
    void setFocusedCode(const std::optional<QString>& code);

    const LegendState& state() const { return m_state; }
    std::vector<PaneLegend*> blocks() const;
    PaneLegend* block(const QString& paneId) const;
    // The code the pointer is on in the legend (after the grace).
    const std::optional<QString>& pointedCode() const { return m_pointed; }

signals:
    // The pointer entered an item, or left the items for longer than the grace.
    void pointedCodeChanged(const std::optional<QString>& code);
    // A toggle or the room button changed the pane requests: `collapsed` goes to `oscCollapsed`,
    // the pinned list and the force flag stay with the page.
    void paneAskRequested(const talvo::drawing::PaneAsk& ask);
    void visibilityRequested(const QStringList& codes, bool visible);

private:
    // Blocks for the panes now shown, each brought up to the state; then values and places.
    void sync();
    void refresh();
    void place();

    QPointer<QWidget> m_host;
    core::Timers& m_timers;
    LegendState m_state;
    drawing::HoverGrace m_grace;
    std::optional<QString> m_pointed;
    // The blocks are the host's children: a host destroyed first takes them along.
    std::vector<QPointer<PaneLegend>> m_blocks;
};

} // namespace talvo::legend
