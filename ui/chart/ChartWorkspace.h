#pragma once
// The chart page's workspace for one instrument and time frame: the chart (with its loading,
// empty and error screens over it) and the indicator panel beside it. It keeps the chart data
// feed, the chart controller's inputs and the panel in step with the user's chart settings,
// colour scheme, theme and plan.

#include "ui/chart/ChartFocus.h"
#include "ui/drawing/HoverGrace.h"
#include "ui/indicators/ChartIndicator.h"
#include "ui/indicators/ChartSettingsStore.h"
#include "ui/market/Instrument.h"
#include "ui/market/LoaderTypes.h"
#include "ui/market/TimeFrame.h"
#include "ui/net/AbortSignal.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace talvo::canvas {
class ChartCanvas;
}
namespace talvo::frame {
struct FrameServices;
}
namespace talvo::indicators {
struct ChartSettings;
class UserStores;
} // namespace talvo::indicators
namespace talvo::market {
class ChartDataFeed;
class CoverageWatcher;
} // namespace talvo::market
namespace talvo::panel {
class ChartPrefsStore;
class ForwardErrorRange;
class IndicatorPanel;
} // namespace talvo::panel
namespace talvo::view {
struct PaneAsk;
}
namespace talvo::widgets {
class PageState;
}

namespace talvo::chart {

class ChartClosures;
class ChartHeatLink;
class ChartLegendLink;
class ChartMagnifierLink;
class ChartReplayLink;
class ChartStatusLink;
class ChartDriver;
class ChartViewKeeper;

class ChartWorkspace final : public QWidget {
    Q_OBJECT
public:
    ChartWorkspace(frame::FrameServices& services, indicators::UserStores& stores, QWidget* parent = nullptr);
    ~ChartWorkspace() override;

    // Shows this instrument in this time frame (the feed reloads only when either changed).
    void open(const market::Instrument& instrument, market::TimeFrame tf);
    // The replayed minute (epoch ms), or none for the live chart.
    void setReplay(std::optional<qint64> atMs);
    std::optional<qint64> replayAt() const { return m_replayAt; }
    // The store shown (none while loading or failed) and the minute being formed.
    const market::ChartStore* store() const;
    std::optional<market::FormingBar> forming() const;

    ChartDriver& driver() const { return *m_driver; }
    panel::IndicatorPanel* panel() const { return m_panel; }
    ChartLegendLink& legend() const { return *m_legend; }
    ChartMagnifierLink& magnifier() const { return *m_magnifier; }
    const ChartHeatLink& heat() const { return *m_heat; }
    ChartStatusLink& status() const { return *m_status; }
    ChartReplayLink& replay() const { return *m_replay; }
    panel::ChartPrefsStore& prefs() const { return *m_prefs; }
    // None until the chart is built.
    canvas::ChartCanvas* canvas() const;
    // What the loader was last asked for; none before the first instrument.
    std::optional<market::LoaderArgs> loaderArgs() const;
    // The loader's last report; null before the first instrument.
    const market::LoaderState* loaderState() const;
    bool chartShown() const;
    // The visible indicators that predict, are not signal-only and have forward lines.
    QList<indicators::ChartIndicator> forecastItems() const;
    // While the forecast tab is open the loader asks for the forward lines of every forecast item.
    void setForecastOpen(bool open);
    const QString& userZone() const { return m_userZone; }
    // Loading, no candles, the failed load, or the chart.
    widgets::PageState* pageState() const { return m_state; }

signals:
    // The store or the forming bar changed.
    void dataChanged();
    void replayChanged(std::optional<qint64> atMs);
    // The indicators, the chart settings, the colours or the plan's access changed: what the
    // forecast and evaluation views show follows.
    void forecastInputsChanged();

private:
    void loadCatalog();
    void followStores();
    void refreshSettings();
    void refreshColours();
    void refreshPanelContext();
    void editSettings(const indicators::ChartSettings& settings);
    void separate(bool on);
    void resetSettings();
    // Tells a failed settings operation in an error toast.
    indicators::ChartSettingsStore::Done toastOnFailure();
    QString settingsRowInstrument() const;
    void updateLoader();
    void showFeed(const market::StoreChange& change);
    void showStore(const market::StoreChange& change);
    // A fresh coverage after archive work or a refusal, both of which change it.
    void followArchive();
    void applyPanelShown();
    void resolveFocus();
    void showForwardFocus();
    void rereadColours();
    void followLegend();
    void applyView();
    void followHeat();
    void followMagnifier();
    void feedMagnifier();
    void askPanes(const view::PaneAsk& ask);
    void showVisibility(const QStringList& codes, bool visible);
    void measureForwardErrors();

    frame::FrameServices& m_services;
    indicators::UserStores& m_stores;
    panel::ChartPrefsStore* m_prefs;
    widgets::PageState* m_state;
    QWidget* m_chartHost;
    panel::IndicatorPanel* m_panel;
    ChartDriver* m_driver;
    std::unique_ptr<market::ChartDataFeed> m_feed;
    std::unique_ptr<market::CoverageWatcher> m_coverage; // of the open instrument
    int m_archiveSeqSeen = 0;
    bool m_refusalSeen = false;
    std::unique_ptr<ChartViewKeeper> m_viewKeeper;
    std::unique_ptr<ChartClosures> m_closures;
    ChartLegendLink* m_legend = nullptr;
    ChartMagnifierLink* m_magnifier = nullptr;
    ChartStatusLink* m_status = nullptr;
    ChartReplayLink* m_replay = nullptr;
    std::unique_ptr<ChartHeatLink> m_heat;
    panel::ForwardErrorRange* m_errorRange;

    std::optional<market::Instrument> m_instrument;
    market::TimeFrame m_tf = market::TimeFrame::M15;
    std::unique_ptr<indicators::ChartSettings> m_localSettings; // while nobody is signed in
    std::optional<net::AbortController> m_catalogRequest;
    bool m_catalogRefused = false;
    bool m_catalogEmpty = true;
    QList<QMetaObject::Connection> m_storeConnections;
    std::unique_ptr<drawing::HoverGrace> m_panelGrace;
    std::optional<QString> m_legendCode;       // a legend item under the pointer
    std::optional<QString> m_panelCode;        // a panel row under the pointer or keyboard focus
    std::optional<QString> m_lineUnderPointer; // on the chart
    ResolvedFocus m_focus;
    std::optional<qint64> m_hoverSec;
    QString m_userZone;
    std::optional<qint64> m_replayAt;
    std::optional<double> m_viewFutureBars; // of the latest view the chart reported
    bool m_forecastOpen = false;
};

} // namespace talvo::chart
