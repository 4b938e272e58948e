#pragma once
// The chart page: one instrument in one of eight time frames in the chart workspace (the chart
// and the indicator panel), with the page's loading, empty, locked and error states, and the
// chart, forecast and evaluation tabs. The instrument and time frame come from the address (`i`,
// `tf`), else from the last choice on this device.

#include "ui/chart/top/ChartTabs.h"
#include "ui/frame/Page.h"
#include "ui/market/Instrument.h"
#include "ui/market/TimeFrame.h"
#include "ui/net/AbortSignal.h"
#include "ui/net/ApiError.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QStackedWidget;

namespace talvo::canvas {
class ChartCanvas;
}
namespace talvo::forecast {
class EvaluationView;
class ForecastView;
} // namespace talvo::forecast
namespace talvo::indicators {
class UserStores;
}
namespace talvo::top {
class ChartTopBar;
}
namespace talvo::widgets {
class PageState;
}

namespace talvo::chart {

class ChartWorkspace;

inline const QString kStoredInstrumentKey = QStringLiteral("talvo.chart.instrument");
inline const QString kStoredTimeFrameKey = QStringLiteral("talvo.chart.tf");

class ChartPage final : public frame::Page {
    Q_OBJECT
public:
    ChartPage(frame::FrameServices& services, indicators::UserStores& stores, const frame::Location& location,
              QWidget* parent = nullptr);
    ~ChartPage() override;

    QWidget* topBarContent() override;
    void routeChanged(const frame::RouteMatch& match, const frame::Location& location) override;

    ChartWorkspace* workspace() const { return m_workspace; }
    // None until the chart is built.
    canvas::ChartCanvas* canvas() const;
    std::optional<QString> instrument() const { return m_instrument; }
    // The service's list, empty until it arrived.
    const std::vector<market::Instrument>& instruments() const { return m_instruments; }
    market::TimeFrame timeFrame() const { return m_tf; }

    top::ChartTopBar* topBar() const { return m_topBar; }
    // Loading, no instruments, the instrument list's failure or lock, or the tabs.
    widgets::PageState* pageState() const { return m_state; }
    top::ChartTab selectedTab() const { return m_tab; }
    void selectTab(top::ChartTab tab);
    forecast::ForecastView* forecastView() const { return m_forecastView; }
    // None until the evaluation tab is first selected; kept from then on.
    forecast::EvaluationView* evaluationView() const { return m_evaluationView; }
    // The replayed minute (epoch ms), or none for the live chart; the badge reads REPLAY meanwhile.
    void setReplayMinute(std::optional<qint64> atMs);
    std::optional<qint64> replayMinute() const;

private:
    void loadInstruments();
    void applyLocation(const frame::Location& location);
    void open(const QString& canonical, market::TimeFrame tf);
    void showInstrumentsFailure(const net::RequestError& error);
    void pick(const QString& canonical, market::TimeFrame tf);
    // Hands the forecast view (while its tab is shown) and the evaluation view their inputs.
    void followForecast();

    frame::FrameServices& m_services;
    top::ChartTopBar* m_topBar;
    widgets::PageState* m_state;
    QStackedWidget* m_tabStack; // the chart tab's workspace, the forecast view, the evaluation view
    forecast::ForecastView* m_forecastView;
    forecast::EvaluationView* m_evaluationView = nullptr;
    ChartWorkspace* m_workspace;

    frame::Location m_location;
    std::vector<market::Instrument> m_instruments;
    std::optional<QString> m_instrument;
    market::TimeFrame m_tf = market::TimeFrame::M15;
    top::ChartTab m_tab = top::ChartTab::Chart;
    std::optional<net::AbortController> m_instrumentsRequest;
};

} // namespace talvo::chart
