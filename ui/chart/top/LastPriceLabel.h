#pragma once
// The last price and the day's change in the top bar, the change in the up or down colour.
// Fed by the page with the store and the forming bar after each change of either.

#include "ui/chart/top/LastPrice.h"

#include <QWidget>

class QLabel;

namespace talvo::top {

class LastPriceLabel final : public QWidget {
    Q_OBJECT
public:
    explicit LastPriceLabel(QWidget* parent = nullptr);

    // The store stays the caller's and is read only here.
    void setStore(const market::ChartStore* store, const std::optional<market::FormingBar>& forming);
    void setValue(const LastPrice& value);
    void setPriceDecimals(int decimals);

    const LastPrice& value() const { return m_value; }
    QString priceText() const;
    QString changeText() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    LastPrice m_value;
    int m_priceDecimals = 2;
    QLabel* m_price;
    QLabel* m_change;
};

} // namespace talvo::top
