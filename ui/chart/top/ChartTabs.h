#pragma once
// The chart page's tabs: chart, forecast and evaluation. A click selects; with the focus on the
// tabs Left and Right move (wrapping around), Home and End go to the first and last, and the
// newly selected tab takes the focus. Only the selected tab is in the tab order.

#include <QList>
#include <QString>
#include <QWidget>

class QPushButton;

namespace talvo::top {

enum class ChartTab { Chart, Forecast, Evaluation };

inline constexpr ChartTab kChartTabs[] = {ChartTab::Chart, ChartTab::Forecast, ChartTab::Evaluation};

// "chart", "forecast", "evaluation".
QString chartTabName(ChartTab tab);

class ChartTabs final : public QWidget {
    Q_OBJECT
public:
    explicit ChartTabs(QWidget* parent = nullptr);

    ChartTab current() const { return m_current; }
    // Selects without reporting (the page's own state coming back).
    void setCurrent(ChartTab tab);
    QPushButton* button(ChartTab tab) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The user selected a tab (it is current now).
    void selected(talvo::top::ChartTab tab);

protected:
    void changeEvent(QEvent* event) override;

private:
    void choose(ChartTab tab, bool focus);
    void refresh();
    void restyle();

    QList<QPushButton*> m_buttons; // in kChartTabs order
    ChartTab m_current = ChartTab::Chart;
};

} // namespace talvo::top
