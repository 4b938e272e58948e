#pragma once
// The one status chip over the chart area: a rounded chip with a dot and a text (and a title
// when the status has one), hidden while no chip applies. Its owner places it; keepAtTopCentre()
// does that for the common case.

#include "ui/chart/status/ChartStatus.h"

#include <QWidget>

namespace talvo::status {

class ChartStatusChip final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeightPx = 24;

    explicit ChartStatusChip(QWidget* parent = nullptr);

    void setStatus(const talvo::status::ChartStatus& status);
    const std::optional<StatusChip>& chip() const { return m_chip; }

    // Keeps the chip centred horizontally, `topMarginPx` below the parent's top edge, through
    // the parent's resizes and the chip's own size changes.
    void keepAtTopCentre(int topMarginPx);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    std::optional<StatusChip> m_chip;
    std::optional<int> m_topMarginPx;
};

} // namespace talvo::status
