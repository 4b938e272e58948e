#pragma once
// The chart page: one instrument in one of eight time frames, candles and volume kept live by
// the chart data feed, with the page's loading, empty, locked and error states. The instrument
// and time frame come from the address (`i`, `tf`), else from the last choice on this device.

#include "ui/frame/Page.h"
#include "ui/market/Instrument.h"
#include "ui/market/TimeFrame.h"
#include "ui/net/AbortSignal.h"
#include "ui/net/ApiError.h"

#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QStackedWidget;

namespace talvo::canvas {
class CandleSeries;
class ChartCanvas;
class HistogramSeries;
} // namespace talvo::canvas
namespace talvo::market {
class ChartDataFeed;
}
namespace talvo::widgets {
class ErrorBox;
class LockedBox;
class SegmentedControl;
class StateBox;
} // namespace talvo::widgets

namespace talvo::chart {

inline const QString kStoredInstrumentKey = QStringLiteral("talvo.chart.instrument");
inline const QString kStoredTimeFrameKey = QStringLiteral("talvo.chart.tf");

class ChartPage final : public frame::Page {
    Q_OBJECT
public:
    ChartPage(frame::FrameServices& services, const frame::Location& location, QWidget* parent = nullptr);
    ~ChartPage() override;

    QWidget* topBarContent() override { return m_topBar; }
    void routeChanged(const frame::RouteMatch& match, const frame::Location& location) override;

    canvas::ChartCanvas* canvas() const { return m_canvas; }
    std::optional<QString> instrument() const { return m_instrument; }
    market::TimeFrame timeFrame() const { return m_tf; }

private:
    void loadInstruments();
    void applyLocation(const frame::Location& location);
    void open(const QString& canonical, market::TimeFrame tf);
    void showFeed();
    void showInstrumentsFailure(const net::RequestError& error);
    void restyle();

    frame::FrameServices& m_services;
    QWidget* m_topBar;
    QComboBox* m_instrumentBox;
    widgets::SegmentedControl* m_tfControl;
    QStackedWidget* m_stack;
    QWidget* m_loading;
    widgets::StateBox* m_empty;
    widgets::ErrorBox* m_error;
    widgets::LockedBox* m_locked;
    canvas::ChartCanvas* m_canvas;
    canvas::CandleSeries* m_candles = nullptr;
    canvas::HistogramSeries* m_volume = nullptr;

    frame::Location m_location;
    std::vector<market::Instrument> m_instruments;
    std::optional<QString> m_instrument;
    market::TimeFrame m_tf = market::TimeFrame::M1;
    std::unique_ptr<market::ChartDataFeed> m_feed;
    std::optional<net::AbortController> m_instrumentsRequest;
    QString m_shownKey;
    int m_shownEpoch = 0;
    qint64 m_shownFirstS = 0;
    size_t m_shownBars = 0;
};

} // namespace talvo::chart
