#pragma once
// The forecast tab: per prediction indicator shown on the chart, a card with its recent values,
// forward lines and current prediction, the turns it expects and how its earlier forecasts held.
// A plan without forward lines sees the locked notice; no prediction indicator, the empty one.
// The view works everything out from the chart's store whenever its inputs change.

#include "ui/chart/forecast/ForecastCardModel.h"
#include "ui/chart/forecast/ViewNotices.h"
#include "ui/indicators/ForwardPrefs.h"

#include <QList>
#include <QWidget>

#include <optional>
#include <vector>

namespace talvo::widgets {
class SegmentedControl;
class ThemeManager;
} // namespace talvo::widgets

namespace talvo::forecast {

class ForecastCard;

inline constexpr std::array<int, 3> kThenNowChoices{5, 10, 20};

struct ForecastViewInputs final {
    indicators::ForwardAccess access;
    std::optional<QString> plan;
    QList<indicators::ChartIndicator> items; // the forecast items
    const market::ChartStore* store = nullptr;
    indicators::ForwardPrefs prefs;
    QString zone = QStringLiteral("UTC");
    qint64 tfSec = 900;
    bool showFuture = true;
    int thenNow = 10;
};

class ForecastView final : public QWidget {
    Q_OBJECT
public:
    explicit ForecastView(widgets::ThemeManager& theme, QWidget* parent = nullptr);

    void setInputs(const ForecastViewInputs& inputs);
    // The store is about to go or change unseen (the tab is left): nothing reads it any more.
    void forgetStore() { m_inputs.store = nullptr; }

    ViewNotices* notices() const { return m_notices; }
    widgets::SegmentedControl* periods() const { return m_periods; }
    const std::vector<ForecastCard*>& cards() const { return m_cards; }

signals:
    // The user chose how many closed periods the tables show.
    void thenNowChosen(int rows);
    void comparePlansRequested();

private:
    void refresh();

    widgets::ThemeManager& m_theme;
    ForecastViewInputs m_inputs;
    ViewNotices* m_notices;
    widgets::SegmentedControl* m_periods;
    QWidget* m_cardList;
    std::vector<ForecastCard*> m_cards;
};

} // namespace talvo::forecast
