#pragma once
// The usage card's bar chart of the last 60 minutes: the geometry in the drawing's own units
// (600 × 120; slot i at x = 10 i + 1, 8 wide; bars up to 116 high over the baseline at 119.5),
// and the widget that stretches it to its width at 120 pixels high with three time labels under it.

#include "ui/developer/UsageAnswer.h"

#include <QRectF>
#include <QWidget>

#include <array>

namespace talvo::developer {

inline constexpr int kUsageSlots = 60;
inline constexpr qreal kUsageWidth = 600;
inline constexpr qreal kUsageHeight = 120;
inline constexpr qreal kUsageBarSpan = 116;
inline constexpr qreal kUsageBaselineY = 119.5;
inline constexpr qint64 kMinuteMs = 60'000;

struct UsageSlot final {
    qint64 minuteMs = 0;
    std::optional<QRectF> credits;  // in the accent colour
    std::optional<QRectF> rejected; // stacked on it, in the down colour
};

struct UsageGeometry final {
    double scale = 1;
    std::array<UsageSlot, kUsageSlots> columns{};
};

// The 60 minutes up to `toMs` truncated to its minute, oldest first, with their bars.
UsageGeometry usageGeometry(const QList<UsageMinute>& minutes, qint64 toMs);

class UsageChart final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kChartHeightPx = 120;

    explicit UsageChart(QWidget* parent = nullptr);

    void setData(const QList<UsageMinute>& minutes, qint64 toMs);
    const UsageGeometry& geometry() const { return m_geometry; }
    // The labels of the first slot, slot 30 and the last, in the computer's time zone.
    QStringList timeLabels() const;
    // The drawing area (the bars, without the labels) in widget coordinates.
    QRect plotRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UsageGeometry m_geometry;
};

} // namespace talvo::developer
