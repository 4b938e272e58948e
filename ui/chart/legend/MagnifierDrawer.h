#pragma once
// The magnifier: a drawer beside the chart with a small chart of one indicator, its fan and its
// forward lines, and a read-out of the values at the hovered time. Escape anywhere closes it.

#include "ui/core/Timers.h"
#include "ui/drawing/ChartInputs.h"
#include "ui/widgets/DesignTokens.h"

#include <QFrame>
#include <QHash>

#include <memory>
#include <optional>

class QLabel;
class QToolButton;

namespace talvo::drawing {
class ChartController;
}

namespace talvo::legend {

class MagnifierDrawer final : public QFrame {
    Q_OBJECT
public:
    MagnifierDrawer(core::Timers& timers, QWidget* parent = nullptr);
    ~MagnifierDrawer() override;

    // The indicator shown (the page opens the drawer on it); none empties the chart.
    void setIndicator(const std::optional<indicators::ChartIndicator>& indicator);
    void setTheme(widgets::ThemeName theme);
    void setTimeZone(const QString& ianaName);
    void setTimeFrame(qint64 tfSec);
    void setPriceDecimals(int decimals);
    // The store stays the caller's and is read on every call.
    void setStore(const market::ChartStore* store, const std::vector<qint64>& futureTimes);
    // The code's asked leads (with +0 where its first lead is 0) and where they are drawn.
    void setForward(const std::optional<market::ForwardWant>& want);
    void setShowFuture(bool showFuture);
    // Each asked lead's error when known (signed; shown after its value).
    void setLeadErrors(const QHash<int, double>& errors);

    const std::optional<indicators::ChartIndicator>& indicator() const { return m_indicator; }
    drawing::ChartController* chart() const { return m_chart.get(); }
    QString readoutText() const;

signals:
    void closeRequested();

private:
    void rebuildChart();
    void applyData();
    void updateHead();
    void updateReadout();

    core::Timers& m_timers;
    std::optional<indicators::ChartIndicator> m_indicator;
    widgets::ThemeName m_theme = widgets::ThemeName::Dark;
    bool m_themed = false; // styled for m_theme
    QString m_timeZone = QStringLiteral("UTC");
    qint64 m_tfSec = 3600;
    int m_priceDecimals = 2;
    const market::ChartStore* m_store = nullptr;
    std::vector<qint64> m_future;
    std::optional<market::ForwardWant> m_want;
    bool m_showFuture = true;
    QHash<int, double> m_leadErrors;
    bool m_viewSet = false;
    std::optional<qint64> m_hoverSec;

    QLabel* m_title;
    QToolButton* m_close;
    QWidget* m_chartHost;
    QLabel* m_readout;
    std::unique_ptr<drawing::ChartController> m_chart;
};

} // namespace talvo::legend
