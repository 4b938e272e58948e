#pragma once
// The evaluation tab: for the open instrument and one or all time frames, per prediction
// indicator the mean absolute error of its forecasts per lead and how often their direction was
// right, over the last 400 candles. A plan without forward analysis sees the locked notice; no
// prediction indicator, the empty one. The results stay while the user visits the other tabs.

#include "ui/chart/forecast/EvaluationLoads.h"
#include "ui/chart/forecast/ViewNotices.h"
#include "ui/indicators/ChartIndicator.h"
#include "ui/indicators/ForwardPrefs.h"

#include <QList>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace talvo::widgets {
class ThemeManager;
}

namespace talvo::forecast {

class EvaluationCard;

struct EvaluationViewInputs final {
    indicators::ForwardAccess access;
    std::optional<QString> plan;
    bool selected = false;
    std::optional<QString> instrument;
    market::TimeFrame tf = market::TimeFrame::M15;
    QList<indicators::ChartIndicator> items; // the forecast items
    std::optional<qint64> replayMinuteMs;
    bool playing = false;
    std::array<QColor, 16> series;
    bool operator==(const EvaluationViewInputs&) const = default;
};

class EvaluationView final : public QWidget {
    Q_OBJECT
public:
    EvaluationView(net::ServiceClient& client, core::Timers& timers, widgets::ThemeManager& theme,
                   QWidget* parent = nullptr);

    void setInputs(const EvaluationViewInputs& inputs);

    EvaluationLoads& loads() const { return *m_loads; }
    ViewNotices* notices() const { return m_notices; }
    QComboBox* timeFrameChoice() const { return m_choice; }
    QPushButton* refreshButton() const { return m_refresh; }
    QString statusText() const;
    const std::vector<EvaluationCard*>& cards() const { return m_cards; }
    // The failure lines shown, one per failed time frame.
    QStringList failures() const;
    bool allTimeFrames() const { return m_all; }

signals:
    // The user picked a time frame other than the page's: the page switches to it.
    void timeFramePicked(market::TimeFrame tf);
    void comparePlansRequested();

private:
    void follow();
    void render();
    void renderFailures();
    void chooseTimeFrame(int index);
    EvaluationInputs loadInputs() const;

    EvaluationViewInputs m_inputs;
    bool m_all = false;
    EvaluationLoads* m_loads;
    ViewNotices* m_notices;
    QComboBox* m_choice;
    QPushButton* m_refresh;
    QLabel* m_status;
    QLabel* m_note;
    QWidget* m_failures;
    QWidget* m_cardList;
    std::vector<EvaluationCard*> m_cards;
};

} // namespace talvo::forecast
