#pragma once
// One prediction indicator on the forecast tab: its head (swatch, name, code, last value), the
// small chart of its recent values with the forward lines and the predictions, the turns the
// current prediction expects, and the then-and-now table of what its forward lines said for each
// closed period against the final value.

#include "ui/chart/forecast/ForecastCardModel.h"

#include <QFrame>

class QLabel;
class QStackedWidget;

namespace talvo::forecast {

class SmallTable;

class ForecastCard final : public QFrame {
    Q_OBJECT
public:
    explicit ForecastCard(QWidget* parent = nullptr);

    // Works the card out anew; it redraws only what changed.
    void show(const ForecastCardInputs& inputs, const QString& zone);

    const ForecastCardModel& model() const { return m_model; }
    const QString& code() const { return m_item.code; }
    SmallChart* chart() const { return m_chart; }
    SmallTable* table() const { return m_table; }
    QString turnsText() const;
    QString linesText() const; // the line shown instead of the table, else empty
    QString lastText() const;

private:
    void render();

    indicators::ChartIndicator m_item;
    ForecastCardModel m_model;
    QString m_zone;
    bool m_shown = false;

    QLabel* m_swatch;
    QLabel* m_name;
    QLabel* m_code;
    QLabel* m_last;
    QLabel* m_loading;
    QWidget* m_body;
    SmallChart* m_chart;
    QLabel* m_from;
    QLabel* m_to;
    QLabel* m_turns;
    QLabel* m_thenNow;
    QLabel* m_thenNowNote;
    QLabel* m_linesNote;
    SmallTable* m_table;
};

} // namespace talvo::forecast
